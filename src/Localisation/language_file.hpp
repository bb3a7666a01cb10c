#pragma once
// Reads one language file: a root element whose children are entries `<any name="key">text</any>`.
// The rules follow what the game's files have always been read with (an XML document that drops
// whitespace-only text), so a file that loaded before loads the same way, and one that failed
// still fails: a comment, text or other non-element among the entries, an entry without a "name",
// or a key given twice fails the whole file.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Localisation {

/// The longest text kept for one key: more than any box of the game can show. A longer text is
/// cut at a character boundary, so one huge entry cannot stall the layout of every text.
inline constexpr std::size_t kMaxTextBytes = 4096;

struct LanguageFile {
  /// Key and text, in file order.
  std::vector<std::pair<std::string, std::string>> entries;
  /// Keys whose text was longer than kMaxTextBytes and was cut, in file order.
  std::vector<std::string> cut;
  /// Empty when the file loaded; otherwise why it did not (one line).
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Parses the text of a language file. Never throws; a bad file comes back with `error` set.
LanguageFile ParseLanguageFile(std::string_view text);

}  // namespace Localisation
