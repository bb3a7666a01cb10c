#pragma once
// What must hold for any text a feed server sends, whatever it is. Shared by the fuzz target and
// the corpus test so both hold the feeds' reader to the same rules.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "crosspromo/push_campaign.hpp"
#include "crosspromo/xml_parser.hpp"
#include "engine/xml_text.hpp"

namespace promo_checks {

/// What one feed text gives.
struct FeedOutcome {
  bool loaded = false;
  bool crossLinks = false, banner = false, push = false;  ///< which parsers accepted it
  std::string fault;  ///< the first broken rule, or empty
};

inline std::size_t RootChildren(const pugi::xml_document& doc) {
  pugi::xml_node first = doc.first_child();
  pugi::xml_node root = first ? first.next_sibling() : pugi::xml_node();
  std::size_t n = 0;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) ++n;
  return n;
}

/// Reads `text` as a feed and runs every parser over it.
inline FeedOutcome CheckFeed(std::string_view text) {
  using namespace Crosspromo;
  FeedOutcome out;
  pugi::xml_document doc;
  const std::string error = LoadFeedDocument(doc, text);
  out.loaded = error.empty();
  if (!out.loaded) {
    if (doc.first_child()) out.fault = "a refused text left a document behind";
    return out;
  }
  const auto links = XMLParser::ParseCrossLinksXML(doc);
  const auto banner = XMLParser::ParseBannerXML(doc);
  const auto push = XMLParser::ParsePushCampaignXML(doc);
  out.crossLinks = links.value.has_value();
  out.banner = banner.value.has_value();
  out.push = push.value.has_value();
  // A result is all the records or none: one record per child of the root.
  if (links && links.value->size() != RootChildren(doc)) out.fault = "cross links: a record was dropped";
  if (push && push.value->size() != RootChildren(doc)) out.fault = "push campaigns: a record was dropped";
  // Every field holds the language files' text rule: UTF-8 with no control but tab and line ends.
  const auto clean = [](const std::string& field) {
    std::string copy, why;
    return engine::xml::CleanText(field, copy, why) && copy == field;
  };
  if (links)
    for (const auto& l : *links.value)
      for (const std::string* f : {&l.AppName, &l.BundleName, &l.PromoText, &l.ButtonText, &l.ButtonURL, &l.ImageURL})
        if (!clean(*f)) out.fault = "cross links: a field breaks the text rule";
  if (push)
    for (const auto& c : *push.value)
      for (const std::string* f : {&c.PushCampaignId, &c.AppName, &c.PromoText, &c.ButtonText, &c.ButtonURL, &c.ImageURL})
        if (!clean(*f)) out.fault = "push campaigns: a field breaks the text rule";
  if ((!links && links.error.empty()) || (!banner && banner.error.empty()) || (!push && push.error.empty()))
    out.fault = "a parse neither gave a result nor said why";
  return out;
}

/// The count reader against a plain reference: trim, one sign, digits, range.
inline std::string CheckShowCount(std::string_view text) {
  const auto got = Crosspromo::ParseInt32(text);
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t b = 0, e = text.size();
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  const bool plus = !t.empty() && t[0] == '+';
  if (plus) t.remove_prefix(1);
  std::optional<std::int32_t> want;
  if (!t.empty() && t[0] != '+' && !(plus && t[0] == '-')) {
    std::int32_t v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && p == t.data() + t.size()) want = v;
  }
  if (got != want) return "ShowCount \"" + std::string(text) + "\" read differently from the reference";
  return {};
}

}  // namespace promo_checks
