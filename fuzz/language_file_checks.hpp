#pragma once
// What must hold for any text read as a language file: it loads or fails with one line, a loaded
// file has unique keys, and every key and text is valid UTF-8 free of characters XML forbids.
#include <set>
#include <string>
#include <string_view>

#include "Localisation/language_file.hpp"

namespace language_checks {

inline bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (len == 1 && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
    i += len;
  }
  return true;
}

/// Empty when every rule holds; otherwise the first broken one.
inline std::string CheckLanguageFile(std::string_view text, bool* loaded = nullptr) {
  const Localisation::LanguageFile f = Localisation::ParseLanguageFile(text);
  if (loaded) *loaded = f.ok();
  if (!f.ok()) {
    if (!f.entries.empty()) return "a failed load handed out entries";
    if (f.error.find('\n') != std::string::npos) return "the reason is more than one line";
    return {};
  }
  std::set<std::string> keys;
  for (const auto& [key, value] : f.entries) {
    if (!keys.insert(key).second) return "key given twice: " + key;
    if (!ValidUtf8(key) || !ValidUtf8(value)) return "not valid UTF-8 under key " + key;
  }
  return {};
}

}  // namespace language_checks
