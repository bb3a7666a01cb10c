// The translator's check: a language file as JSON, or why it does not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Localisation/strings_command.hpp"
#include "test_support.hpp"

namespace {

// What one run of the command leaves behind: its exit code and the whole text of each stream, kept
// apart so a test can tell JSON from complaints.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs the command in-process, with string streams standing in for standard output and standard
// error.
Outcome RunStrings(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = Localisation::RunStringsCommand(args, out, err);
  return {code, out.str(), err.str()};
}

// "zeta" stands before "alpha" in the file, so sorted output would fail here. The spaces around
// "Først" must survive, and &amp; comes out as a plain &.
TEST(StringsCommandTest, PrintsEntriesInFileOrderAsJson) {
  test_support::TempDir dir;
  const auto file = dir.path() / "Danish.xml";
  test_support::WriteFile(file,
                          "<r>\n  <e name=\"zeta\">Sidst</e>\n  <e name=\"alpha\"> \"Først\"\\ &amp; </e>\n"
                          "  <e name=\"lines\">a\tb\nc</e>\n</r>");
  const Outcome o = RunStrings({file.string()});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "{\n  \"zeta\": \"Sidst\",\n  \"alpha\": \" \\\"Først\\\"\\\\ & \",\n"
            "  \"lines\": \"a\\tb\\nc\"\n}\n");
}

TEST(StringsCommandTest, TextsThatCouldRuleATerminalArePrintedAsEscapes) {
  test_support::TempDir dir;
  const auto file = dir.path() / "Hebrew.xml";
  // A C1 control sequence introducer, a next-line, a right-to-left override and an isolate.
  test_support::WriteFile(file, "<r><e name=\"k\xE2\x80\xAE\">a\xC2\x9B" "31mb\xC2\x85\xE2\x81\xA6" "c\xE2\x81\xA9 \xD7\xA9</e></r>");
  // The input literals are split after \x9B and \xA6 because a hex escape would otherwise swallow
  // the "31" or "c" that follows.
  const Outcome o = RunStrings({file.string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "{\n  \"k\\u202e\": \"a\\u009b31mb\\u0085\\u2066c\\u2069 \xD7\xA9\"\n}\n");
}

TEST(StringsCommandTest, EmptyRootIsAnEmptyObject) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.path() / "x.xml", "<r/>");
  const Outcome o = RunStrings({(dir.path() / "x.xml").string()});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "{}\n");
}

TEST(StringsCommandTest, FailuresSayWhyOnOneLine) {
  test_support::TempDir dir;
  test_support::WriteFile(dir.path() / "dup.xml", "<r><e name=\"a\">1</e>\n<e name=\"a\">2</e></r>");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // Code 1 is for a file that cannot be read or loaded, a directory included; code 2 is for any
  // argument count but one.
  const Case cases[] = {
      {{(dir.path() / "dup.xml").string()}, 1, "does not load: key \"a\" given twice (again at line 2)"},
      {{(dir.path() / "absent.xml").string()}, 1, "cannot read"},
      {{dir.path().string()}, 1, "cannot read"},
      {{}, 2, "usage: tilematch strings FILE"},
      {{"a.xml", "b.xml"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome o = RunStrings(c.args);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

}  // namespace
