#pragma once
// The three feeds' records and their parser. A feed is an XML declaration followed by the root;
// every child of the root is one record whose fields are child elements found by exact name
// (the first such child), each field the element's whole text with entities decoded. A record
// that lacks one of its elements fails the whole parse.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace Crosspromo {

struct Banner {
  std::string ButtonURL, ImageURL, BundleName;
};

struct CrossLink {
  std::string AppName, BundleName, PromoText, ButtonText, ButtonURL, ImageURL;
};

struct PushCampaign;  // push_campaign.hpp

/// A parse's result, or why there is none.
template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
};

/// Reads a feed's text the way the feeds are read on the phone: declarations, comments and
/// processing instructions are nodes of their own, white space between them is not.
/// Returns the reader's message when the text is not XML (the empty text included).
std::string LoadFeedDocument(pugi::xml_document& doc, std::string_view text);
/// The document's whole XML text, as logged when a feed arrives.
std::string OuterXml(const pugi::xml_document& doc);

/// "ShowCount": a decimal 32-bit signed integer, white space around it and one sign allowed.
std::optional<std::int32_t> ParseInt32(std::string_view text);

struct XMLParser {
  static Parsed<std::vector<CrossLink>> ParseCrossLinksXML(const pugi::xml_document& CrossLinksXML);
  static Parsed<Banner> ParseBannerXML(const pugi::xml_document& BannerXML);
  static Parsed<std::vector<PushCampaign>> ParsePushCampaignXML(const pugi::xml_document& PushCampaignXML);
};

}  // namespace Crosspromo
