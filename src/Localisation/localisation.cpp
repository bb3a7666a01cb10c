#include "Localisation/localisation.hpp"

#include <set>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace Localisation {
namespace {

void LogOnce(const std::string& line) {
  // A broken file fails again at every lookup; saying why once is enough.
  static std::set<std::string> said;
  if (said.insert(line).second) engine::Log(line);
}

}  // namespace

Languages LanguageForDeviceName(std::string_view deviceName) {
  if (deviceName == "ChineseSimplified" || deviceName == "ChineseTraditional") return Languages::Chinese;
  const std::optional<Languages> l = LanguageByName(deviceName);
  if (!l || *l == Languages::Undefined) return Languages::Unknown;
  return *l;
}

std::string LanguageFilePath(Languages l) { return "Localisation/" + std::string(LanguageName(l)) + ".xml"; }

void Localisation::DetectLanguage(const engine::Services& services) {
  CurrentLanguage = LanguageForDeviceName(services.device.language);
  engine::Log("DetectedLanguage");
}

bool Localisation::LoadLanguage(const engine::Services& services) {
  DetectLanguage(services);
  LoadedLanguage = LanguageFile{};
  Strings = {};
  engine::Log("LoadLanguage");
  std::string path = LanguageFilePath(CurrentLanguage);
  newbyLanguage = services.readResource ? services.readResource(path) : std::nullopt;
  if (!newbyLanguage) {
    // CurrentLanguage stays as detected, so the language's font settings still apply.
    path = LanguageFilePath(Languages::English);
    newbyLanguage = services.readResource ? services.readResource(path) : std::nullopt;
  }
  if (!newbyLanguage) {
    LanguageFailed = true;
    LogOnce("Localisation: no file for " + std::string(LanguageName(CurrentLanguage)) + " and no " + path);
    return false;
  }
  ++parses_;
  LanguageFile parsed = ParseLanguageFile(*newbyLanguage);
  if (!parsed.ok()) {
    LanguageFailed = true;
    newbyLanguage.reset();  // the text is not needed again in this run
    LogOnce("Localisation: " + path + " does not load: " + parsed.error);
    return false;
  }
  if (!parsed.cut.empty())
    LogOnce("Localisation: " + path + ": " + std::to_string(parsed.cut.size()) + " text(s) longer than " +
            std::to_string(kMaxTextBytes) + " bytes cut, the first under key \"" + parsed.cut.front().substr(0, 60) + "\"");
  std::unordered_map<std::string, std::string> strings;
  strings.reserve(parsed.entries.size());
  for (const auto& [key, value] : parsed.entries) strings.emplace(key, value);
  Strings = std::move(strings);
  LoadedLanguage = std::move(parsed);
  LanguageLoaded = true;
  return true;
}

Languages Localisation::GetCurrentLanguage(const engine::Services& services) {
  if (!LanguageLoaded && !LanguageFailed) LoadLanguage(services);
  return CurrentLanguage;
}

std::optional<std::string> Localisation::TryGetString(const engine::Services& services, std::string_view key) {
  // A file that failed once is not read again: each lookup would cost a whole parse.
  if (!LanguageLoaded && (LanguageFailed || !LoadLanguage(services))) return std::nullopt;
  const auto it = Strings.find(std::string(key));
  return it == Strings.end() ? std::string(kUnknownString) : it->second;
}

std::string Localisation::GetString(const engine::Services& services, std::string_view key) {
  std::optional<std::string> s = TryGetString(services, key);
  return s ? std::move(*s) : std::string(key);
}

std::string TextOr(const engine::Services& services, std::string_view key, std::string_view fallback) {
  std::optional<std::string> s = Localisation::TryGetString(services, key);
  if (!s || *s == kUnknownString) return std::string(fallback);
  return std::move(*s);
}

std::string Format(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
  return out;
}

void Localisation::Reset() {
  CurrentLanguage = Languages::Undefined;
  Strings = {};
  LoadedLanguage = LanguageFile{};
  LanguageLoaded = false;
  LanguageFailed = false;
  newbyLanguage.reset();
  parses_ = 0;
}

}  // namespace Localisation
