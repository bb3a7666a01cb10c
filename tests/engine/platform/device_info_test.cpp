// The device language from the locale, and the game's identity.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "engine/platform/device_info.hpp"
#include "test_support.hpp"

namespace {

using engine::platform::DeviceInfo;

// Lets the tests check that a detected name belongs to the fixed set the module publishes, and is
// not merely the expected text.
bool IsListed(const std::string& name) {
  const auto names = engine::platform::DeviceLanguageNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The language part decides, in any letter case, while encoding and @ modifiers are dropped. The
// region matters for Chinese, where CN and SG give the simplified name, TW and HK the traditional
// one, and a bare zh neither.
TEST(DeviceLanguageTest, LocaleNamesMapToPlatformLanguageNames) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"en_US.UTF-8", "English"},
      {"en_GB", "English"},
      {"ru_RU.UTF-8", "Russian"},
      {"uk_UA.UTF-8", "Ukrainian"},
      {"be_BY.UTF-8", "Belarusian"},
      {"be_BY@latin", "Belarusian"},
      {"de_DE@euro", "German"},
      {"de_AT.ISO-8859-1", "German"},
      {"pt_BR", "Portuguese"},
      {"es_MX.UTF-8", "Spanish"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"nn_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"hr_HR.UTF-8", "SerboCroatian"},
      {"he_IL.UTF-8", "Hebrew"},
      {"iw_IL", "Hebrew"},
      {"id_ID", "Indonesian"},
      {"fo_FO", "Faroese"},
      {"eu_ES", "Basque"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK.UTF-8", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"ja_JP.eucJP", "Japanese"},
      {"RU_ru", "Russian"},  // written in the wrong case
      {"ru", "Russian"},
      {"C", "English"},
      {"C.UTF-8", "English"},
      {"POSIX", "English"},
      {"ast_ES.UTF-8", "Unknown"},  // a language the platform has no name for
      {"xx_YY", "Unknown"},
      {"", "Unknown"},
      {"_RU", "Unknown"},
  };
  for (const auto& [locale, expected] : cases) {
    SCOPED_TRACE(locale);
    const std::string got = engine::platform::LanguageFromLocale(locale);
    EXPECT_EQ(got, expected);
    // This holds for "Unknown" too, so the fallback is itself a listed name.
    EXPECT_TRUE(IsListed(got));
  }
}

// An empty variable counts as unset and passes the choice on: with LC_ALL empty, LC_MESSAGES=fr_FR
// wins over LANG=ru_RU. When none is set the answer is English, unlike an empty locale name, which
// gives "Unknown".
TEST(DeviceLanguageTest, FirstSetOfLcAllLcMessagesLangDecides) {
  using Env = std::map<std::string, std::string>;
  const std::vector<std::pair<Env, const char*>> cases = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ru_RU"}}, "German"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ru_RU"}}, "French"},
      {{{"LC_MESSAGES", ""}, {"LANG", "ru_RU.UTF-8"}}, "Russian"},
      {{{"LC_CTYPE", "ja_JP"}, {"LANG", "pl_PL"}}, "Polish"},  // not the message language
      {{}, "English"},
  };
  for (const auto& [vars, expected] : cases) {
    // The init capture gives the lambda a plain reference to the structured binding. The returned
    // pointers belong to the map's strings, which outlive both calls below.
    const engine::platform::EnvLookup env = [&vars = vars](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(engine::platform::LanguageFromEnvironment(env), expected);
    // Detection with default settings must agree with the direct lookup, so both are checked
    // against the same environment.
    EXPECT_EQ(DeviceInfo::Detect({}, env).Language(), expected);
  }
}

TEST(DeviceInfoTest, SettingsOverrideTheDefaults) {
  const engine::platform::EnvLookup env = [](const char* name) -> const char* {
    // Going through string_view compares the characters; == on two const char* would compare
    // addresses.
    return std::string_view(name) == "LANG" ? "ru_RU.UTF-8" : nullptr;
  };
  const DeviceInfo plain = DeviceInfo::Detect({}, env);
  EXPECT_EQ(plain.ApplicationId(), DeviceInfo::kDefaultApplicationId);
  EXPECT_EQ(plain.PublisherName(), DeviceInfo::kDefaultPublisherName);
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(plain.Platform(), "Linux");
#endif

  DeviceInfo::Settings s;
  s.applicationId = "org.example.other";
  s.publisherName = "Other Studio";
  // A bare language code is resolved to its full name and beats the environment, which still says
  // ru_RU.
  s.language = "de";
  const DeviceInfo set = DeviceInfo::Detect(s, env);
  EXPECT_EQ(set.ApplicationId(), "org.example.other");
  EXPECT_EQ(set.PublisherName(), "Other Studio");
  EXPECT_EQ(set.Language(), "German");
}

TEST(DeviceInfoTest, ForcingTheLanguage) {
  test_support::LogCapture log;
  // A lookup that finds nothing gives a known start, English, whatever the locale of the machine
  // running the test.
  DeviceInfo info = DeviceInfo::Detect({}, [](const char*) -> const char* { return nullptr; });
  ASSERT_EQ(info.Language(), "English");

  // Names match in any letter case and locale names are resolved. "Unknown" is accepted when asked
  // for by name, though a locale that merely resolves to it, such as xx_YY below, is refused.
  const std::vector<std::pair<const char*, const char*>> accepted = {
      {"Russian", "Russian"}, {"danish", "Danish"}, {"SERBOCROATIAN", "SerboCroatian"},
      {"pt_BR", "Portuguese"}, {"zh_TW", "ChineseTraditional"}, {"Unknown", "Unknown"},
  };
  for (const auto& [given, expected] : accepted) {
    SCOPED_TRACE(given);
    EXPECT_TRUE(info.ForceLanguage(given));
    EXPECT_EQ(info.Language(), expected);
  }
  EXPECT_TRUE(log.lines.empty());

  // The loop above ended on "Unknown". Starting from Italian instead exposes a refused choice that
  // still overwrites the language with "Unknown".
  info.ForceLanguage("Italian");
  // The trailing space in the last entry shows that names are not trimmed before matching.
  for (const char* refused : {"Klingon", "", "xx_YY", "Russian "}) {
    SCOPED_TRACE(refused);
    // Cleared on each pass so that a line logged for one refused name is not blamed on the next.
    log.lines.clear();
    EXPECT_FALSE(info.ForceLanguage(refused));
    EXPECT_EQ(info.Language(), "Italian") << "a refused choice changes nothing";
    EXPECT_TRUE(log.lines.empty()) << "the command line says it, once";
  }
}

}  // namespace
