// The feeds' reader and parsers on small documents.
#include <gtest/gtest.h>

#include "crosspromo/push_campaign.hpp"
#include "crosspromo/xml_parser.hpp"
#include "Localisation/language_file.hpp"

namespace {

using namespace Crosspromo;

// Reads `text` into a document that is expected to be well formed. The check is an EXPECT because
// gtest's ASSERT macros need a function returning void, so after a failure the caller still gets a
// document and its own assertions run as well.
pugi::xml_document Load(const std::string& text) {
  pugi::xml_document doc;
  const std::string error = LoadFeedDocument(doc, text);
  EXPECT_EQ(error, "") << text;
  return doc;
}

// The declaration becomes a top-level node of its own in the tree. The parsers take the second
// such node as root, so a feed built without this prefix fails to parse.
const char* kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Builds one cross-link record. AppName holds the bare `name` and the other fields hold
// field-name, as in "ImageURL-B", so a value stored in the wrong member or taken from the wrong
// record shows up. `skip` leaves out the field of that name; the default matches none.
std::string Link(const std::string& name, const std::string& skip = "") {
  std::string r = "<Game>";
  for (const char* f : {"AppName", "BundleName", "ButtonText", "ButtonURL", "ImageURL", "PromoText"})
    if (skip != f) r += std::string("<") + f + ">" + (std::string(f) == "AppName" ? name : std::string(f) + "-" + name) + "</" + f + ">";
  return r + "</Game>";
}

TEST(FeedParser, CrossLinksInDocumentOrderWithEveryField) {
  const auto doc = Load(std::string(kDecl) + "<Root>" + Link("A") + Link("B") + "</Root>");
  const auto r = XMLParser::ParseCrossLinksXML(doc);
  // Has to be an ASSERT, since the lines below dereference `r.value`. The reason for a refusal is
  // printed with it.
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.value->size(), 2u);
  // Checking the second record proves both the order and that nothing carries over from the first.
  const CrossLink& b = (*r.value)[1];
  EXPECT_EQ(b.AppName, "B");
  EXPECT_EQ(b.BundleName, "BundleName-B");
  EXPECT_EQ(b.ButtonText, "ButtonText-B");
  EXPECT_EQ(b.ButtonURL, "ButtonURL-B");
  EXPECT_EQ(b.ImageURL, "ImageURL-B");
  EXPECT_EQ(b.PromoText, "PromoText-B");
}

TEST(FeedParser, FieldsAreWholeTextOfTheFirstExactlyNamedChild) {
  // The fields stand in reverse order among decoys: an attribute, a lower-case namesake, a second
  // PromoText and an unknown element. The expected text joins "Fish & ", the nested "chips" and
  // the CDATA " <raw>", while the comment adds nothing.
  const auto doc = Load(std::string(kDecl) +
                        "<r><x ignored=\"1\">"
                        "<promotext>lower case is another element</promotext>"
                        "<PromoText>Fish &amp; <b>chips</b><![CDATA[ <raw>]]><!-- not text --></PromoText>"
                        "<PromoText>second</PromoText>"
                        "<ImageURL>i</ImageURL><ButtonURL>u</ButtonURL><ButtonText>t</ButtonText>"
                        "<BundleName>b</BundleName><AppName>&#x41;pp</AppName><Extra>ignored</Extra>"
                        "</x></r>");
  const auto r = XMLParser::ParseCrossLinksXML(doc);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ((*r.value)[0].PromoText, "Fish & chips <raw>");
  EXPECT_EQ((*r.value)[0].AppName, "App");
}

TEST(FeedParser, TheRootIsTheSecondTopLevelNode) {
  // A root without children is a success with zero records, which is also why the comment standing
  // in the root's place parses. A record lacking a field fails the feed even when the record
  // before it was complete.
  struct Case {
    const char* name;
    std::string text;
    bool parses;
    std::size_t records;
  } cases[] = {
      {"declaration then root", std::string(kDecl) + "<r>" + Link("A") + "</r>", true, 1},
      {"no declaration: the root is the first node", "<r>" + Link("A") + "</r>", false, 0},
      {"a comment before the root takes the root's place", std::string(kDecl) + "<!--c--><r>" + Link("A") + "</r>", true, 0},
      {"empty root", std::string(kDecl) + "<r/>", true, 0},
      {"a record without its ImageURL", std::string(kDecl) + "<r>" + Link("A") + Link("B", "ImageURL") + "</r>", false, 0},
      {"text in the root is a record without fields", std::string(kDecl) + "<r>stray" + Link("A") + "</r>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto doc = Load(c.text);
    const auto r = XMLParser::ParseCrossLinksXML(doc);
    EXPECT_EQ(static_cast<bool>(r), c.parses) << r.error;
    // The record count is looked at only after success; a refusal must give a reason instead.
    if (r) {
      EXPECT_EQ(r.value->size(), c.records);
    } else {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

TEST(FeedParser, ElementOrderWithinARecordDoesNotMatter) {
  // The same three fields in two orders, so a parser that went by position would mix up the URLs
  // and the name in one of them.
  const auto a = Load(std::string(kDecl) + "<r><b><ButtonURL>u</ButtonURL><ImageURL>i</ImageURL><BundleName>n</BundleName></b></r>");
  const auto b = Load(std::string(kDecl) + "<r><b><BundleName>n</BundleName><ButtonURL>u</ButtonURL><ImageURL>i</ImageURL></b></r>");
  const auto ra = XMLParser::ParseBannerXML(a), rb = XMLParser::ParseBannerXML(b);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra.value->ButtonURL, rb.value->ButtonURL);
  EXPECT_EQ(ra.value->ImageURL, rb.value->ImageURL);
  EXPECT_EQ(ra.value->BundleName, "n");
  EXPECT_EQ(rb.value->BundleName, "n");
}

TEST(FeedParser, BannerIsTheLastRecordOrEmpty) {
  std::string three = std::string(kDecl) + "<r>";
  for (const char* n : {"1", "2", "3"})
    three += std::string("<b><ButtonURL>u") + n + "</ButtonURL><ImageURL>i" + n + "</ImageURL><BundleName>n" + n + "</BundleName></b>";
  three += "</r>";
  // The document is a temporary that is gone after this statement, so the result must not point
  // into its text.
  const auto r = XMLParser::ParseBannerXML(Load(three));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value->BundleName, "n3");
  EXPECT_EQ(r.value->ImageURL, "i3");
  // A root without records still succeeds, with blank fields. Callers therefore can't take success
  // to mean that there is a banner to show.
  const auto empty = XMLParser::ParseBannerXML(Load(std::string(kDecl) + "<r></r>"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value->ButtonURL, "");
  EXPECT_EQ(empty.value->BundleName, "");
}

TEST(FeedParser, PushCampaignsTakeIdAndShowCount) {
  // Makes a full campaign record. `count` is pasted in as raw text, so a case can pass padding, a
  // sign or words.
  auto campaign = [](const std::string& id, const std::string& count) {
    return "<c><AppName>A" + id + "</AppName><ButtonText>t</ButtonText><ButtonURL>u</ButtonURL><ImageURL>i</ImageURL>"
           "<PromoText>p</PromoText><Id>" + id + "</Id><ShowCount>" + count + "</ShowCount></c>";
  };
  // " 3 " shows that spaces around the number are accepted, and "-2" that a negative count is kept
  // rather than refused or raised to zero.
  const auto ok = XMLParser::ParsePushCampaignXML(Load(std::string(kDecl) + "<r>" + campaign("x", " 3 ") + campaign("y", "-2") + "</r>"));
  ASSERT_TRUE(ok) << ok.error;
  EXPECT_EQ((*ok.value)[0].PushCampaignId, "x");
  EXPECT_EQ((*ok.value)[0].AppName, "Ax");
  EXPECT_EQ((*ok.value)[0].ShowCount, 3);
  EXPECT_EQ((*ok.value)[1].ShowCount, -2);
  // One bad count fails the whole feed, not just its campaign.
  const auto bad = XMLParser::ParsePushCampaignXML(Load(std::string(kDecl) + "<r>" + campaign("x", "3") + campaign("y", "three") + "</r>"));
  EXPECT_FALSE(bad);
  // The message has to quote the offending text so that the bad campaign can be found from the
  // log.
  EXPECT_NE(bad.error.find("three"), std::string::npos) << bad.error;
}

TEST(FeedParser, ShowCountIsADecimal32BitInteger) {
  // Pairs a text with its number, or with an empty optional when it is refused. Whitespace around
  // the number, one sign and leading zeros are accepted. Both ends of the 32-bit range are read,
  // while one step past either, such as 2147483648, is refused instead of wrapping or clamping.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"3", 3},          {" \t3\r\n", 3},    {"+3", 3},           {"-0", 0},
      {"007", 7},        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", {}}, {"-2147483649", {}}, {"99999999999999999999", {}},
      {"", {}},          {"  ", {}},         {"+", {}},           {"+-3", {}},
      {"3 4", {}},       {"3.0", {}},        {"0x10", {}},        {"\xD9\xA3", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ParseInt32(text), want) << '"' << text << '"';
}

TEST(FeedParser, WhatIsNotXmlIsRefusedWithTheReadersMessage) {
  // Covers empty input, an element left open, bytes that aren't markup, two root elements and a
  // declaration with no root at all.
  for (const std::string& text : {std::string(), std::string("<html><body>500</body>"), std::string("\x89PNG garbage"),
                                 std::string(kDecl) + "<a/><b/>", std::string(kDecl)}) {
    pugi::xml_document doc;
    EXPECT_NE(LoadFeedDocument(doc, text), "") << text;
    // A refused text leaves no partial tree behind that a caller could go on to parse.
    EXPECT_FALSE(doc.first_child());
  }
}

TEST(FeedParser, ReadsAsAStandardDocumentReaderDoes) {
  // xml:space, line endings and the document's own entities, each as the field's text.
  const struct {
    const char* why;
    // `head` goes between the declaration and the root; `promo` replaces the whole PromoText
    // element, tags included, so that a case can put attributes on it.
    std::string head, promo;
    const char* text;
  } cases[] = {
      {"whitespace-only text is dropped", "", "<PromoText>  \n </PromoText>", ""},
      {"unless the element keeps it", "", "<PromoText xml:space=\"preserve\">  \n </PromoText>", "  \n "},
      {"kept below a keeping ancestor", "", "<PromoText xml:space=\"preserve\"><b> </b>x<i>\t</i></PromoText>", " x\t"},
      {"and dropped again below xml:space=\"default\"", "",
       "<PromoText xml:space=\"preserve\"><b xml:space=\"default\"> </b>x</PromoText>", "x"},
      {"text with letters keeps its spaces", "", "<PromoText>  a  <b> </b> b </PromoText>", "  a   b "},
      {"line endings become line feeds", "", "<PromoText>a\r\nb\rc\n</PromoText>", "a\nb\nc\n"},
      {"a line ending written as a reference stays", "", "<PromoText>a&#13;&#10;b</PromoText>", "a\r\nb"},
      {"declared entities expand", "<!DOCTYPE r [<!ENTITY game \"Tile &amp; Garden\"><!ENTITY tag '&game;!'>]>\n",
       "<PromoText>Play &tag; &lt;now&gt;</PromoText>", "Play Tile & Garden! <now>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string link = Link("A");
    const std::size_t at = link.find("<PromoText>");
    // 12 is the length of "</PromoText>", so the replaced span runs through the end of the closing
    // tag.
    link.replace(at, link.find("</PromoText>") + 12 - at, c.promo);
    pugi::xml_document doc;
    ASSERT_EQ(LoadFeedDocument(doc, std::string(kDecl) + c.head + "<Root>" + link + "</Root>"), "");
    if (!c.head.empty()) {  // the document type is the second node, and so the root
      EXPECT_EQ(XMLParser::ParseCrossLinksXML(doc).value->size(), 0u);
      // The parser finds no records here, so the expanded text is read from the tree itself.
      // `text()` gives only the first text child, so the expansion has to end up in one node:
      // &tag; becomes &game; and "!", which gives "Tile & Garden!".
      EXPECT_EQ(doc.child("Root").child("Game").child("PromoText").text().get(), std::string(c.text));
      continue;
    }
    const auto r = XMLParser::ParseCrossLinksXML(doc);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->at(0).PromoText, c.text);
  }
}

TEST(FeedParser, FeedsAStandardReaderRefusesAreRefused) {
  // Each entity from b to g repeats the one before it ten times, so the single &g; stands for 10^6
  // copies of a. A few hundred bytes of input would thus grow past the 1048576-byte limit, and the
  // reader must stop there.
  const std::string billion = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                              "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>";
  const struct {
    std::string text;
    // A fragment of the expected message, so that a text refused for some other reason still fails
    // the case.
    const char* says;
  } cases[] = {
      {std::string(kDecl) + "<Root><Game><AppName>&nbsp;</AppName></Game></Root>", "undeclared entity 'nbsp'"},
      {std::string(kDecl) + "<Root><Game a=\"&x;\"/></Root>", "undeclared entity 'x'"},
      {std::string(kDecl) + billion + "<Root>&g;</Root>", "more than 1048576 bytes"},
      {std::string(kDecl) + "<!DOCTYPE r [<!ENTITY a \"&a;\">]><Root>&a;</Root>", "refers to itself"},
      {std::string(kDecl) + "<!DOCTYPE r [<!ENTITY s SYSTEM \"file:///etc/passwd\">]><Root>&s;</Root>", "external"},
      {std::string(kDecl) + "<Root xml:space=\"keep\"/>", "xml:space"},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    const std::string error = LoadFeedDocument(doc, c.text);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\n" << error;
    EXPECT_FALSE(doc.first_child());
  }
}

// Puts the same text through the feed reader and the language file parser and expects one outcome
// from both, so a change to the rule in only one of them fails here. Control characters such as
// U+001B refuse the whole document, whereas malformed UTF-8 is read with one U+FFFD for each bad
// byte in these cases: the two bytes of the overlong slash give two.
TEST(FeedParser, TextIsHeldToTheLanguageFilesRule) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* why;
    std::string text;
    const char* refusedFor;  ///< part of the reason; null when the text is read
    std::string reads;
  } cases[] = {
      {"tab and line ends stay", "a\tb\nc", nullptr, "a\tb\nc"},
      {"an escape character", "a\x1b[2Jz", "U+001B", ""},
      {"a bell", "a\x07z", "U+0007", ""},
      {"an overlong slash", "a\xC0\xAFz", nullptr, "a" + fffd + fffd + "z"},
      {"a lone surrogate", "a\xED\xA0\x80z", nullptr, "a" + fffd + fffd + fffd + "z"},
      {"past U+10FFFF", "a\xF4\x90\x80\x80z", nullptr, "a" + fffd + fffd + fffd + fffd + "z"},
      {"a byte that starts nothing", "a\xFFz", nullptr, "a" + fffd + "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string link = Link("A");
    const std::size_t at = link.find("PromoText-A");
    // 11 is the length of "PromoText-A", so only the field's content changes and its tags stay.
    link.replace(at, 11, c.text);
    pugi::xml_document doc;
    const std::string error = LoadFeedDocument(doc, std::string(kDecl) + "<Root>" + link + "</Root>");
    const Localisation::LanguageFile language =
        Localisation::ParseLanguageFile("<strings><string name=\"k\">" + c.text + "</string></strings>");
    if (c.refusedFor) {
      EXPECT_NE(error.find(c.refusedFor), std::string::npos) << error;
      EXPECT_NE(language.error.find(c.refusedFor), std::string::npos) << language.error;
      // Neither parser has produced text to compare after a refusal.
      continue;
    }
    ASSERT_EQ(error, "");
    ASSERT_TRUE(language.ok()) << language.error;
    const auto r = XMLParser::ParseCrossLinksXML(doc);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->at(0).PromoText, c.reads);
    EXPECT_EQ(language.entries.at(0).second, c.reads);
  }
}

TEST(FeedParser, DepthCostsNoStack) {
  // 100,000 levels inside one field, well under the feed size cap: this crashed the game.
  std::string deep;
  // Together with the closing tags this makes 700,001 bytes of field text. Reading, collecting the
  // field's text and writing the document out again are each exercised at this depth, so recursion
  // per level in one of them could exhaust the stack.
  for (int i = 0; i < 100000; ++i) deep += "<b>";
  deep += "x";
  for (int i = 0; i < 100000; ++i) deep += "</b>";
  std::string link = Link("A");
  link.replace(link.find("PromoText-A"), 11, deep);
  pugi::xml_document doc;
  ASSERT_EQ(LoadFeedDocument(doc, std::string(kDecl) + "<Root>" + link + "</Root>"), "");
  const auto r = XMLParser::ParseCrossLinksXML(doc);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->at(0).PromoText, "x");
  EXPECT_NE(OuterXml(doc).find(deep), std::string::npos);  // logged whole as it arrived
}

}  // namespace
