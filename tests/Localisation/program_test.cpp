// The program's language choices and its translator's check, as a shell starts them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "test_support.hpp"

namespace {

// Each test starts the built program through a shell and judges it by its exit code and its two
// output streams. RunProgram gathers these into a Result, and the tests compare them with exact
// text, a fragment or a line count.
struct Result {
  int code = -1;
  std::string out, err;
};

// The arguments are pasted into a shell command as they are, so the caller does any quoting.
// Errors go to a file to keep them apart from standard output, and that file is read while its
// folder is still in scope.
Result RunProgram(const std::string& args) {
  test_support::TempDir dir;
  const std::string errFile = (dir.path() / "err").string();
  const std::string cmd = std::string(TM_TILEMATCH) + " " + args + " 2>" + errFile;
  Result r;
  const test_support::ShellResult run = test_support::RunShell(cmd);
  r.code = run.code;
  r.out = run.out;
  r.err = test_support::ReadFile(errFile);
  return r;
}

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(ProgramLanguage, UnknownLanguageStopsWithOneMessage) {
  test_support::TempDir data;
  const Result r = RunProgram("--headless --run-seconds 0 --language Klingon --data-dir " + data.path().string());
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("unknown language \"Klingon\""), std::string::npos) << r.err;
}

TEST(ProgramStrings, ShippedEnglishFileAsJsonAndABrokenFileRefused) {
  const Result ok = RunProgram("strings " TM_SOURCE_DIR "/assets/Localisation/English.xml");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; an empty object would fail it.
  EXPECT_EQ(ok.out.rfind("{\n  \"", 0), 0u) << ok.out.substr(0, 80);
  EXPECT_EQ(ok.out.substr(ok.out.size() - 3), "\n}\n");

  test_support::TempDir dir;
  test_support::WriteFile(dir.path() / "Broken.xml", "<r>\n<e name=\"a\">A</e>\n<e>B</e>\n</r>");
  const Result bad = RunProgram("strings " + (dir.path() / "Broken.xml").string());
  EXPECT_EQ(bad.code, 1);
  // The first entry is sound, yet nothing of it may be printed once a later one is refused.
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(Lines(bad.err), 1) << bad.err;
  EXPECT_NE(bad.err.find("entry <e> at line 3 has no \"name\""), std::string::npos) << bad.err;
}

TEST(ProgramStrings, AFileNested200000DeepIsRead) {
  test_support::TempDir dir;
  std::string deep = "<r><e name=\"a\">";
  // A reader that called itself for each nested element could run out of stack at this depth.
  for (int i = 0; i < 200000; ++i) deep += "<b>";
  deep += "x";
  for (int i = 0; i < 200000; ++i) deep += "</b>";
  test_support::WriteFile(dir.path() / "Deep.xml", deep + "</e></r>");
  const Result r = RunProgram("strings " + (dir.path() / "Deep.xml").string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"a\": \"x\"\n}\n");
}

}  // namespace
