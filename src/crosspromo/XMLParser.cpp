/*
 * Turns feed text into a pugixml document and that document into cross links, a banner or push
 * campaigns. LoadFeedDocument comes first, and the three parsers then read the tree it filled.
 * Each parser hands EachRecord a lambda that fills one record through Take and Field. The first
 * record that lacks a field ends the parse with an error text, and nothing read before it is
 * handed out.
 */
#include "crosspromo/XMLParser.hpp"

#include <limits>
#include <sstream>

#include "crosspromo/PushCampaign.hpp"

namespace Crosspromo {
namespace {

// Root counts top-level nodes, so the declaration has to stay in the tree: without
// parse_declaration a plain declaration plus root would leave one node, and Root would refuse it.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// Gathers text at any depth in document order, so a<b>c</b>d gives "acd".
void AppendText(const pugi::xml_node& n, std::string& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    switch (c.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata: out += c.value(); break;
      case pugi::node_element: AppendText(c, out); break;
      default: break;  // comments and instructions are no part of the text
    }
  }
}

/// The first child element named exactly `name`, as text; nullopt when there is none.
std::optional<std::string> Field(const pugi::xml_node& record, const char* name) {
  for (pugi::xml_node c = record.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::string_view(c.name()) == name) {
      // The first match wins and later duplicates are ignored. An empty element gives an empty
      // string, which counts as present, unlike nullopt.
      std::string text;
      AppendText(c, text);
      return text;
    }
  return std::nullopt;
}

/// The root: the document's second top-level node.
std::optional<pugi::xml_node> Root(const pugi::xml_document& doc, std::string& error) {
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
  // Children are taken as records whatever their name. Indentation between them makes no node,
  // since the parse options leave out whitespace-only text.
  for (pugi::xml_node rec = root->first_child(); rec; rec = rec.next_sibling(), ++index) {
    T record;
    std::string missing;
    if (!fill(rec, record, missing)) {
      // The index starts at 0 but the message counts from 1, as in: record 1 has no element
      // "AppName".
      error = "record " + std::to_string(index + 1) + " has no " + missing;
      return false;
    }
  }
  return true;
}

// The member pointer lets one helper fill any string field of any record type. Callers chain the
// calls with ||, which stops at the first failure, so `missing` names the first absent field in
// the order checked.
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

// Returns an empty string on success, otherwise the reason, with `doc` left empty.
std::string LoadFeedDocument(pugi::xml_document& doc, std::string_view text) {
  doc.reset();
  // load_buffer parses a copy of its own, so `text` need not outlive this call.
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (!r) {
    std::string msg = r.description();
    msg += " at offset " + std::to_string(r.offset);
    doc.reset();
    return msg;
  }
  int elements = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++elements;
  // pugixml itself accepts several top-level elements, so the single root is enforced here.
  if (elements != 1) {
    doc.reset();
    return elements == 0 ? "Root element is missing" : "There are multiple root elements";
  }
  return {};
}

std::string OuterXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // The raw format adds no indentation or line breaks.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The whole text must be one number: " -12 " gives -12 and "+5" gives 5, while "1.5" and "7x" give
// nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0, end = text.size();
  while (i < end && space(text[i])) ++i;
  while (end > i && space(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Reached by empty or blank text and by a lone sign.
  if (i == end) return std::nullopt;
  long long v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // The bound is one above the 32-bit maximum so that -2147483648 can still pass; a positive
    // 2147483648 is refused further down. Testing after each digit also keeps `v` from overflowing
    // on long input.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

Parsed<std::vector<CrossLink>> XMLParser::ParseCrossLinksXML(const pugi::xml_document& CrossLinksXML) {
  Parsed<std::vector<CrossLink>> out;
  // Filled apart from `out`, so a failure at record 3 also drops records 1 and 2. A root without
  // records succeeds with an empty list.
  std::vector<CrossLink> list;
  const bool ok = EachRecord<CrossLink>(CrossLinksXML, out.error, [&](const pugi::xml_node& rec, CrossLink& r, std::string& missing) {
    using C = CrossLink;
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
  // Earlier records are overwritten but must still be complete, since one missing field in any of
  // them fails the whole parse.
  const bool ok = EachRecord<Banner>(BannerXML, out.error, [&](const pugi::xml_node& rec, Banner& r, std::string& missing) {
    using B = Banner;
    if (!Take(rec, "ButtonURL", &B::ButtonURL, r, missing) || !Take(rec, "ImageURL", &B::ImageURL, r, missing) ||
        !Take(rec, "BundleName", &B::BundleName, r, missing))
      return false;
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
    // Read outside Take, which only fills string fields.
    const auto count = Field(rec, "ShowCount");
    if (!count) {
      missing = "element \"ShowCount\"";
      return false;
    }
    const auto n = ParseInt32(*count);
    if (!n) {
      // Worded to follow "has no" in EachRecord's message, and quotes the text as it was read.
      missing = "decimal 32-bit \"ShowCount\" (it reads \"" + *count + "\")";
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
