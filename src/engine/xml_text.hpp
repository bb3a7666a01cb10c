#pragma once
// Entity references in XML text, read as a standard document reader reads them: the five
// predefined entities, character references, and the general entities a document declares in
// its internal DTD subset. An undeclared entity is an error, as it is there. Expansion is
// bounded: nesting depth and the total size produced from declared entities are capped, so a
// few lines of declarations cannot grow into gigabytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::xml {

struct Entities {
  std::unordered_map<std::string, std::string> values;  ///< name to replacement text
  std::size_t budget = 1 << 20;                         ///< bytes still allowed from expansions
};

/// Most text one document may produce from its declared entities.
inline constexpr std::size_t kEntityExpansionBudget = 1 << 20;

/// Reads the general entity declarations of a document type declaration's text (what follows
/// "<!DOCTYPE", up to its closing '>'). Other declarations, comments and instructions are
/// skipped. Refused, with `why`: parameter entities, external entities (a document never makes
/// the game read a file or the network), and replacement text holding markup.
bool ReadInternalSubset(std::string_view doctype, Entities& out, std::string& why);

/// Appends `raw` with its references replaced; false with `why` for an undeclared entity, a bad
/// reference, a recursive entity or an exhausted budget.
bool DecodeText(std::string_view raw, Entities& entities, std::string& out, std::string& why);

/// The text as the game's XML readers (language files and feeds) take it: a byte-order mark
/// dropped, each byte of a malformed UTF-8 sequence (overlong forms, surrogates and code points
/// past U+10FFFF included) replaced by U+FFFD. False, with `why`, at the first character XML
/// does not allow: a control character other than tab and line ends, U+FFFE or U+FFFF.
bool CleanText(std::string_view in, std::string& out, std::string& why);

/// How many elements a document leaves open at its end, found by one pass over its markup with
/// nothing allocated; 0 when every element closes, or when the pass cannot tell (the reader
/// then says what is wrong). A file of a million unclosed elements fails here, before a reader
/// builds a tree of them.
std::size_t OpenAtEnd(std::string_view text);

/// Whether a code point may stand in an XML document.
bool IsXmlChar(unsigned cp);
/// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, unsigned cp);
/// A piece of a document quoted in an error: one line, and short.
std::string Quoted(std::string_view s);

}  // namespace engine::xml
