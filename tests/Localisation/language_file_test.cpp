// Reading language files: what loads into which entries, and what fails the whole file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Localisation/language_file.hpp"
#include "engine/xml_text.hpp"

namespace {

using ::Localisation::ParseLanguageFile;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The expected entries are a vector of pairs, not a map, so the comparison covers the order of the
// entries as well as their content.
struct LoadCase {
  const char* what;
  const char* xml;
  Entries entries;
};

TEST(LanguageFileTest, EntriesAndTheirTexts) {
  // Whitespace is dropped when it is all there is between two elements, so "Hi" and "there" join,
  // but " free " keeps its spaces because it holds letters. In a key a literal tab becomes a
  // space, while a line break written as &#10; stays. Character &#x43A; becomes the two UTF-8
  // bytes D0 BA. The literal "a\xFF" is split before "b" because b is a hex digit and would be
  // read as part of the escape.
  const std::vector<LoadCase> cases = {
      {"declaration, comment outside the root, any root and entry names",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- strings of the game -->\n"
       "<resources>\n  <string name=\"play\">Play</string>\n  <s name=\"quit\">Quit</s>\n</resources>\n"
       "<!-- end -->",
       {{"play", "Play"}, {"quit", "Quit"}}},
      {"no whitespace between entries at all",
       "<r><e name=\"a\">A</e><e name=\"b\">B</e></r>", {{"a", "A"}, {"b", "B"}}},
      {"tabs and line breaks between entries do not matter",
       "<r>\n\t\t<e name=\"a\">A</e>\r\n\n   <e name=\"b\">B</e>\t\n</r>", {{"a", "A"}, {"b", "B"}}},
      {"spaces at both ends of a text stay", "<r><e name=\"k\">  Next level  </e></r>", {{"k", "  Next level  "}}},
      {"inner line breaks are kept, CR LF read as LF",
       "<r><e name=\"k\">one\r\ntwo\n  three</e></r>", {{"k", "one\ntwo\n  three"}}},
      {"nested markup goes, its text stays",
       "<r><e name=\"k\">Tap <b>two</b> free <i>cards</i>!</e></r>", {{"k", "Tap two free cards!"}}},
      {"whitespace-only text between nested elements is dropped, as a standard reader does",
       "<r><e name=\"k\"><b>Hi</b> <i>there</i></e></r>", {{"k", "Hithere"}}},
      {"unless the entry asks to keep its space",
       "<r><e name=\"k\" xml:space=\"preserve\"><b>Hi</b> <i>there</i></e></r>", {{"k", "Hi there"}}},
      {"an entry of spaces only reads as empty", "<r><e name=\"k\">   </e></r>", {{"k", ""}}},
      {"an empty entry and an empty key", "<r><e name=\"\"/><e name=\"x\"></e></r>", {{"", ""}, {"x", ""}}},
      {"entities and character references are decoded",
       "<r><e name=\"k\">&lt;b&gt; &amp; &quot;q&quot; &apos;a&apos; &#65;&#x42;&#x43A; &#160;</e></r>",
       {{"k", "<b> & \"q\" 'a' AB\xD0\xBA \xC2\xA0"}}},
      {"entities in the key too, and attribute whitespace normalised",
       "<r><e name=\"a&amp;b\">1</e><e name=\"tab\there\">2</e><e name=\"nl&#10;x\">3</e></r>",
       {{"a&b", "1"}, {"tab here", "2"}, {"nl\nx", "3"}}},
      {"CDATA is text as written, spaces included",
       "<r><e name=\"k\"><![CDATA[ <not markup> &amp; ]]></e></r>", {{"k", " <not markup> &amp; "}}},
      {"comments and processing instructions inside an entry are not text",
       "<r><e name=\"k\">Hel<!-- x -->lo<?pi x?> there</e></r>", {{"k", "Hello there"}}},
      {"other attributes are allowed, name is case-sensitive",
       "<r><e id=\"1\" name=\"k\" Name=\"other\">v</e></r>", {{"k", "v"}}},
      {"UTF-8 text with a byte-order mark", "\xEF\xBB\xBF<r><e name=\"k\">\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0</e></r>",
       {{"k", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"}}},
      {"a root with no entries", "<r/>", {}},
      {"a malformed UTF-8 byte becomes U+FFFD", "<r><e name=\"k\">a\xFF" "b</e></r>", {{"k", "a\xEF\xBF\xBD" "b"}}},
      {"file order is kept", "<r><e name=\"z\">1</e><e name=\"a\">2</e><e name=\"m\">3</e></r>",
       {{"z", "1"}, {"a", "2"}, {"m", "3"}}},
  };
  // EXPECT checks let the remaining cases run after one fails, and the trace names the case that
  // did.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = ParseLanguageFile(c.xml);
    EXPECT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.entries, c.entries);
  }
}

// `reason` is searched for as a substring, so a case pins down the cause of the failure and leaves
// the rest of the wording free.
struct FailCase {
  const char* what;
  const char* xml;
  const char* reason;  ///< a part of the error line
};

TEST(LanguageFileTest, WhatFailsTheWholeFile) {
  const std::vector<FailCase> cases = {
      {"a comment between entries", "<r><e name=\"a\">A</e>\n  <!-- later -->\n  <e name=\"b\">B</e></r>",
       "a comment among the entries at line 2"},
      {"text among the entries", "<r><e name=\"a\">A</e> stray <e name=\"b\">B</e></r>", "text among the entries"},
      {"a CDATA section among the entries", "<r><![CDATA[x]]><e name=\"a\">A</e></r>", "CDATA"},
      {"a processing instruction among the entries", "<r><?x y?><e name=\"a\">A</e></r>", "processing instruction"},
      {"whitespace among entries that the root keeps", "<r xml:space=\"preserve\"> <e name=\"a\">A</e></r>",
       "text among the entries"},
      {"an entry without a name", "<r><e name=\"a\">A</e>\n<e id=\"b\">B</e></r>", "has no \"name\""},
      {"a key given twice", "<r><e name=\"a\">A</e><e name=\"a\">A2</e></r>", "key \"a\" given twice"},
      {"the same key written with an entity", "<r><e name=\"a&amp;b\">1</e><e name=\"a&#38;b\">2</e></r>",
       "given twice"},
      {"an attribute twice", "<r><e name=\"a\" name=\"b\">A</e></r>", "attribute twice"},
      {"an unknown entity", "<r><e name=\"a\">&nbsp;</e></r>", "undeclared entity 'nbsp'"},
      {"a bare ampersand", "<r><e name=\"a\">Tom & Jerry</e></r>", "entity"},
      {"a reference to a character XML forbids", "<r><e name=\"a\">&#0;</e></r>", "bad character reference"},
      {"a control character", "<r><e name=\"a\">\x01</e></r>", "not allowed"},
      {"not well-formed", "<r><e name=\"a\">A</r>", "not well-formed XML"},
      {"no root", "<?xml version=\"1.0\"?><!-- nothing -->", "root"},
      {"empty text", "", "root"},
      {"two roots", "<r><e name=\"a\">A</e></r><r2/>", "more than one root"},
      {"text after the root", "<r/>junk", "outside the root"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = ParseLanguageFile(c.xml);
    EXPECT_FALSE(file.ok());
    EXPECT_NE(file.error.find(c.reason), std::string::npos) << file.error;
    // A failure gives no partial result. In several cases entry "a" is complete before the fault,
    // and it must still be discarded.
    EXPECT_TRUE(file.entries.empty());
    // The reason has to fit one log line, whatever the file contained.
    EXPECT_EQ(file.error.find('\n'), std::string::npos) << "one line";
  }
}

TEST(LanguageFileTest, ReadsDeclaredEntitiesDeepFilesAndLongTexts) {
  // A file's own entities expand as a standard reader expands them.
  auto file = ParseLanguageFile(
      "<!DOCTYPE r [<!ENTITY game \"Tile &amp; Match\"><!ENTITY title '&game;!'><!ELEMENT r ANY>]>\n"
      "<r><e name=\"&game;\">Play &title;</e></r>");
  ASSERT_TRUE(file.ok()) << file.error;
  // &game; gives "Tile & Match", and &title; refers to it and adds "!", so the text becomes "Play
  // Tile & Match!". Entities are expanded in the key as well as in the text, and one may use
  // another.
  EXPECT_EQ(file.entries, (Entries{{"Tile & Match", "Play Tile & Match!"}}));

  // 200,000 levels inside one entry: the walk costs no stack (this crashed the game).
  std::string deep = "<r><e name=\"a\">";
  // The levels are opened and closed in equal number, so the file is well-formed and nothing but
  // its depth is unusual. A reader that called itself once per level would need 200,000 nested
  // calls.
  for (int i = 0; i < 200000; ++i) deep += "<b>";
  deep += "x";
  for (int i = 0; i < 200000; ++i) deep += "</b>";
  deep += "</e></r>";
  file = ParseLanguageFile(deep);
  ASSERT_TRUE(file.ok()) << file.error;
  EXPECT_EQ(file.entries, (Entries{{"a", "x"}}));

  // A text longer than any box is cut at a character boundary, and the file says which.
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "ж";  // two bytes each: 6000 bytes
  file = ParseLanguageFile("<r><e name=\"short\">ok</e><e name=\"long\">" + longText + "<b>more</b></e></r>");
  ASSERT_TRUE(file.ok()) << file.error;
  EXPECT_EQ(file.entries.at(0).second, "ok");
  // The limit is 4096 bytes, which is 2048 whole two-byte letters, so a plain substr matches the
  // cut here. The "more" in the nested element falls past the limit and is dropped too.
  EXPECT_EQ(file.entries.at(1).second, longText.substr(0, Localisation::kMaxTextBytes));
  // Cutting is not a failure: ok() stays true, the short entry is untouched, and just the key of
  // the shortened text is listed.
  EXPECT_EQ(file.cut, std::vector<std::string>{"long"});

  // Three declarations that are refused, unlike the plain text entities above: one that names an
  // external file, two that refer to each other without end, and one whose replacement contains
  // markup.
  for (const char* refused : {"<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/passwd\">]><r><e name=\"a\">&x;</e></r>",
                              "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r><e name=\"a\">&a;</e></r>",
                              "<!DOCTYPE r [<!ENTITY m \"<b>x</b>\">]><r><e name=\"a\">&m;</e></r>"}) {
    file = ParseLanguageFile(refused);
    EXPECT_FALSE(file.ok()) << refused;
    EXPECT_TRUE(file.entries.empty());
  }
}

}  // namespace

namespace {

TEST(LanguageFileTest, AFileLeftOpenIsRefusedBeforeATreeIsBuilt) {
  // The closed cases hold characters that look like markup but are not: '>' and '/>' in quoted
  // values, tags inside comments, CDATA and instructions, and '>' in an entity declaration.
  // Counting every angle bracket would give a wrong number for them.
  const struct {
    const char* what;
    std::string xml;
    // In "<r><e name=\"a\">x</e>" just r remains, so 1. A tag that is cut off before its '>'
    // counts as open too, which gives 2 for the last case: r and the unfinished e.
    std::size_t open;  ///< what the markup pass finds open at the end
  } cases[] = {
      {"closed", "<r><e name=\"a\">x</e></r>", 0},
      {"an empty element", "<r><e name=\"a\"/></r>", 0},
      {"'>' and '/>' inside a quoted value", "<r><e name=\"a>b/>\" t='>'>x</e></r>", 0},
      {"markup inside a comment, a section and an instruction",
       "<r><e name=\"a\"><!-- <a> -->x<![CDATA[<b><c>]]><?pi <d>?></e></r>", 0},
      {"a document type with its subset", "<!DOCTYPE r [<!ENTITY x \"a>b\">]><r><e name=\"a\">&x;</e></r>", 0},
      {"one left open", "<r><e name=\"a\">x</e>", 1},
      {"a million left open", "<r>" + [] {
         // Builds three million bytes of opening tags. With the root in front, 1,000,001 elements
         // are open at the end.
         std::string s;
         for (int i = 0; i < 1'000'000; ++i) s += "<a>";
         return s;
       }(), 1'000'001},
      {"cut inside a tag", "<r><e name=\"a", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The markup pass is checked by itself first, then through ParseLanguageFile, which must
    // accept the file exactly when the count is zero.
    EXPECT_EQ(engine::xml::OpenAtEnd(c.xml), c.open);
    const auto file = ParseLanguageFile(c.xml);
    EXPECT_EQ(file.ok(), c.open == 0) << file.error;
    if (c.open > 0) {
      EXPECT_NE(file.error.find("left open"), std::string::npos) << file.error;
    }
  }
}

}  // namespace
