#include "crosspromo/xml_parser.hpp"

#include <cctype>
#include <limits>
#include <sstream>
#include <vector>

#include "crosspromo/push_campaign.hpp"
#include "engine/outside_text.hpp"
#include "engine/xml_text.hpp"

namespace Crosspromo {
namespace {

// Entities are decoded after parsing (see Normalise), so that an undeclared one fails the feed
// and declared ones expand, instead of staying in the text as written. Whitespace-only text is
// kept by the parser and dropped afterwards unless xml:space says to keep it.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype | pugi::parse_ws_pcdata;

bool WhitespaceOnly(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
}

/// The next node of a depth-first walk below `top`, or null: no recursion, however deep.
pugi::xml_node NextInWalk(pugi::xml_node n, const pugi::xml_node& top) {
  if (n.first_child()) return n.first_child();
  // Climbs until some ancestor has a next sibling. Stopping at `top` keeps the walk from running
  // on into whatever follows it.
  for (; n && n != top; n = n.parent())
    if (n.next_sibling()) return n.next_sibling();
  return {};
}

/// Whether a text of the tree holds only what XML allows (the text rule the language files are
/// read by); a feed in another encoding than UTF-8 is checked here, after its conversion.
bool Allowed(std::string_view text, std::string& why) {
  std::string unused;
  return engine::xml::CleanText(text, unused, why);
}

/// Whether the reader takes the text as UTF-8: no byte-order mark or first characters of
/// UTF-16 or UTF-32, and no declaration of Latin-1.
bool ReadAsUtf8(std::string_view text) {
  if (text.size() >= 2 && (text.substr(0, 2) == "\xFE\xFF" || text.substr(0, 2) == "\xFF\xFE")) return false;
  if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')) return false;
  if (text.substr(0, 5) != "<?xml") return true;
  const std::string_view decl = text.substr(0, text.find("?>"));
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return true;
  const std::size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return true;
  std::string name;
  for (std::size_t i = quote + 1; i < decl.size() && decl[i] != decl[quote] && name.size() < 16; ++i)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(decl[i])));
  return name.rfind("latin1", 0) != 0 && name.rfind("iso-8859-1", 0) != 0 && name.rfind("iso_8859-1", 0) != 0;
}

/// Brings the parsed tree to what a standard document reader holds: references decoded (with
/// the document's own entities), whitespace-only text dropped outside xml:space="preserve".
std::string Normalise(pugi::xml_document& doc) {
  engine::xml::Entities entities;
  std::string why;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_doctype && !engine::xml::ReadInternalSubset(c.value(), entities, why)) return why;
  // Whether whitespace is kept inside each open element, innermost last.
  std::vector<char> preserve{0};
  std::string text;
  for (pugi::xml_node n = doc.first_child(); n;) {
    bool drop = false, descend = false;
    if (n.type() == pugi::node_element) {
      char keep = preserve.back();
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        text.clear();
        if (!engine::xml::DecodeText(a.value(), entities, text, why) || !Allowed(text, why)) return why;
        a.set_value(text.c_str());
        if (std::string_view(a.name()) == "xml:space") {
          if (text != "preserve" && text != "default") return "invalid xml:space value '" + engine::QuoteOutside(text) + "'";
          keep = text == "preserve";
        }
      }
      if (n.first_child()) {
        preserve.push_back(keep);
        descend = true;
      }
    } else if (n.type() == pugi::node_pcdata) {
      drop = WhitespaceOnly(n.value()) && !preserve.back();
      if (!drop) {
        text.clear();
        if (!engine::xml::DecodeText(n.value(), entities, text, why) || !Allowed(text, why)) return why;
        n.set_value(text.c_str());
      }
    } else if (n.type() == pugi::node_cdata) {
      if (!Allowed(n.value(), why)) return why;
    }
    pugi::xml_node next;
    if (descend) {
      next = n.first_child();
    } else {
      pugi::xml_node m = n;
      while (m && !m.next_sibling()) {
        m = m.parent();
        if (m == doc) m = {};
        else preserve.pop_back();  // leaving that element
      }
      if (m) next = m.next_sibling();
    }
    if (drop) n.parent().remove_child(n);
    n = next;
  }
  return {};
}

/// All text below `n`, markup removed, in document order; iterative, so depth costs no stack.
void AppendText(const pugi::xml_node& n, std::string& out) {
  for (pugi::xml_node c = n.first_child(); c; c = NextInWalk(c, n)) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  }
}

/// The first child element named exactly `name`, as text; nullopt when there is none.
std::optional<std::string> Field(const pugi::xml_node& record, const char* name) {
  // Looks at direct children only, and the first of several with the same name wins. An element
  // that is present but empty gives "", which counts as found; only a missing one gives nullopt.
  for (pugi::xml_node c = record.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::string_view(c.name()) == name) {
      std::string text;
      AppendText(c, text);
      return text;
    }
  return std::nullopt;
}

/// The root: the document's second top-level node.
std::optional<pugi::xml_node> Root(const pugi::xml_document& doc, std::string& error) {
  // Goes by position: the parse options keep the declaration as a node, so it comes first and the
  // root second. Without `parse_declaration` the root would be first and every feed holding
  // nothing else would be refused.
  pugi::xml_node first = doc.first_child();
  pugi::xml_node second = first ? first.next_sibling() : pugi::xml_node();
  if (!second) {
    error = "the document has no second top-level node (no declaration before the root?)";
    return std::nullopt;
  }
  return second;
}

/// Reads every record of the root with `fill`; fails at the first record `fill` refuses.
template <class T, class Fill>
bool EachRecord(const pugi::xml_document& doc, std::string& error, Fill fill) {
  const auto root = Root(doc, error);
  if (!root) return false;
  int index = 0;
  // Each child node of the root counts as a record, numbered from 1 in the error. A root with no
  // children succeeds without a call to `fill`.
  for (pugi::xml_node rec = root->first_child(); rec; rec = rec.next_sibling(), ++index) {
    T record;
    std::string missing;
    if (!fill(rec, record, missing)) {
      error = "record " + std::to_string(index + 1) + " has no " + missing;
      return false;
    }
  }
  return true;
}

// Moves one required element into the member that `field` points to. On failure `missing`
// completes the sentence begun in `EachRecord`, as in: record 2 has no element "AppName".
template <class T>
bool Take(const pugi::xml_node& rec, const char* name, std::string T::*field, T& record, std::string& missing) {
  auto v = Field(rec, name);
  if (!v) {
    missing = std::string("element \"") + name + "\"";
    return false;
  }
  record.*field = std::move(*v);
  return true;
}

}  // namespace

std::string LoadFeedDocument(pugi::xml_document& doc, std::string_view text) {
  doc.reset();
  // The language files' text rule, before the reader sees a byte: a malformed sequence reads as
  // U+FFFD, a control character refuses the feed.
  std::string clean;
  const bool utf8 = ReadAsUtf8(text);
  if (utf8) {
    std::string why;
    if (!engine::xml::CleanText(text, clean, why)) return why;
    text = clean;
  }
  if (const std::size_t open = engine::xml::OpenAtEnd(text))
    return "the document ends with " + std::to_string(open) + (open == 1 ? " element" : " elements") + " left open";
  const pugi::xml_parse_result r =
      doc.load_buffer(text.data(), text.size(), kParseOptions, utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
  if (!r) {
    std::string msg = r.description();
    msg += " at offset " + std::to_string(r.offset);
    doc.reset();
    return msg;
  }
  if (std::string why = Normalise(doc); !why.empty()) {
    doc.reset();
    return why;
  }
  int elements = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++elements;
  if (elements != 1) {
    doc.reset();
    return elements == 0 ? "Root element is missing" : "There are multiple root elements";
  }
  return {};
}

std::string OuterXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Raw format adds no indentation. The tree is the normalised one, so the text can differ from
  // what the server sent.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// Takes an optional sign and decimal digits with whitespace around them: " -12 " gives -12, while
// "1.5", "1 000" and a lone "-" give nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0, end = text.size();
  while (i < end && space(text[i])) ++i;
  while (end > i && space(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return std::nullopt;
  long long v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // Checked at every digit, so however long the input, `v` cannot overflow. The limit is one
    // above the largest value to let "-2147483648" through; the same digits without the minus fail
    // the range check below.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

Parsed<std::vector<CrossLink>> XMLParser::ParseCrossLinksXML(const pugi::xml_document& CrossLinksXML) {
  Parsed<std::vector<CrossLink>> out;
  std::vector<CrossLink> list;
  const bool ok = EachRecord<CrossLink>(CrossLinksXML, out.error, [&](const pugi::xml_node& rec, CrossLink& r, std::string& missing) {
    using C = CrossLink;
    // The chain stops at the first missing element, so the order here decides which one the error
    // names.
    if (!Take(rec, "AppName", &C::AppName, r, missing) || !Take(rec, "BundleName", &C::BundleName, r, missing) ||
        !Take(rec, "ButtonText", &C::ButtonText, r, missing) || !Take(rec, "ButtonURL", &C::ButtonURL, r, missing) ||
        !Take(rec, "ImageURL", &C::ImageURL, r, missing) || !Take(rec, "PromoText", &C::PromoText, r, missing))
      return false;
    list.push_back(std::move(r));
    return true;
  });
  if (ok) out.value = std::move(list);
  return out;
}

Parsed<Banner> XMLParser::ParseBannerXML(const pugi::xml_document& BannerXML) {
  Parsed<Banner> out;
  Banner result;
  const bool ok = EachRecord<Banner>(BannerXML, out.error, [&](const pugi::xml_node& rec, Banner& r, std::string& missing) {
    using B = Banner;
    if (!Take(rec, "ButtonURL", &B::ButtonURL, r, missing) || !Take(rec, "ImageURL", &B::ImageURL, r, missing) ||
        !Take(rec, "BundleName", &B::BundleName, r, missing))
      return false;
    // Earlier records are overwritten but must still be complete, or the whole feed fails. A root
    // without records yields a banner with empty fields, not an error.
    result = std::move(r);  // the last record is the banner
    return true;
  });
  if (ok) out.value = std::move(result);
  return out;
}

Parsed<std::vector<PushCampaign>> XMLParser::ParsePushCampaignXML(const pugi::xml_document& PushCampaignXML) {
  Parsed<std::vector<PushCampaign>> out;
  std::vector<PushCampaign> list;
  const bool ok = EachRecord<PushCampaign>(PushCampaignXML, out.error, [&](const pugi::xml_node& rec, PushCampaign& r, std::string& missing) {
    using P = PushCampaign;
    if (!Take(rec, "AppName", &P::AppName, r, missing) || !Take(rec, "ButtonText", &P::ButtonText, r, missing) ||
        !Take(rec, "ButtonURL", &P::ButtonURL, r, missing) || !Take(rec, "ImageURL", &P::ImageURL, r, missing) ||
        !Take(rec, "PromoText", &P::PromoText, r, missing) || !Take(rec, "Id", &P::PushCampaignId, r, missing))
      return false;
    const auto count = Field(rec, "ShowCount");
    if (!count) {
      missing = "element \"ShowCount\"";
      return false;
    }
    const auto n = ParseInt32(*count);
    if (!n) {
      missing = "decimal 32-bit \"ShowCount\" (it reads \"" + engine::QuoteOutside(*count) + "\")";
      return false;
    }
    r.ShowCount = *n;
    list.push_back(std::move(r));
    return true;
  });
  if (ok) out.value = std::move(list);
  return out;
}

}  // namespace Crosspromo
