// The preference store on a real SQLite file in a temporary folder.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/sqlite/sqlite_preferences.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SqlitePreferenceStore;
using test_support::LogCapture;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// GoogleTest builds a new fixture for each test, so files and captured log lines do not carry over
// from one test to the next. Within a test, OpenStore can be called repeatedly on the same path;
// letting one store go out of scope and opening another stands in for a restart of the game.
class SqliteStoreTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir.path() / "data" / "prefs.sqlite"; }
  std::unique_ptr<SqlitePreferenceStore> OpenStore() { return SqlitePreferenceStore::Open(File()); }

  TempDir dir;
  LogCapture log;
};

// One opened entry followed by 998 locked-out ones: 999 entries of 6 characters, 5994 in all. That
// is longer than 4096 bytes, SQLite's default page size, so tests using it also cover a value that
// does not fit one such page.
std::string FreshProgressRecord() {
  std::string r = "+1-0-0";
  for (int i = 1; i < 999; ++i) r += "+0-0-0";
  return r;
}

TEST_F(SqliteStoreTest, AbsentKeyIsNotAStoredDefault) {
  auto store = OpenStore();
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_TRUE(fs::exists(File())) << "folders and file are created on open";

  EXPECT_FALSE(store->HasKey("Music"));
  EXPECT_EQ(store->GetInt("Music", 7), 7);
  EXPECT_EQ(store->GetString("ShowTime12", "none"), "none");

  // The values a reader would fall back to anyway, stored explicitly: now the keys exist.
  store->SetInt("Music", 0);
  store->SetString("ShowTime12", "");
  store->SetFloat("MUSIC_VOLUME", 0.0f);
  EXPECT_TRUE(store->HasKey("Music"));
  EXPECT_TRUE(store->HasKey("ShowTime12"));
  EXPECT_TRUE(store->HasKey("MUSIC_VOLUME"));
  // The fallbacks here differ from the stored values (7 against 0, "none" against ""), so a read
  // that wrongly took the default would show.
  EXPECT_EQ(store->GetInt("Music", 7), 0);
  EXPECT_EQ(store->GetString("ShowTime12", "none"), "");
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME", 1.0f), 0.0f);
  EXPECT_FALSE(store->HasKey("Sound"));
  EXPECT_TRUE(log.lines.empty());
}

using Value = std::variant<int, float, std::string>;

TEST_F(SqliteStoreTest, EveryTypeReadsBackExactlyAfterReopening) {
  // The edges of each type. FLT_TRUE_MIN is subnormal and would be lost by flushing to zero, while
  // 0.1f and 1/3 change if they pass through text with too few digits.
  const std::vector<std::pair<std::string, Value>> values = {
      {"int zero", 0},
      {"int negative", -1},
      {"int min", INT_MIN},
      {"int max", INT_MAX},
      {"float one", 1.0f},
      {"float tenth", 0.1f},
      {"float third", 1.0f / 3.0f},
      {"float smallest", FLT_TRUE_MIN},
      {"float max", FLT_MAX},
      {"float negative zero", -0.0f},
      {"string empty", std::string()},
      {"string progress", FreshProgressRecord()},
      {"string unicode", std::string("Привет, 世界 🀄")},
      {"string quotes", std::string("it's \"quoted\"; DROP TABLE prefs; --")},
  };
  {
    // The inner block destroys this store before the next one opens, so the checks below read the
    // file and not values held by the writer.
    auto store = OpenStore();
    for (const auto& [key, v] : values) {
      // get_if gives null unless the variant holds that type, so just one of the three setters
      // runs per entry.
      if (auto* i = std::get_if<int>(&v)) store->SetInt(key, *i);
      if (auto* f = std::get_if<float>(&v)) store->SetFloat(key, *f);
      if (auto* s = std::get_if<std::string>(&v)) store->SetString(key, *s);
    }
  }
  auto store = OpenStore();
  for (const auto& [key, v] : values) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(store->HasKey(key));
    if (auto* i = std::get_if<int>(&v)) {
      EXPECT_EQ(store->GetInt(key, 12345), *i);
    }
    if (auto* f = std::get_if<float>(&v)) {
      const float got = store->GetFloat(key, 12345.0f);
      // Comparing with == would accept 0.0f for -0.0f; comparing the bytes also catches a lost
      // sign.
      EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << got << " != " << *f;  // bit for bit
    }
    if (auto* s = std::get_if<std::string>(&v)) {
      EXPECT_EQ(store->GetString(key, "default"), *s);
    }
  }
  // The keys are all different, so an equal count means one row per key and none added by the
  // reads.
  EXPECT_EQ(store->List().size(), values.size());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SqliteStoreTest, KeyReadAsAnotherTypeAnswersTheDefault) {
  {
    auto store = OpenStore();
    store->SetInt("LevelMax", 5);
    store->SetFloat("SOUND_VOLUME", 0.5f);
    store->SetString("TIP_DATA", "5");  // looks like a number, is text
  }
  // After reopening as well: the type must live in the file, not in this process.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "reopened" : "reopened twice");
    // Each pass opens and closes its own store. The second pass also shows that the mismatched
    // reads of the first did not convert or erase what is stored.
    auto store = OpenStore();
    EXPECT_EQ(store->GetFloat("LevelMax", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("LevelMax", "def"), "def");
    EXPECT_EQ(store->GetInt("SOUND_VOLUME", -1), -1);
    EXPECT_EQ(store->GetString("SOUND_VOLUME", "def"), "def");
    EXPECT_EQ(store->GetInt("TIP_DATA", -1), -1);
    EXPECT_EQ(store->GetFloat("TIP_DATA", -1.0f), -1.0f);
    // and each still answers its own type
    EXPECT_EQ(store->GetInt("LevelMax", -1), 5);
    EXPECT_EQ(store->GetFloat("SOUND_VOLUME", -1.0f), 0.5f);
    EXPECT_EQ(store->GetString("TIP_DATA", "def"), "5");
  }
  // A key rewritten with another type takes the new one.
  auto store = OpenStore();
  store->SetString("LevelMax", "seven");
  // The new write has to replace the old type along with the value: if the integer 5 were still
  // kept beside the text, this would answer 5.
  EXPECT_EQ(store->GetInt("LevelMax", -1), -1);
  EXPECT_EQ(store->GetString("LevelMax"), "seven");
}

TEST_F(SqliteStoreTest, KeysWithQuotesAndSqlAreOnlyKeys) {
  const std::vector<std::string> hostile = {
      "'; DROP TABLE prefs; --",
      "\"",
      "'",
      "' OR '1'='1",
      "Count1'); DELETE FROM prefs; --",
      "%",
      "_",
      "\\",
      "key\nwith\ttabs",
  };
  {
    auto store = OpenStore();
    store->SetString("USER_DATA", FreshProgressRecord());
    store->SetInt("RATE_DATA", 0);
    // Each key gets its own number, 100 for the first up to 108 for the ninth, so a lookup that
    // lands on another key's row gives a wrong value instead of passing by luck.
    for (std::size_t i = 0; i < hostile.size(); ++i) store->SetInt(hostile[i], static_cast<int>(i) + 100);
  }
  auto store = OpenStore();
  const auto entries = store->List();
  ASSERT_EQ(entries.size(), hostile.size() + 2) << "every row is still there";
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    EXPECT_TRUE(store->HasKey(hostile[i]));
    EXPECT_EQ(store->GetInt(hostile[i], -1), static_cast<int>(i) + 100);
  }
  EXPECT_EQ(store->GetString("USER_DATA"), FreshProgressRecord());
  // Lookups that would match everything if the key were pasted into the query, or used as a pattern.
  EXPECT_FALSE(store->HasKey("x' OR '1'='1"));
  // As LIKE patterns these would match the stored USER_DATA and RATE_DATA, since % stands for any
  // run of characters and _ for any single one.
  EXPECT_FALSE(store->HasKey("USER%"));
  EXPECT_FALSE(store->HasKey("RATE_DAT_"));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
}

// SIGKILL cannot be caught, so the child runs no destructor and no closing step. What the parent
// then finds must have reached the file by the time each setter returned. This covers the death of
// the process, not a loss of power.
TEST_F(SqliteStoreTest, WriteSurvivesTheProcessBeingKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string record = FreshProgressRecord();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The child must not leave this branch, or it would go on running the test as a second copy of
  // the parent.
  if (child == 0) {
    close(ready[0]);
    auto store = OpenStore();
    store->SetInt("LevelMax", 41);
    store->SetInt("LevelMax", 42);
    store->SetString("USER_DATA", record);
    store->SetFloat("MUSIC_VOLUME", 0.25f);
    // Report that the last set returned, then wait to be killed with the store still open.
    const char byte = 1;
    // _exit skips destructors and exit handlers, so even this failure path does not close the
    // store in the normal way.
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent has to drop its own copy of the write end. Otherwise, if the child died early, the
  // read below would wait forever; with it closed, read returns 0 and the assertion reports the
  // failure.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer died before reporting";
  close(ready[0]);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  // Waiting makes sure the child is gone, and its file locks with it, before the store is opened
  // again.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("LevelMax"), 42);
  EXPECT_EQ(store->GetString("USER_DATA"), record);
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME"), 0.25f);
}

TEST_F(SqliteStoreTest, NanIsNotStored) {
  auto store = OpenStore();
  store->SetFloat("MUSIC_VOLUME", 0.5f);
  // The rejected write must leave the earlier 0.5 in place and log one line that names the key.
  store->SetFloat("MUSIC_VOLUME", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME", 1.0f), 0.5f);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("MUSIC_VOLUME"), std::string::npos);
}

// A real store with a few keys, closed, as the game leaves it.
std::string RealStoreBytes(const fs::path& scratch) {
  {
    auto store = SqlitePreferenceStore::Open(scratch);
    // 200 values of 100 characters make at least 20,000 bytes, so the file spans several pages and
    // can lose some of them in the damage test.
    for (int i = 0; i < 200; ++i) store->SetString("Key" + std::to_string(i), std::string(100, 'x'));
  }
  // Read only after the block above has closed the store, so the bytes are those of a finished
  // file.
  return ReadFile(scratch);
}

// Builds a database through the plain SQLite API, bypassing the store, and returns the file's
// bytes once the connection is closed.
std::string ForeignDatabase(const fs::path& scratch, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadFile(scratch);
}

TEST_F(SqliteStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // The length is given because the 16-byte header ends in a zero byte; without it the string
  // would stop at 15 characters.
  std::string header("SQLite format 3\0", 16);
  const std::string real = RealStoreBytes(dir.path() / "scratch1");
  const std::string foreign = ForeignDatabase(
      dir.path() / "scratch2", "CREATE TABLE prefs (name, colour, size); INSERT INTO prefs VALUES ('a','b',1);");
  const std::string otherTables = ForeignDatabase(
      dir.path() / "scratch3", "CREATE TABLE photos (id, path); INSERT INTO photos VALUES (1, 'a.png');");
  ASSERT_GT(real.size(), 8192u);
  // The first three cases are not readable databases, while the last two are healthy SQLite files
  // that are refused for their contents. The torn store keeps its first 4096 bytes, header
  // included, and has zeros after that.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"text file", std::string(5000, 'z')},
      {"header then garbage", header + std::string(4080, '\x5a')},
      {"store with pages torn out", real.substr(0, 4096) + std::string(real.size() - 4096, '\0')},
      {"someone else's table named prefs", foreign},
      {"someone else's database", otherTables},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Clears the previous case's store and its .damaged copy. If that copy stayed, the next one
    // would get a numbered name and the checks below would look at the wrong file. The scratch
    // files lie outside this folder.
    fs::remove_all(File().parent_path());
    WriteFile(File(), bytes);
    log.lines.clear();

    auto store = OpenStore();
    ASSERT_TRUE(store->IsPersistent());
    fs::path damaged = File();
    // += extends the file name itself, giving prefs.sqlite.damaged, where / would add a path
    // component.
    damaged += ".damaged";
    ASSERT_TRUE(fs::exists(damaged));
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
    EXPECT_TRUE(ReadFile(damaged) == bytes) << "the player's file is kept as it was";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(damaged.string()), std::string::npos) << log.lines[0];

    // "a" is a value in the foreign prefs table; finding it as a key would mean old rows had
    // leaked into the fresh store.
    EXPECT_FALSE(store->HasKey("a"));
    store->SetInt("Accepted", 1);
    // Closes the store first, so that the next line reads the value from disk.
    store.reset();
    EXPECT_EQ(OpenStore()->GetInt("Accepted"), 1) << "the fresh store is a real file";
    EXPECT_EQ(log.lines.size(), 1u) << "reopening the fresh store is quiet";
  }
}

TEST_F(SqliteStoreTest, EarlierDamagedCopyIsNotOverwritten) {
  fs::path damaged = File();
  damaged += ".damaged";
  WriteFile(damaged, "older damaged copy");
  WriteFile(File(), "newer damaged copy, not a database either......................");
  auto store = OpenStore();
  EXPECT_EQ(ReadFile(damaged), "older damaged copy");
  fs::path second = File();
  // With .damaged taken, the newer copy goes to the same name plus .1, and both files survive.
  second += ".damaged.1";
  EXPECT_EQ(ReadFile(second), "newer damaged copy, not a database either......................");
}

// SQLite treats a file of zero length as a valid empty database, so nothing is moved aside and
// nothing is logged.
TEST_F(SqliteStoreTest, EmptyFileIsAnEmptyStore) {
  WriteFile(File(), "");
  auto store = OpenStore();
  store->SetInt("Accepted", 1);
  EXPECT_EQ(store->GetInt("Accepted"), 1);
  EXPECT_FALSE(fs::exists(fs::path(File()) += ".damaged"));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SqliteStoreTest, UnusableLocationKeepsValuesForThisRunOnly) {
  struct Case {
    const char* name;
    fs::path file;
    // Runs inside the loop, just before its own case is opened. The lambdas hold blocker and
    // folder by reference, so both must outlive the list.
    std::function<void()> prepare;
  };
  // A regular file sits where the data folder should be, so no folder can be created there.
  const fs::path blocker = dir.path() / "blocker";
  const fs::path folder = dir.path() / "folder" / "prefs.sqlite";
  const std::vector<Case> cases = {
      {"data folder is a file", blocker / "prefs.sqlite", [&] { WriteFile(blocker, "in the way"); }},
      {"store path is a folder", folder, [&] { fs::create_directories(folder / "keep"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    log.lines.clear();
    auto store = SqlitePreferenceStore::Open(c.file);
    // Open still hands back a usable store when the path fails; IsPersistent is how a caller can
    // tell that values will not outlast it.
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("this run only"), std::string::npos) << log.lines[0];
    store->SetString("TIP_DATA", "FALSE");
    EXPECT_EQ(store->GetString("TIP_DATA"), "FALSE");
  }
  EXPECT_EQ(ReadFile(blocker), "in the way");
  EXPECT_TRUE(fs::is_directory(folder / "keep")) << "a folder in the way is not moved or removed";
}

}  // namespace
