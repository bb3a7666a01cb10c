// "tilematch prefs": listing and reading the store from the command line.
#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/sqlite/prefs_command.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::WriteFile;

// Runs the prefs command inside the test process and checks its exit code, normal output and error
// output separately. Prefs() hands the command two string streams and returns all three results.
// The fixture writes five keys to a store in a temporary folder and closes it before the test body
// starts, so the command has to get its answers from the file. The codes expected are 0 for
// success, 1 for a key or store that cannot be read and 2 for wrong usage.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Prefs(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = engine::sqlite::RunPrefsCommand(args, out, err);
  return {code, out.str(), err.str()};
}

class PrefsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is a local, so it closes when SetUp returns and no connection of the fixture's own
    // is left open during a test.
    auto store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path());
    store->SetInt("RATE_DATA", 0);
    store->SetFloat("MUSIC_VOLUME", 0.75f);
    store->SetString("TIP_DATA", "FALSE");
    // Holds a line feed, a tab and a backslash: the first two would break a listing of one
    // tab-separated line per key, and the third must be doubled to keep the escapes unambiguous.
    store->SetString("ShowTime7", "line one\nline\ttwo \\ end");
    store->SetInt("-dash", 3);
  }
  std::string Dir() const { return dir.path().string(); }

  TempDir dir;
};

TEST_F(PrefsCommandTest, ListPrintsEveryKeyWithTypeAndValueSortedByKey) {
  const Outcome r = Prefs({"list", "--data-dir", Dir()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // The order is by byte value, so "-dash" comes before the capitals, and fields are parted by
  // real tabs while a tab inside a value shows as \t.
  EXPECT_EQ(r.out,
            "-dash\tint\t3\n"
            "MUSIC_VOLUME\tfloat\t0.75\n"
            "RATE_DATA\tint\t0\n"
            "ShowTime7\tstring\tline one\\nline\\ttwo \\\\ end\n"
            "TIP_DATA\tstring\tFALSE\n");
  // The option may come first, and in its joined form.
  EXPECT_EQ(Prefs({"--data-dir=" + Dir(), "list"}).out, r.out);
}

TEST_F(PrefsCommandTest, GetPrintsTheStoredValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"RATE_DATA", "0\n"},
      {"MUSIC_VOLUME", "0.75\n"},
      {"TIP_DATA", "FALSE\n"},
      {"ShowTime7", "line one\\nline\\ttwo \\\\ end\n"},  // escaped as the listing escapes it
      {"-dash", "3\n"},  // a key may start with a dash
  };
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    const Outcome r = Prefs({"get", key, "--data-dir", Dir()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(PrefsCommandTest, BytesSomeoneElseStoredAreListedWithEveryControlByteEscaped) {
  sqlite3* db = nullptr;
  // A raw connection is needed because the value must be a blob. The table already exists, since
  // the fixture's store created it.
  ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('USER_DATA', x'2B312D00031B0A7F41')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const Outcome r = Prefs({"list", "--data-dir", Dir()});
  EXPECT_EQ(r.code, 0) << r.err;
  // Printable bytes stay as they are, the line feed gets its short form and other control bytes
  // become two hex digits: 2B 31 2D 00 gives +1-\x00, and 0A gives \n.
  EXPECT_NE(r.out.find("\nUSER_DATA\tbytes\t+1-\\x00\\x03\\x1b\\n\\x7fA\n"), std::string::npos) << r.out;
}

TEST_F(PrefsCommandTest, ListGetAndRestoreEscapeWhatATerminalMustNotGetRaw) {
  {
    auto store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path());
    // A key a feed once wrote: ESC, a line feed, a C1 control and a right-to-left override.
    store->SetInt("Count\x1b[2J\n\xC2\x9Bx\xE2\x80\xAEgpj.exe", 1);
    // The last byte, FF, can never occur in UTF-8, so this also covers text that does not decode.
    // Multi-byte characters are escaped byte by byte: C2 85 becomes \xc2\x85.
    store->SetString("ShowTimez", "\xE2\x81\xA6ok\xE2\x81\xA9 \xC2\x85 \xFF");
  }
  const Outcome list = Prefs({"list", "--data-dir", Dir()});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("Count\\x1b[2J\\n\\xc2\\x9bx\\xe2\\x80\\xaegpj.exe\tint\t1\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("ShowTimez\tstring\t\\xe2\\x81\\xa6ok\\xe2\\x81\\xa9 \\xc2\\x85 \\xff\n"), std::string::npos)
      << list.out;
  const Outcome get = Prefs({"get", "ShowTimez", "--data-dir", Dir()});
  EXPECT_EQ(get.out, "\\xe2\\x81\\xa6ok\\xe2\\x81\\xa9 \\xc2\\x85 \\xff\n");
}

TEST_F(PrefsCommandTest, GetOfAnAbsentKeyFailsWithExitCodeOne) {
  const Outcome r = Prefs({"get", "USER_DATA", "--data-dir", Dir()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no key \"USER_DATA\""), std::string::npos) << r.err;
}

TEST_F(PrefsCommandTest, UsageErrorsExitWithTwo) {
  // None of these names a usable folder, so a command that ignored the extra word in "list extra"
  // would go on to the default data folder instead of ending with code 2.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"get"},
      {"get", "a", "b"},
      {"list", "extra"},
      {"list", "--data-dir"},
      {"list", "--data-dir="},
      {"--verbose", "list"},
      {"list", "--verbose"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Outcome r = Prefs(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: tilematch prefs"), std::string::npos) << r.err;
  }
}

TEST_F(PrefsCommandTest, SeesWhatARunningGameJustWrote) {
  // The game keeps its store open; its latest sets sit in the write-ahead log, not yet in the file.
  auto game = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path());
  game->SetInt("LevelMax", 17);
  // Each call to Prefs opens the file anew, so the second read further down must find 18 and not
  // the 17 seen here.
  const Outcome r = Prefs({"get", "LevelMax", "--data-dir", Dir()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "17\n");
  game->SetInt("LevelMax", 18);
  EXPECT_EQ(game->GetInt("LevelMax"), 18) << "the reader does not hold the game up";
  EXPECT_EQ(Prefs({"get", "LevelMax", "--data-dir", Dir()}).out, "18\n");
}

TEST_F(PrefsCommandTest, FindsTheStoreInTheDefaultDataFolder) {
  TempDir xdg;
  fs::create_directories(xdg.path() / "tilematch");
  // Copying this one file is enough because the fixture's store is closed: SQLite folds the
  // write-ahead log into the main file when the last connection closes.
  fs::copy_file(dir.path() / "prefs.sqlite", xdg.path() / "tilematch" / "prefs.sqlite");
  ScopedEnv env("XDG_DATA_HOME", xdg.path().c_str());
  const Outcome r = Prefs({"get", "TIP_DATA"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "FALSE\n");
}

TEST(PrefsCommandStoreTest, MissingOrDamagedStoreIsReportedAndLeftAlone) {
  TempDir empty;
  const fs::path nested = empty.path() / "not" / "there";
  Outcome r = Prefs({"list", "--data-dir", nested.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no preference file"), std::string::npos) << r.err;
  // Checks the upper of the two missing folders, so creating even part of the path would be
  // noticed.
  EXPECT_FALSE(fs::exists(empty.path() / "not")) << "inspecting creates nothing";

  TempDir damaged;
  WriteFile(damaged.path() / "prefs.sqlite", std::string(3000, 'q'));
  r = Prefs({"get", "TIP_DATA", "--data-dir", damaged.path().string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
  // Compares the whole content, since SQLite may write to a file merely by opening it for use.
  EXPECT_EQ(ReadFile(damaged.path() / "prefs.sqlite"), std::string(3000, 'q'));
  EXPECT_FALSE(fs::exists(damaged.path() / "prefs.sqlite.damaged")) << "only the game moves files aside";
}

}  // namespace
