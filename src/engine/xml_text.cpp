/*
 * Checks and converts XML text around parsing. CleanText turns raw bytes into valid UTF-8,
 * ReadInternalSubset fills an Entities table from a document type, and DecodeText expands
 * references with that table, so declarations have to be read before the text that uses them. The
 * table also carries the expansion budget, which runs down across DecodeText calls, so one
 * Entities belongs to one document. OpenAtEnd stands apart and only counts tags. A function that
 * fails with `why` leaves in its output whatever it had added before.
 */
#include "engine/xml_text.hpp"

#include <charconv>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "engine/outside_text.hpp"

namespace engine::xml {
namespace {

// Sixteen entities may be open at once; a seventeenth inside them is refused. This also bounds the
// recursion of Decode.
constexpr int kMaxNesting = 16;

// Bytes from 0x80 up all pass, so a name with multi-byte UTF-8 characters is read whole without
// decoding it.
bool NameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Appends `raw` to `out`, calling itself on the replacement text of each declared entity. `open`
// is the stack of entities being expanded at this moment, outermost first. The predefined names
// are tested before the table, so a document's own declaration of "amp" has no effect.
bool Decode(std::string_view raw, Entities& e, std::string& out, std::string& why, std::vector<std::string_view>& open) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    // The name runs to the next ';' wherever that is: "a & b; c" fails as the undeclared entity '
    // b', not as a bare '&'.
    const std::size_t semi = raw.find(';', i + 1);
    if (semi == std::string_view::npos) {
      why = "an '&' that starts no entity";
      return false;
    }
    const std::string_view name = raw.substr(i + 1, semi - i - 1);
    i = semi;
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // The whole of `digits` must be consumed, which refuses "&#12z;", and a number too large for
      // 32 bits comes back as an error in `ec`. "&#x41;" gives 65, an 'A'; "&#0;" parses but is no
      // XML character.
      if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || !IsXmlChar(cp)) {
        why = "a bad character reference &" + Quoted(name) + ";";
        return false;
      }
      AppendUtf8(out, cp);
    } else {
      const auto it = e.values.find(std::string(name));
      if (name.empty() || it == e.values.end()) {
        why = "reference to undeclared entity '" + Quoted(name) + "'";
        return false;
      }
      // With a = "&b;" and b = "&a;", the stack holds a and b when the second reference to a is
      // met, and the loop is caught here.
      for (std::string_view o : open)
        if (o == name) {
          why = "entity '" + Quoted(name) + "' refers to itself";
          return false;
        }
      if (open.size() >= kMaxNesting) {
        why = "entities nested more than " + std::to_string(kMaxNesting) + " deep";
        return false;
      }
      const std::size_t before = out.size();
      // The view points at the map's own key, which stays valid because decoding never changes the
      // map.
      open.push_back(it->first);
      const bool ok = Decode(it->second, e, out, why, open);
      open.pop_back();
      if (!ok) return false;
      // Nested output is charged at every level it passes through. With a = "x&b;" and b = "y",
      // expanding "&a;" charges 1 for b and then 2 for a, 3 bytes in all.
      const std::size_t grown = out.size() - before;
      // Tested before the subtraction, as the unsigned budget would otherwise wrap round to a huge
      // value.
      if (grown > e.budget) {
        why = "entities expand to more than " + std::to_string(kEntityExpansionBudget) + " bytes";
        return false;
      }
      e.budget -= grown;
    }
  }
  return true;
}

}  // namespace

bool CleanText(std::string_view in, std::string& out, std::string& why) {
  if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
  out.reserve(out.size() + in.size());
  for (std::size_t i = 0; i < in.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8SequenceAt(in, i, cp);
    if (len == 0) {
      AppendUtf8(out, 0xFFFD);
      // Only one byte is skipped, so a good character right after a stray byte is kept.
      ++i;
      continue;
    }
    if (!IsXmlChar(cp)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      why = std::string("character ") + hex + " is not allowed in XML";
      return false;
    }
    out.append(in.substr(i, len));
    i += len;
  }
  return true;
}

// Tag names are not compared, only counted: "<a><b></b>" gives 1. Comments, CDATA sections and
// instructions are jumped over whole, so a '<' inside them is not taken for a tag.
std::size_t OpenAtEnd(std::string_view t) {
  std::size_t depth = 0;
  const auto skipPast = [&](std::size_t from, std::string_view end) {
    const std::size_t at = t.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
  };
  for (std::size_t i = t.find('<'); i != std::string_view::npos; i = t.find('<', i)) {
    const std::string_view rest = t.substr(i);
    if (rest.starts_with("<!--")) {
      i = skipPast(i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipPast(i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipPast(i + 2, "?>");
    } else if (rest.starts_with("</")) {
      // An end tag with nothing open is left for the reader to report; going on would wrap the
      // unsigned depth.
      if (depth == 0) return 0;
      --depth;
      i = skipPast(i + 2, ">");
    } else {
      // A start tag or a declaration: up to its '>', quoted text and a bracketed subset included.
      const bool declaration = rest.starts_with("<!");
      char quote = 0;
      // Counted only in declarations, so that the '>' of an entity declared inside a DOCTYPE's
      // brackets does not end the DOCTYPE.
      int brackets = 0;
      std::size_t j = i + 1;
      for (; j < t.size(); ++j) {
        const char c = t[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (declaration && c == '[') {
          ++brackets;
        } else if (declaration && c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      // The cut tag itself counts as open: "<a><b" gives 2.
      if (j >= t.size()) return declaration ? 0 : depth + 1;  // cut inside a tag
      if (!declaration && t[j - 1] != '/') ++depth;
      i = j + 1;
    }
    // An unclosed comment or section leaves `i` at npos. Without this return the loop would simply
    // end and report the depth so far.
    if (i == std::string_view::npos) return 0;
  }
  return depth;
}

// Takes at most 40 bytes of the source. Escapes double a byte and the dots add three, so the
// result never exceeds 83 bytes.
std::string Quoted(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  if (s.size() > 40) out += "...";
  return out;
}

bool IsXmlChar(unsigned cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Does not check `cp`; the callers here pass U+FFFD or a value IsXmlChar has accepted. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Walks the declarations with one index `i`. Leaving the loop by `break` means malformed input and
// ends in the general error at the bottom; refusals with a reason of their own return directly.
bool ReadInternalSubset(std::string_view d, Entities& out, std::string& why) {
  const std::size_t open = d.find('[');
  if (open == std::string_view::npos) return true;  // no internal subset
  std::size_t i = open + 1;
  auto skipSpace = [&] {
    while (i < d.size() && Space(d[i])) ++i;
  };
  // Reads a quoted value at `i` and moves past it only on success. References inside the value
  // stay as written and are expanded when the entity is used.
  auto literal = [&](std::string& value) {
    if (i >= d.size() || (d[i] != '"' && d[i] != '\'')) return false;
    const char q = d[i];
    const std::size_t end = d.find(q, i + 1);
    if (end == std::string_view::npos) return false;
    value.assign(d.substr(i + 1, end - i - 1));
    i = end + 1;
    return true;
  };
  while (i < d.size()) {
    skipSpace();
    if (i >= d.size() || d[i] == ']') return true;
    if (d.substr(i, 4) == "<!--") {
      const std::size_t end = d.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (d.substr(i, 2) == "<?") {
      const std::size_t end = d.find("?>", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
      continue;
    }
    if (d[i] == '%') {
      why = "the document type uses parameter entities";
      return false;
    }
    if (d.substr(i, 8) != "<!ENTITY") {
      // ELEMENT, ATTLIST, NOTATION: skipped up to their end, quoted text included.
      if (d.substr(i, 2) != "<!") break;
      for (i += 2; i < d.size() && d[i] != '>'; ++i) {
        if (d[i] == '"' || d[i] == '\'') {
          const std::size_t end = d.find(d[i], i + 1);
          if (end == std::string_view::npos) {
            // Makes the check after the loop treat a quote that never closes as malformed.
            i = d.size();
            break;
          }
          i = end;
        }
      }
      if (i >= d.size()) break;
      ++i;
      continue;
    }
    i += 8;
    skipSpace();
    if (i < d.size() && d[i] == '%') {
      why = "the document type declares a parameter entity";
      return false;
    }
    const std::size_t nameStart = i;
    while (i < d.size() && NameChar(d[i])) ++i;
    const std::string name(d.substr(nameStart, i - nameStart));
    skipSpace();
    // Tested before the literal is read, because an external entity has a keyword where the quote
    // would be and would otherwise get only the general error.
    if (d.substr(i, 6) == "SYSTEM" || d.substr(i, 6) == "PUBLIC") {
      why = "entity '" + Quoted(name) + "' is external; a document may not make the game read elsewhere";
      return false;
    }
    std::string value;
    if (name.empty() || !literal(value)) break;
    skipSpace();
    if (i >= d.size() || d[i] != '>') break;
    ++i;
    // Replacement text is appended as plain text, not parsed for tags. An escaped "a &lt; b" holds
    // no '<' and passes.
    if (value.find('<') != std::string::npos) {
      why = "entity '" + Quoted(name) + "' holds markup";
      return false;
    }
    if (value.find('%') != std::string::npos) {
      why = "entity '" + Quoted(name) + "' uses a parameter entity";
      return false;
    }
    // The first declaration of a name is the one that counts.
    out.values.emplace(name, std::move(value));
  }
  why = "the document type's internal subset is not well-formed";
  return false;
}

bool DecodeText(std::string_view raw, Entities& entities, std::string& out, std::string& why) {
  std::vector<std::string_view> open;
  return Decode(raw, entities, out, why, open);
}

}  // namespace engine::xml
