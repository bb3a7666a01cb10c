/*
 * Resolves text keys through a table kept per run in the engine's registry. The first lookup finds
 * neither LanguageLoaded nor LanguageFailed set and calls LoadLanguage, which detects the
 * language, reads and parses a file and fills Strings. From then on the two flags decide whether a
 * lookup reads the table or reports that there is none. GetString and TextOr both build on
 * TryGetString and differ in what stands in for a text that is not there.
 */
#include "Localisation/localisation.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace Localisation {
namespace {

void LogOnce(LocalisationState& state, const std::string& line) {
  if (state.said.insert(line).second) engine::Log(line);
}

}  // namespace

LocalisationState& Localisation::State(const engine::Services& services) {
  return services.registry.Get<LocalisationState>();
}

Languages LanguageForDeviceName(std::string_view deviceName) {
  if (deviceName == "ChineseSimplified" || deviceName == "ChineseTraditional") return Languages::Chinese;
  const std::optional<Languages> l = LanguageByName(deviceName);
  // Undefined is also the state's value before detection, so a device name that maps to it becomes
  // Unknown instead.
  if (!l || *l == Languages::Undefined) return Languages::Unknown;
  return *l;
}

std::string LanguageFilePath(Languages l) { return "Localisation/" + std::string(LanguageName(l)) + ".xml"; }

void Localisation::DetectLanguage(const engine::Services& services) {
  State(services).CurrentLanguage = LanguageForDeviceName(services.device.language);
  engine::Log("DetectedLanguage");
}

bool Localisation::LoadLanguage(const engine::Services& services) {
  DetectLanguage(services);
  LocalisationState& st = State(services);
  st.LoadedLanguage = LanguageFile{};
  st.Strings = {};
  engine::Log("LoadLanguage");
  std::string path = LanguageFilePath(st.CurrentLanguage);
  // Without a readResource function the result is nullopt, handled exactly like a missing file.
  st.newbyLanguage = services.readResource ? services.readResource(path) : std::nullopt;
  if (!st.newbyLanguage) {
    // CurrentLanguage stays as detected, so the language's font settings still apply.
    path = LanguageFilePath(Languages::English);
    st.newbyLanguage = services.readResource ? services.readResource(path) : std::nullopt;
  }
  if (!st.newbyLanguage) {
    st.LanguageFailed = true;
    LogOnce(st, "Localisation: no file for " + std::string(LanguageName(st.CurrentLanguage)) + " and no " + path);
    return false;
  }
  ++st.parses;
  LanguageFile parsed = ParseLanguageFile(*st.newbyLanguage);
  if (!parsed.ok()) {
    st.LanguageFailed = true;
    st.newbyLanguage.reset();  // the text is not needed again in this run
    LogOnce(st, "Localisation: " + path + " does not load: " + parsed.error);
    return false;
  }
  if (!parsed.cut.empty())
    LogOnce(st, "Localisation: " + path + ": " + std::to_string(parsed.cut.size()) + " text(s) longer than " +
                    std::to_string(kMaxTextBytes) + " bytes cut, the first under key \"" + parsed.cut.front().substr(0, 60) +
                    "\"");
  std::unordered_map<std::string, std::string> strings;
  strings.reserve(parsed.entries.size());
  // emplace keeps the first value of a repeated key: entries a=1, a=2 leave "1" in the map. The
  // entries are copied, not moved, because LoadedLanguage takes them over below.
  for (const auto& [key, value] : parsed.entries) strings.emplace(key, value);
  st.Strings = std::move(strings);
  st.LoadedLanguage = std::move(parsed);
  st.LanguageLoaded = true;
  return true;
}

Languages Localisation::GetCurrentLanguage(const engine::Services& services) {
  const LocalisationState& st = State(services);
  // st is a reference to the run's state, so the return below sees the language LoadLanguage has
  // just detected.
  if (!st.LanguageLoaded && !st.LanguageFailed) LoadLanguage(services);
  return st.CurrentLanguage;
}

std::optional<std::string> Localisation::TryGetString(const engine::Services& services, std::string_view key) {
  const LocalisationState& st = State(services);
  // A file that failed once is not read again: each lookup would cost a whole parse.
  if (!st.LanguageLoaded && (st.LanguageFailed || !LoadLanguage(services))) return std::nullopt;
  const auto it = st.Strings.find(std::string(key));
  // A missing key still gives a filled optional; nullopt is kept for "no file", so callers can
  // tell the two apart.
  return it == st.Strings.end() ? std::string(kUnknownString) : it->second;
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

// Replaces the first "{0}" only and does not scan the inserted value: "{0} of {0}" with "3" gives
// "3 of {0}". A pattern without the mark comes back unchanged.
std::string Format(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
  return out;
}

}  // namespace Localisation
