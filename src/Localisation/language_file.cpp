#include "Localisation/language_file.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

#include "engine/xml_text.hpp"

#include <charconv>
#include <cstdint>
#include <set>
#include <unordered_set>

namespace Localisation {
namespace {

constexpr unsigned kFlags = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                            pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                            pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_fragment;
// As a fragment, so that text outside the root element stays in the tree and fails the file.
// Entities are decoded here, not by the parser, so that an unknown or malformed one (which the
// parser would leave in the text as written) fails the file as a standard reader does.

using engine::xml::Quoted;

/// The five named entities, character references and the file's own declared entities.
bool DecodeEntities(std::string_view raw, engine::xml::Entities& entities, std::string& out, std::string& why) {
  out.clear();
  return engine::xml::DecodeText(raw, entities, out, why);
}

bool IsXmlSpace(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

/// Appends `piece` while `out` stays within a text's limit, cut at a character boundary.
void Keep(std::string& out, std::string_view piece, bool& cut) {
  if (out.size() >= kMaxTextBytes) {
    cut = cut || !piece.empty();
    return;
  }
  std::size_t take = std::min(piece.size(), kMaxTextBytes - out.size());
  if (take < piece.size()) {
    cut = true;
    while (take > 0 && (static_cast<unsigned char>(piece[take]) & 0xC0) == 0x80) --take;
  }
  out.append(piece.substr(0, take));
}

/// Whether whitespace-only text below `n` is kept: xml:space="preserve" on it or the nearest
/// ancestor that says either way.
bool PreservesSpace(pugi::xml_node n) {
  for (; n; n = n.parent()) {
    const pugi::xml_attribute a = n.attribute("xml:space");
    if (a) return std::string_view(a.value()) == "preserve";
  }
  return false;
}

bool DuplicateAttribute(pugi::xml_node n) {
  std::set<std::string_view> seen;
  for (pugi::xml_attribute a : n.attributes())
    if (!seen.insert(a.name()).second) return true;
  return false;
}

/// All text below `n`, markup removed; comments and processing instructions are not text.
/// A walk without recursion, so a file nested 200,000 deep costs no stack; at most `limit`
/// bytes are kept (`cut` tells whether more was there).
bool InnerText(pugi::xml_node n, engine::xml::Entities& entities, std::string& out, bool& cut, std::string& why) {
  std::vector<char> preserve{static_cast<char>(PreservesSpace(n))};
  std::string decoded;
  for (pugi::xml_node c = n.first_child(); c;) {
    bool descend = false;
    switch (c.type()) {
      case pugi::node_pcdata:
        if (IsXmlSpace(c.value()) && !preserve.back()) break;
        if (!DecodeEntities(c.value(), entities, decoded, why)) return false;
        Keep(out, decoded, cut);
        break;
      case pugi::node_cdata:
        Keep(out, c.value(), cut);
        break;
      case pugi::node_element: {
        if (DuplicateAttribute(c)) {
          why = std::string("element <") + c.name() + "> has an attribute twice";
          return false;
        }
        char keep = preserve.back();
        if (const pugi::xml_attribute a = c.attribute("xml:space")) keep = std::string_view(a.value()) == "preserve";
        if (c.first_child()) {
          preserve.push_back(keep);
          descend = true;
        }
        break;
      }
      default:
        break;
    }
    if (descend) {
      c = c.first_child();
      continue;
    }
    while (c && !c.next_sibling()) {
      c = c.parent();
      if (c == n) c = {};
      else preserve.pop_back();
    }
    if (c) c = c.next_sibling();
  }
  return true;
}

std::string Where(const std::string& text, std::ptrdiff_t offset) {
  int line = 1;
  for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i)
    if (text[static_cast<std::size_t>(i)] == '\n') ++line;
  return "line " + std::to_string(line);
}

std::string NodeKind(pugi::xml_node n) {
  switch (n.type()) {
    case pugi::node_comment: return "a comment";
    case pugi::node_pcdata: return "text";
    case pugi::node_cdata: return "a CDATA section";
    case pugi::node_pi: return "a processing instruction";
    default: return "a node that is not an element";
  }
}

}  // namespace

LanguageFile ParseLanguageFile(std::string_view input) {
  LanguageFile file;
  std::string text;
  if (!engine::xml::CleanText(input, text, file.error)) return file;
  // Refused before a tree of it is built: a broken file of a million open elements would cost
  // a hundred megabytes to find that out.
  if (const std::size_t open = engine::xml::OpenAtEnd(text)) {
    file.error = "not well-formed XML: the file ends with " + std::to_string(open) +
                 (open == 1 ? " element" : " elements") + " left open";
    return file;
  }

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), kFlags, pugi::encoding_utf8);
  if (!parsed) {
    file.error = std::string("not well-formed XML at ") + Where(text, parsed.offset) + ": " + parsed.description();
    return file;
  }

  pugi::xml_node root;
  bool first = true;
  for (pugi::xml_node n : doc.children()) {
    switch (n.type()) {
      case pugi::node_element:
        if (root) {
          file.error = "more than one root element";
          return file;
        }
        root = n;
        break;
      case pugi::node_declaration:
        if (!first) {
          file.error = "the XML declaration is not at the start";
          return file;
        }
        break;
      case pugi::node_comment:
      case pugi::node_pi:
      case pugi::node_doctype:
        break;
      case pugi::node_pcdata:
        if (IsXmlSpace(n.value())) break;
        [[fallthrough]];
      default:
        file.error = NodeKind(n) + " outside the root element";
        return file;
    }
    first = false;
  }
  if (!root) {
    file.error = "no root element";
    return file;
  }
  if (DuplicateAttribute(root)) {
    file.error = std::string("element <") + root.name() + "> has an attribute twice";
    return file;
  }

  engine::xml::Entities entities;
  std::string why;
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_doctype && !engine::xml::ReadInternalSubset(n.value(), entities, why)) {
      file.error = "the document type is refused: " + why;
      return file;
    }
  std::unordered_set<std::string> keys;
  for (pugi::xml_node n : root.children()) {
    auto at = [&] { return Where(text, n.offset_debug()); };
    if (n.type() == pugi::node_pcdata && IsXmlSpace(n.value()) && !PreservesSpace(root)) continue;
    if (n.type() != pugi::node_element) {
      file.error = NodeKind(n) + " among the entries at " + at();
      file.entries.clear();
      return file;
    }
    if (DuplicateAttribute(n)) {
      file.error = std::string("entry <") + n.name() + "> at " + at() + " has an attribute twice";
      file.entries.clear();
      return file;
    }
    const pugi::xml_attribute nameAttr = n.attribute("name");
    if (!nameAttr) {
      file.error = std::string("entry <") + n.name() + "> at " + at() + " has no \"name\"";
      file.entries.clear();
      return file;
    }
    std::string key, value;
    bool cut = false;
    if (!DecodeEntities(nameAttr.value(), entities, key, why) || !InnerText(n, entities, value, cut, why)) {
      file.error = "entry at " + at() + ": " + why;
      file.entries.clear();
      return file;
    }
    if (!keys.insert(key).second) {
      file.error = "key \"" + Quoted(key) + "\" given twice (again at " + at() + ")";
      file.entries.clear();
      return file;
    }
    if (cut) file.cut.push_back(key);
    file.entries.emplace_back(std::move(key), std::move(value));
  }
  return file;
}

}  // namespace Localisation
