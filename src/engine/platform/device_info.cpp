/*
 * Turns locale strings into the platform's language names and gathers one of them, the build's
 * platform and the game's ids into a DeviceInfo. Detect reads the language from the environment
 * first, then lets a language in the settings replace it through ForceLanguage. Locale strings
 * from either source go through LanguageFromLocale, so they give the same names. The platform is
 * fixed at compile time.
 */
#include "engine/platform/device_info.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "engine/log.hpp"
#include "engine/platform/device_languages.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine::platform {
namespace {

constexpr const auto& kNames = kDeviceLanguageNames;

struct CodeName {
  std::string_view code;
  DeviceLanguage language;
};

// Language codes as they appear in locale names. Old codes (iw, in) are still found in some
// systems; Serbian, Croatian and Bosnian share the platform's one Serbo-Croatian entry.
using L = DeviceLanguage;
// Codes are compared with lowered input, so they must be lower case here. Chinese ("zh") is absent
// because its name depends on the territory, which LanguageFromLocale handles before it searches
// this table.
constexpr CodeName kCodes[] = {
    {"af", L::Afrikaans},  {"ar", L::Arabic},     {"eu", L::Basque},     {"be", L::Belarusian},
    {"bg", L::Bulgarian},  {"ca", L::Catalan},    {"cs", L::Czech},      {"da", L::Danish},
    {"nl", L::Dutch},      {"en", L::English},    {"et", L::Estonian},   {"fo", L::Faroese},
    {"fi", L::Finnish},    {"fr", L::French},     {"de", L::German},     {"el", L::Greek},
    {"he", L::Hebrew},     {"iw", L::Hebrew},     {"hu", L::Hungarian},  {"is", L::Icelandic},
    {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},    {"ja", L::Japanese},
    {"ko", L::Korean},     {"lv", L::Latvian},    {"lt", L::Lithuanian}, {"nb", L::Norwegian},
    {"nn", L::Norwegian},  {"no", L::Norwegian},  {"pl", L::Polish},     {"pt", L::Portuguese},
    {"ro", L::Romanian},   {"ru", L::Russian},    {"sh", L::SerboCroatian}, {"sr", L::SerboCroatian},
    {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak}, {"sl", L::Slovenian},
    {"es", L::Spanish},    {"sv", L::Swedish},    {"th", L::Thai},       {"tr", L::Turkish},
    {"uk", L::Ukrainian},  {"vi", L::Vietnamese},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
  // the cast for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Android compilers define __linux__ too, so Android has to be tested before Linux.
std::string_view PlatformName() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return "iOS";
#else
  return "macOS";
#endif
#elif defined(_WIN32)
  return "Windows";
#elif defined(__linux__)
  return "Linux";
#else
  return "Unknown";
#endif
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const std::string_view> DeviceLanguageNames() { return kNames; }

std::string LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
  std::string_view territory;
  // Only '_' starts a territory: "zh_TW.UTF-8" gives "zh" and "TW", while "de@euro" leaves the
  // territory empty.
  if (lang.size() < locale.size() && locale[lang.size()] == '_') {
    territory = locale.substr(lang.size() + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
  }
  const std::string code = Lower(lang);
  if (code == "c" || code == "posix") return "English";
  if (code == "zh") {
    const std::string region = Lower(territory);
    if (region == "cn" || region == "sg") return "ChineseSimplified";
    if (region == "tw" || region == "hk" || region == "mo") return "ChineseTraditional";
    // A bare "zh", or one with another territory, does not tell the script.
    return "Chinese";
  }
  for (const CodeName& c : kCodes)
    if (c.code == code) return std::string(DeviceLanguageName(c.language));
  return "Unknown";
}

std::string LanguageFromEnvironment(const EnvLookup& env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = env(name);
    // The first non-empty value decides alone: with LC_ALL=xx the result is "Unknown", even if
    // LANG is ru_RU.
    if (value && *value) return LanguageFromLocale(value);
  }
  return "English";
}

DeviceInfo DeviceInfo::Detect(const Settings& settings) {
  return Detect(settings, [](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

DeviceInfo DeviceInfo::Detect(const Settings& settings, const EnvLookup& env) {
  DeviceInfo info;
  info.language_ = LanguageFromEnvironment(env);
  info.platform_ = std::string(PlatformName());
  // The default applies only when no value was given; an empty string that was given is kept.
  info.applicationId_ = settings.applicationId.value_or(std::string(kDefaultApplicationId));
  info.publisherName_ = settings.publisherName.value_or(std::string(kDefaultPublisherName));
  // Must follow the environment's language: a refused value leaves that one in place.
  if (settings.language) info.ForceLanguage(*settings.language);
  return info;
}

bool DeviceInfo::ForceLanguage(std::string_view nameOrLocale) {
  const std::string wanted = Lower(nameOrLocale);
  // Names go first because LanguageFromLocale knows codes only: "russian" would come back as
  // "Unknown". The listed spelling is stored, not the caller's.
  for (std::string_view name : kNames) {
    if (Lower(name) == wanted) {
      language_ = std::string(name);
      return true;
    }
  }
  if (std::string fromLocale = LanguageFromLocale(nameOrLocale);
      !nameOrLocale.empty() && fromLocale != "Unknown") {
    language_ = std::move(fromLocale);
    return true;
  }
  // The caller says so: the command line refuses to start, with one message of its own.
  return false;
}

}  // namespace engine::platform
