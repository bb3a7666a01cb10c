#pragma once
// The platform's device languages: one list, read by the device layer (what the device reports)
// and by the cross-promotion package (the number and name written into its URLs).
#include <array>
#include <cstddef>
#include <string_view>

namespace engine::platform {

/// The platform's numbering (0 to 42); Unknown is last and stands for any other language.
enum class DeviceLanguage : std::size_t {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan,
  Chinese, Czech, Danish, Dutch, English, Estonian,
  Faroese, Finnish, French, German, Greek, Hebrew,
  Hungarian, Icelandic, Indonesian, Italian, Japanese, Korean,
  Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian,
  Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish,
  Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
  ChineseTraditional, Unknown,
};

/// English names without spaces, in the same order.
inline constexpr std::array<std::string_view, 43> kDeviceLanguageNames = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",     "Catalan",
    "Chinese",   "Czech",      "Danish",     "Dutch",      "English",       "Estonian",
    "Faroese",   "Finnish",    "French",     "German",     "Greek",         "Hebrew",
    "Hungarian", "Icelandic",  "Indonesian", "Italian",    "Japanese",      "Korean",
    "Latvian",   "Lithuanian", "Norwegian",  "Polish",     "Portuguese",    "Romanian",
    "Russian",   "SerboCroatian", "Slovak",  "Slovenian",  "Spanish",       "Swedish",
    "Thai",      "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};
static_assert(kDeviceLanguageNames.size() == static_cast<std::size_t>(DeviceLanguage::Unknown) + 1,
              "one name per platform language, Unknown last");
static_assert(kDeviceLanguageNames.back() == "Unknown");

constexpr std::string_view DeviceLanguageName(DeviceLanguage l) {
  return kDeviceLanguageNames[static_cast<std::size_t>(l)];
}

}  // namespace engine::platform
