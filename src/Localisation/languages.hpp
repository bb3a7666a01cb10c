#pragma once
// The languages the game knows. Each member's name (but Undefined's) is the platform's name for
// that language, which is how the device language is matched, and the name of its language file.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Localisation {

enum class Languages : std::int32_t {
  Undefined = 0,
  Unknown = 1,
  Russian = 2,
  Ukrainian = 3,
  Belarusian = 4,
  English = 5,
  Italian = 6,
  Spanish = 7,
  French = 8,
  German = 9,
  Polish = 10,
  Czech = 11,
  Chinese = 12,
  Japanese = 13,
  Korean = 14,
  Afrikaans = 15,
  Arabic = 16,
  Basque = 17,
  Bulgarian = 18,
  Catalan = 19,
  Danish = 20,
  Dutch = 21,
  Estonian = 22,
  Faroese = 23,
  Finnish = 24,
  Greek = 25,
  Hebrew = 26,
  Icelandic = 27,
  Indonesian = 28,
  Latvian = 29,
  Lithuanian = 30,
  Norwegian = 31,
  Portuguese = 32,
  Romanian = 33,
  Slovak = 34,
  Slovenian = 35,
  Swedish = 36,
  Thai = 37,
  Turkish = 38,
  Vietnamese = 39,
  Hungarian = 40,
};

/// Every member, in value order (the value is the index).
inline constexpr std::array<std::string_view, 41> kLanguageNames = {
    "Undefined", "Unknown",   "Russian",  "Ukrainian",  "Belarusian", "English",    "Italian",
    "Spanish",   "French",    "German",   "Polish",     "Czech",      "Chinese",    "Japanese",
    "Korean",    "Afrikaans", "Arabic",   "Basque",     "Bulgarian",  "Catalan",    "Danish",
    "Dutch",     "Estonian",  "Faroese",  "Finnish",    "Greek",      "Hebrew",     "Icelandic",
    "Indonesian", "Latvian",  "Lithuanian", "Norwegian", "Portuguese", "Romanian",  "Slovak",
    "Slovenian", "Swedish",   "Thai",     "Turkish",    "Vietnamese", "Hungarian",
};

inline constexpr std::string_view LanguageName(Languages l) {
  const auto i = static_cast<std::size_t>(l);
  return i < kLanguageNames.size() ? kLanguageNames[i] : std::string_view("Undefined");
}

/// The member with exactly this name (case-sensitive), if any.
inline constexpr std::optional<Languages> LanguageByName(std::string_view name) {
  for (std::size_t i = 0; i < kLanguageNames.size(); ++i)
    if (kLanguageNames[i] == name) return static_cast<Languages>(i);
  return std::nullopt;
}

/// Every language a file is shipped for: all members but Undefined and Unknown.
inline constexpr auto ShippedLanguages() {
  std::array<Languages, kLanguageNames.size() - 2> out{};
  for (std::size_t i = 2; i < kLanguageNames.size(); ++i) out[i - 2] = static_cast<Languages>(i);
  return out;
}

/// Languages written right to left.
inline constexpr bool IsRightToLeft(Languages l) { return l == Languages::Arabic || l == Languages::Hebrew; }

}  // namespace Localisation
