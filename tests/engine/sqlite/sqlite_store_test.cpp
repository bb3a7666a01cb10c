// The preference store on a real SQLite file in a temporary folder.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "engine/sqlite/sqlite_preferences.hpp"
#include "small_disk.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::sqlite::SqlitePreferenceStore;
using test_support::LogCapture;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Checks the preference store against real SQLite files: values keep their type across a
// reopening, damaged files are set aside and their readable rows saved, and writes that meet a
// lock or a full disk are held until they can go through. Each test has its own temporary folder
// and a captured log, whose line count is often part of the check. Tests mostly close the store
// and open it again, so that a value must have come from the file. Raw SQLite connections and
// forked children play the other programs, and helper functions build file images as strings that
// a test can corrupt and write back.
class SqliteStoreTest : public ::testing::Test {
 protected:
  // The "data" folder does not exist at first, so opening has to create it. Tests with several
  // cases delete this folder between them, which also clears companions and ".damaged" copies.
  fs::path File() const { return dir.path() / "data" / "prefs.sqlite"; }
  std::unique_ptr<SqlitePreferenceStore> OpenStore() { return SqlitePreferenceStore::Open(File()); }

  TempDir dir;
  LogCapture log;
};

// Builds 999 entries, the first "+1-0-0" and 998 times "+0-0-0". At 6 bytes each that is 5994
// bytes, more than one 4096-byte database page, so the value also exercises rows that spill over.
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
  // The default differs from the stored value, so an answer of 0 shows that the stored zero was
  // found and not taken for a missing key.
  EXPECT_EQ(store->GetInt("Music", 7), 0);
  EXPECT_EQ(store->GetString("ShowTime12", "none"), "");
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME", 1.0f), 0.0f);
  EXPECT_FALSE(store->HasKey("Sound"));
  // Asking for absent keys is normal and must leave no line in the log.
  EXPECT_TRUE(log.lines.empty());
}

using Value = std::variant<int, float, std::string>;

// Writes one key per value in a first store, closes it by leaving the scope, and compares in a
// second one. The variant's type picks the setter and getter, so one table serves all three types.
TEST_F(SqliteStoreTest, EveryTypeReadsBackExactlyAfterReopening) {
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
    auto store = OpenStore();
    for (const auto& [key, v] : values) {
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
      // The defaults used here are not among the stored values, so a getter that fell back would
      // be caught.
      EXPECT_EQ(store->GetInt(key, 12345), *i);
    }
    if (auto* f = std::get_if<float>(&v)) {
      const float got = store->GetFloat(key, 12345.0f);
      // Plain == would accept 0.0f for the stored -0.0f, because the two compare equal. Comparing
      // the bytes keeps the sign in the check.
      EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << got << " != " << *f;  // bit for bit
    }
    if (auto* s = std::get_if<std::string>(&v)) {
      EXPECT_EQ(store->GetString(key, "default"), *s);
    }
  }
  // One row for each key: no setter may add a second row or drop an earlier one.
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
    // Opened inside the loop and closed at the end of each pass, so the second pass also shows
    // that reading under the wrong type changed nothing in the file.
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
  // Writing replaces the type along with the value: the old integer 5 must not answer GetInt any
  // more.
  store->SetString("LevelMax", "seven");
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
    // Each key gets its own number, from 100 up, so two keys that were mixed up would show as a
    // wrong value and not only as a wrong count.
    for (std::size_t i = 0; i < hostile.size(); ++i) store->SetInt(hostile[i], static_cast<int>(i) + 100);
  }
  auto store = OpenStore();
  const auto entries = store->List();
  // Nine odd keys plus USER_DATA and RATE_DATA make eleven rows.
  ASSERT_EQ(entries.size(), hostile.size() + 2) << "every row is still there";
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    EXPECT_TRUE(store->HasKey(hostile[i]));
    EXPECT_EQ(store->GetInt(hostile[i], -1), static_cast<int>(i) + 100);
  }
  EXPECT_EQ(store->GetString("USER_DATA"), FreshProgressRecord());
  // Lookups that would match everything if the key were pasted into the query, or used as a pattern.
  EXPECT_FALSE(store->HasKey("x' OR '1'='1"));
  // As a LIKE pattern, "USER%" would match USER_DATA and "RATE_DAT_" would match RATE_DATA.
  // Neither exists as an exact key.
  EXPECT_FALSE(store->HasKey("USER%"));
  EXPECT_FALSE(store->HasKey("RATE_DAT_"));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
}

TEST_F(SqliteStoreTest, WriteSurvivesTheProcessBeingKilled) {
  // The child writes to ready[1] and the parent reads from ready[0]: one byte tells the parent
  // that the last set has returned.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string record = FreshProgressRecord();
  // The fork comes before any store is opened, because a SQLite connection must not be carried
  // from one process into another.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(ready[0]);
    auto store = OpenStore();
    store->SetInt("LevelMax", 41);
    store->SetInt("LevelMax", 42);
    store->SetString("USER_DATA", record);
    store->SetFloat("MUSIC_VOLUME", 0.25f);
    // Report that the last set returned, then wait to be killed with the store still open.
    const char byte = 1;
    // _exit leaves the child at once, without running the test framework's or the store's cleanup
    // in a copied process.
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent must give up its own copy of the write end. Otherwise a child that died early would
  // leave the read below waiting forever instead of returning 0 at end of file.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer died before reporting";
  close(ready[0]);
  // SIGKILL cannot be caught, so the store's destructor does not run. What the next opening finds
  // is what the setters themselves had put in the file or its log.
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure the child was still running with its store open when the kill came, and had not
  // ended by itself.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("LevelMax"), 42);
  EXPECT_EQ(store->GetString("USER_DATA"), record);
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME"), 0.25f);
}

TEST_F(SqliteStoreTest, NanIsNotStored) {
  auto store = OpenStore();
  store->SetFloat("MUSIC_VOLUME", 0.5f);
  // SQLite turns a NaN bound to a statement into NULL. The store has to refuse it beforehand, keep
  // the earlier 0.5 and name the key in the log.
  store->SetFloat("MUSIC_VOLUME", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store->GetFloat("MUSIC_VOLUME", 1.0f), 0.5f);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("MUSIC_VOLUME"), std::string::npos);
}

// A real store with a few keys, closed, as the game leaves it.
std::string RealStoreBytes(const fs::path& scratch) {
  {
    auto store = SqlitePreferenceStore::Open(scratch);
    // 200 values of 100 bytes come to 20000 bytes before keys and overhead, which spreads the rows
    // over several pages.
    for (int i = 0; i < 200; ++i) store->SetString("Key" + std::to_string(i), std::string(100, 'x'));
  }
  // Read after the store has closed, when the log has been folded in and this one file holds
  // everything.
  return ReadFile(scratch);
}

// Makes a valid SQLite file with tables the store did not create and returns its bytes. The
// scratch path must not hold a database yet, or the SQL would run on top of it.
std::string ForeignDatabase(const fs::path& scratch, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadFile(scratch);
}

TEST_F(SqliteStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  // The length is given because the 16-byte file header ends in a zero byte, at which a plain
  // string constructor would stop.
  std::string header("SQLite format 3\0", 16);
  const std::string real = RealStoreBytes(dir.path() / "scratch1");
  const std::string foreign = ForeignDatabase(
      dir.path() / "scratch2", "CREATE TABLE prefs (name, colour, size); INSERT INTO prefs VALUES ('a','b',1);");
  const std::string otherTables = ForeignDatabase(
      dir.path() / "scratch3", "CREATE TABLE photos (id, path); INSERT INTO photos VALUES (1, 'a.png');");
  // The torn case keeps the first 4096-byte page and zeroes the rest, so at least two full pages
  // are needed for it to lose anything.
  ASSERT_GT(real.size(), 8192u);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"text file", std::string(5000, 'z')},
      {"header then garbage", header + std::string(4080, '\x5a')},
      {"store with pages torn out", real.substr(0, 4096) + std::string(real.size() - 4096, '\0')},
      {"someone else's table named prefs", foreign},
      {"someone else's database", otherTables},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Clears the ".damaged" file of the case before. If it stayed, the next one would be set aside
    // under a numbered name and the check below would look at the wrong file.
    fs::remove_all(File().parent_path());
    WriteFile(File(), bytes);
    log.lines.clear();

    auto store = OpenStore();
    ASSERT_TRUE(store->IsPersistent());
    fs::path damaged = File();
    damaged += ".damaged";
    ASSERT_TRUE(fs::exists(damaged));
    // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
    EXPECT_TRUE(ReadFile(damaged) == bytes) << "the player's file is kept as it was";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(damaged.string()), std::string::npos) << log.lines[0];

    // "a" is a row of the foreign table named prefs. It must not be carried over as if it were a
    // preference.
    EXPECT_FALSE(store->HasKey("a"));
    store->SetInt("Accepted", 1);
    // Closes the fresh store first, so the value read next comes from a new opening of the file.
    store.reset();
    EXPECT_EQ(OpenStore()->GetInt("Accepted"), 1) << "the fresh store is a real file";
    EXPECT_EQ(log.lines.size(), 1u) << "reopening the fresh store is quiet";
  }
}

// With ".damaged" taken, the newer file must go to ".damaged.1", and both copies keep their
// content.
TEST_F(SqliteStoreTest, EarlierDamagedCopyIsNotOverwritten) {
  fs::path damaged = File();
  damaged += ".damaged";
  WriteFile(damaged, "older damaged copy");
  WriteFile(File(), "newer damaged copy, not a database either......................");
  auto store = OpenStore();
  EXPECT_EQ(ReadFile(damaged), "older damaged copy");
  fs::path second = File();
  second += ".damaged.1";
  EXPECT_EQ(ReadFile(second), "newer damaged copy, not a database either......................");
}

TEST_F(SqliteStoreTest, EmptyOrCutShortFileIsSaidInTheLog) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
    // An empty file loses nothing by being used in place, so it is not set aside, while even one
    // leftover byte counts as content to keep.
    bool movedAside;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "was an empty file", false},
      // SQLite alone would take one byte for an empty database and write over it.
      {"one byte left", "S", "only 1 bytes long", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File().parent_path());
    WriteFile(File(), c.bytes);
    log.lines.clear();
    auto store = OpenStore();
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("Accepted", 1);
    EXPECT_EQ(store->GetInt("Accepted"), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.said), std::string::npos) << log.lines[0];
    // += appends to the file name itself, giving prefs.sqlite.damaged, where / would start a new
    // folder level. It works on a temporary, whose value is copied into the variable.
    const fs::path damaged = fs::path(File()) += ".damaged";
    EXPECT_EQ(fs::exists(damaged), c.movedAside);
    if (c.movedAside) {
      EXPECT_EQ(ReadFile(damaged), c.bytes);
    }
  }
}

// A closed store of `keys` keys of 100 bytes and a progress record, as the game leaves it, with
// eight free pages: a long value was written and dropped again.
std::string StoreWithFreePages(const fs::path& scratch, int keys) {
  {
    auto store = SqlitePreferenceStore::Open(scratch);
    // Counting from 1000 makes all keys equally long, so sorting by text gives the order of
    // insertion: Key1000, Key1001 and so on.
    for (int i = 0; i < keys; ++i) store->SetString("Key" + std::to_string(1000 + i), std::string(100, 'x'));
    store->SetString("USER_DATA", FreshProgressRecord());
    store->SetInt("RATE_DATA", 0);
    store->SetFloat("MUSIC_VOLUME", 0.5f);
    store->SetString("Old", std::string(30000, 'y'));
  }
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  // Deleting the long value does not shrink the file: SQLite puts its pages on the free list,
  // where the damage test can find them.
  sqlite3_exec(db, "DELETE FROM prefs WHERE key = 'Old'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadFile(scratch);
}

// Reads a number as SQLite stores it in its file header, highest byte first: 00 00 01 02 gives
// 258. The cast to unsigned char comes first because a plain char may be signed, and a byte of 80
// or more would then spread ones over the upper bits.
std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Returns a copy with one page wiped. Pages are numbered from 1, so page 3 covers the 4096 bytes
// from offset 8192. The page must lie wholly inside the string.
std::string ZeroPage(std::string bytes, std::uint32_t page) {
  const std::size_t size = 4096;
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * size), size, '\0');
  return bytes;
}

// Takes the image by value, so the caller's undamaged bytes can serve the next case.
std::string WithByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Each case corrupts the same good image in another way and says how many keys must survive.
// Beyond the count, the test checks that the surviving values are whole, that the log tells the
// same number and that the result is a lasting store.
TEST_F(SqliteStoreTest, DamagedStoreKeepsEveryRowThatCanStillBeRead) {
  const std::string real = StoreWithFreePages(dir.path() / "scratch", 200);
  // Offset 32 of a SQLite header holds the number of the first free-list page, and offset 36 the
  // count of free pages. The assertion below keeps the free-page case from wiping a page in use.
  const std::uint32_t freeTrunk = BigEndian32(real, 32);
  ASSERT_GT(BigEndian32(real, 36), 1u) << "the fixture has free pages";
  const std::uint32_t pages = static_cast<std::uint32_t>(real.size() / 4096);
  // The 200 numbered keys plus USER_DATA, RATE_DATA and MUSIC_VOLUME. The deleted "Old" is not
  // counted.
  const int all = 200 + 3;

  struct Case {
    const char* name;
    std::string bytes;
    // Both bounds matter: an upper bound of all - 1 proves that the damage really cost rows, so
    // the case cannot pass on an intact file.
    int atLeast, atMost;  // keys kept
  };
  const std::vector<Case> cases = {
      // Harmless: the check fails, every key is still there.
      {"zeroed free page", ZeroPage(real, freeTrunk), all, all},
      // A page of rows in the middle of the table is gone; the rows on either side stay.
      {"zeroed page of rows", ZeroPage(real, pages / 3), 20, all - 1},
      {"cut in half", real.substr(0, real.size() / 2), 1, all - 1},
      // One header byte, the file format's write version: SQLite then only reads the file,
      // though the player may write it.
      {"write version of a later file format", WithByte(real, 18, 3), all, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File().parent_path());
    WriteFile(File(), c.bytes);
    log.lines.clear();

    auto store = OpenStore();
    ASSERT_TRUE(store->IsPersistent());
    const auto entries = store->List();
    EXPECT_GE(static_cast<int>(entries.size()), c.atLeast);
    EXPECT_LE(static_cast<int>(entries.size()), c.atMost);
    for (const auto& e : entries) {
      if (e.key.rfind("Key", 0) == 0) {
        // A saved row must carry its full value. A shortened or garbled one would be worse than a
        // missing key.
        EXPECT_EQ(e.value, std::string(100, 'x')) << e.key;
      }
    }
    if (c.atLeast == all) {
      EXPECT_EQ(store->GetString("USER_DATA"), FreshProgressRecord());
      EXPECT_EQ(store->GetInt("RATE_DATA", -1), 0) << "types are kept";
      EXPECT_EQ(store->GetFloat("MUSIC_VOLUME"), 0.5f);
    }
    const fs::path damaged = fs::path(File()) += ".damaged";
    EXPECT_TRUE(ReadFile(damaged) == c.bytes) << "the damaged file is kept as it was";
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0];
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
    // The number in the message has to match what the store now lists, for example "kept 203 keys"
    // when nothing was lost.
    EXPECT_NE(line.find("kept " + std::to_string(entries.size()) + " keys"), std::string::npos) << line;
    EXPECT_NE(line.find(damaged.string()), std::string::npos) << line;

    store->SetInt("Accepted", 1);
    store.reset();
    auto again = OpenStore();
    EXPECT_EQ(again->GetInt("Accepted"), 1);
    // One more than was saved, for the "Accepted" key written just above.
    EXPECT_EQ(again->List().size(), entries.size() + 1) << "the fresh store is a real file";
    EXPECT_EQ(log.lines.size(), 1u) << "reopening the fresh store is quiet";
  }
}

TEST_F(SqliteStoreTest, SalvageCutOffBeforeItsCopyWasInPlaceIsFinishedNextStart) {
  // The damaged file went aside, the copy beside it had every row, then the game was killed.
  const fs::path scratch = dir.path() / "copy.sqlite";
  {
    auto copy = SqlitePreferenceStore::Open(scratch);
    copy->SetString("USER_DATA", "+1-3-900+1-0-0");
  }
  fs::create_directories(File().parent_path());
  // Leaves a finished copy under ".salvage" and nothing at the store's own path. The copy was
  // closed first, so the single file moved here is complete.
  fs::rename(scratch, fs::path(File()) += ".salvage");
  auto store = OpenStore();
  EXPECT_EQ(store->GetString("USER_DATA"), "+1-3-900+1-0-0");
  // The copy must be gone once it has been taken over, or a later start could find it again.
  EXPECT_FALSE(fs::exists(fs::path(File()) += ".salvage"));
}

TEST_F(SqliteStoreTest, ValuesMoveBetweenKeysWithTheirOwnType) {
  {
    auto store = OpenStore();
    store->SetInt("i", -7);
    store->SetFloat("f", 0.1f);
    store->SetString("s", "+1-2-3");
  }
  {
    // Bytes the game never writes, left by someone editing the file.
    sqlite3* db = nullptr;
    sqlite3_open(File().c_str(), &db);
    // A blob with a zero byte inside: a copy that treated it as a C string would lose the end, and
    // one that stored it as text would lose the type.
    sqlite3_exec(db, "INSERT INTO prefs VALUES ('b', x'2B312D332D3930002B')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  auto store = OpenStore();
  for (const char* key : {"i", "f", "s", "b"}) {
    SCOPED_TRACE(key);
    const auto e = store->Find(key);
    ASSERT_TRUE(e.has_value());
    // Find returns the type together with the value, so Put needs no knowledge of which kind it is
    // copying.
    store->Put(std::string(key) + "2", *e);
  }
  // Closed explicitly before the next line. Assigning alone would open the second store while the
  // first was still open.
  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->GetInt("i2"), -7);
  EXPECT_EQ(store->GetFloat("f2"), 0.1f);
  EXPECT_EQ(store->GetString("s2"), "+1-2-3");
  const auto b = store->Find("b2");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->type, engine::PreferenceStore::Type::Bytes);
  // The length 9 is needed because of the zero byte: without it the string would end after the 7
  // characters "+1-3-90".
  EXPECT_EQ(b->value, std::string("+1-3-90\0+", 9));
  EXPECT_FALSE(store->Find("absent").has_value());
}

TEST_F(SqliteStoreTest, WriteThatFindsTheFileLockedIsHeldAndWrittenWhenItLetsGo) {
  auto store = OpenStore();
  store->SetInt("LevelMax", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // Looks into the file through a connection of its own, past anything the store holds in memory.
  // It answers -1 when there is no such row; in write-ahead mode a reader is not kept out by the
  // writer's lock.
  const auto inFile = [&](const char* key) {
    sqlite3* reader = nullptr;
    sqlite3_open(File().c_str(), &reader);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(reader);
    return v;
  };
  // Another program takes the write lock and keeps it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("LevelMax", 2);
  store->SetInt("LevelMax", 3);
  store->SetInt("Sound", 1);
  // Held writes are counted by key: the 3 for LevelMax replaced the 2, and Sound is the second.
  EXPECT_EQ(store->HeldCount(), 2u);
  EXPECT_EQ(store->GetInt("LevelMax"), 3) << "the game reads what it wrote";
  EXPECT_TRUE(store->HasKey("Sound"));
  EXPECT_EQ(inFile("LevelMax"), 1);
  ASSERT_EQ(log.lines.size(), 1u) << "said once, not once per write";
  EXPECT_NE(log.lines[0].find("locked by another program"), std::string::npos) << log.lines[0];
  // With the lock still taken, the attempt must fail and report it, keeping the values for later.
  EXPECT_FALSE(store->WriteHeld());

  // The other connection changed nothing; ending its transaction just releases the write lock.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(store->WriteHeld());
  EXPECT_EQ(store->HeldCount(), 0u);
  EXPECT_EQ(inFile("LevelMax"), 3);
  EXPECT_EQ(inFile("Sound"), 1);

  // Still locked at exit: the store waits a little there, then says what it could not write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("Music", 1);
  log.lines.clear();
  // The destructor makes the last attempt while the lock is still held. The log was cleared
  // before, so the one line expected is the one naming the lost key.
  store.reset();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("\"Music\""), std::string::npos) << log.lines[0];
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Music never reached the file, which is exactly what the log line said.
  EXPECT_EQ(inFile("Music"), -1);
}

TEST_F(SqliteStoreTest, ARemovedKeyIsGoneAtOnceAndFromTheFileEvenWhenItWasLocked) {
  {
    auto store = OpenStore();
    for (const char* key : {"Counta", "ShowTimea", "Countb", "ShowTimeb"}) store->SetString(key, "x");
    store->Remove("Counta");
    // Removing a key that is not there must neither fail nor disturb the others.
    store->Remove("NoSuchKey");
    EXPECT_FALSE(store->HasKey("Counta"));
    // Another program holds the write lock: the removal is held like a write, and reads see it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The row is still in the file at this point. HasKey, Find, GetString and List each have to
    // put the held removal above what the file says.
    store->Remove("ShowTimea");
    EXPECT_FALSE(store->HasKey("ShowTimea"));
    EXPECT_FALSE(store->Find("ShowTimea").has_value());
    EXPECT_EQ(store->GetString("ShowTimea", "absent"), "absent");
    std::vector<std::string> keys;
    for (const auto& e : store->List()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Countb", "ShowTimeb"}));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Writes the removal out before the scope closes the store, so the reopening below tests the
    // file and not the exit path.
    EXPECT_TRUE(store->WriteHeld());
  }
  auto store = OpenStore();
  std::vector<std::string> keys;
  for (const auto& e : store->List()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Countb", "ShowTimeb"}));
}

TEST_F(SqliteStoreTest, HeldValuesAreListedOverTheFilesOwn) {
  auto store = OpenStore();
  store->SetInt("b", 1);
  store->SetInt("d", 1);
  sqlite3* other = nullptr;
  sqlite3_open(File().c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  store->SetInt("a", 2);
  store->SetInt("b", 2);
  store->SetInt("e", 2);
  std::string listed;
  for (const auto& e : store->List()) listed += e.key + "=" + e.value + " ";
  // Covers each way of merging: "a" sorts before the file's keys, "b" is in both and the held 2
  // wins over 1, "d" comes from the file alone, and "e" goes at the end.
  EXPECT_EQ(listed, "a=2 b=2 d=1 e=2 ");
  // The lock is released before the store is destroyed at the end of the test, so its last write
  // does not have to wait.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(SqliteStoreTest, UnusableLocationKeepsValuesForThisRunOnly) {
  struct Case {
    const char* name;
    fs::path file;
    // Run just before its own case, so that each obstacle is in place when the store is opened.
    std::function<void()> prepare;
  };
  const fs::path blocker = dir.path() / "blocker";
  const fs::path folder = dir.path() / "folder" / "prefs.sqlite";
  // The first case makes the parent folder impossible to create; the second puts a folder with
  // something in it where the file should be.
  const std::vector<Case> cases = {
      {"data folder is a file", blocker / "prefs.sqlite", [&] { WriteFile(blocker, "in the way"); }},
      {"store path is a folder", folder, [&] { fs::create_directories(folder / "keep"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    log.lines.clear();
    auto store = SqlitePreferenceStore::Open(c.file);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("this run only"), std::string::npos) << log.lines[0];
    store->SetString("TIP_DATA", "FALSE");
    store->SetString("TIP_DATA", "TRUE");
    EXPECT_EQ(store->GetString("TIP_DATA"), "TRUE");
    // One line came from the opening and one from the first write of this key; the second write
    // adds none.
    ASSERT_EQ(log.lines.size(), 2u) << "each lost key is said once, not once per write";
    EXPECT_NE(log.lines[1].find("\"TIP_DATA\" is kept for this run only"), std::string::npos) << log.lines[1];
  }
  EXPECT_EQ(ReadFile(blocker), "in the way");
  EXPECT_TRUE(fs::is_directory(folder / "keep")) << "a folder in the way is not moved or removed";
}

}  // namespace

namespace more {

using small_disk::SmallDisk;

// A record as the game writes it after `won` levels were won with three stars.
std::string RecordAfter(int won) {
  // Gives 999 entries whatever `won` is. With 2 wins it starts "+1-3-5001+1-3-5002+1-0-0", and the
  // rest are "+0-0-0". Each win makes the record 3 bytes longer, so after 400 it has 7194 bytes.
  std::string r;
  for (int level = 1; level <= 999; ++level)
    r += level <= won ? "+1-3-" + std::to_string(5000 + level) : (level == won + 1 ? "+1-0-0" : "+0-0-0");
  return r;
}

// What a fresh connection of its own reads from the file, as the next start would; with
// `pastLocks`, what the file holds whatever locks another program has on it.
std::optional<std::string> TextInFile(const fs::path& file, const char* key, bool pastLocks = false) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  // The immutable option makes SQLite take no locks and ignore a write-ahead log, so it shows the
  // main file alone. It is understood only in a "file:" name opened with the URI flag.
  const std::string name = pastLocks ? "file:" + file.string() + "?immutable=1" : file.string();
  if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    // The text belongs to the statement, so it is copied into `out` before the statement is
    // finalized. A missing row or a locked file gives no value, which lets callers poll with this
    // function.
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  // Called even when opening failed, because SQLite usually hands back a connection in that case
  // too, and it must be released.
  sqlite3_close(db);
  return out;
}

TEST_F(SqliteStoreTest, ANearlyFullDiskTakesEveryWinAndAFullOneGetsItOnceThereIsRoom) {
  fs::create_directories(File().parent_path());
  // canonical needs a path that exists, hence the folder is created first. The same resolved path
  // is later expected in the log message.
  const fs::path folder = fs::canonical(File().parent_path());
  // Far less than the write-ahead log grows to when left to itself.
  SmallDisk disk(folder, 600 * 1024);
  {
    auto store = SqlitePreferenceStore::Open(folder / "prefs.sqlite");
    ASSERT_TRUE(store->IsPersistent());
    // What a session of wins writes, level after level.
    for (int won = 1; won <= 400; ++won) {
      // Over 400 wins these records alone add up to about 2.6 million bytes, several times the
      // 614400 the disk offers, so the space used by the log has to be reused along the way.
      store->SetString("USER_DATA", RecordAfter(won));
      store->SetInt("LEVEL_RATING", won);
      store->SetInt("LevelMax", won + 1);
      // Checked after each win, so a write that was merely held, and made good later, still fails
      // the test.
      ASSERT_EQ(store->HeldCount(), 0u) << "win " << won << " did not reach the file: " << log.lines.back();
    }
  }
  EXPECT_EQ(TextInFile(folder / "prefs.sqlite", "USER_DATA"), RecordAfter(400));
  // The message is built only if the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_EQ(disk.Refused(), 0);

  // The disk filled up while the game was closed: not even one page is left.
  disk.Resize(disk.Used());
  auto store = SqlitePreferenceStore::Open(folder / "prefs.sqlite");
  // Shrinks the disk again to what is in use now, taking away any room the opening left over.
  disk.Resize(disk.Used());
  store->SetString("USER_DATA", RecordAfter(401));
  EXPECT_EQ(store->HeldCount(), 1u);
  EXPECT_GT(disk.Refused(), 0);
  EXPECT_EQ(store->GetString("USER_DATA"), RecordAfter(401)) << "the game reads what it won";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("the disk is full"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("free some space on the disk holding " + folder.string()), std::string::npos)
      << log.lines[0];
  // The advice must fit the cause: a full disk is not to be reported as a matter of permissions.
  EXPECT_EQ(log.lines[0].find("permission"), std::string::npos) << log.lines[0];

  // Room again: the held win goes to the file without the game asking.
  disk.Resize(10 * 1024 * 1024);
  // Waits up to 200 times 25 ms, about 5 seconds, and makes no write of its own, so the store has
  // to retry by itself.
  for (int i = 0; i < 200 && store->HeldCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(store->HeldCount(), 0u);
  EXPECT_EQ(TextInFile(folder / "prefs.sqlite", "USER_DATA"), RecordAfter(401));
}

TEST_F(SqliteStoreTest, NoRegularFileAtTheStoresPathIsSetAsideUnopened) {
  struct Case {
    const char* name;
    std::string part;  // "" for the store itself, else the companion's suffix
  };
  for (const Case& c : std::vector<Case>{{"a pipe as the store", ""},
                                         {"a pipe as its write-ahead log", "-wal"},
                                         {"a pipe as its journal", "-journal"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File().parent_path());
    // A companion only matters beside a store, so a real one is made first. The temporary closes
    // at the end of the statement.
    if (!c.part.empty()) OpenStore()->SetInt("LevelMax", 7);
    fs::create_directories(File().parent_path());
    const fs::path pipe = fs::path(File()) += c.part;
    // mkfifo fails if the path exists, so whatever the earlier store left there has to go first.
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    log.lines.clear();

    // Run where a hang would show as a killed child rather than a stuck suite.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // Opening a pipe can wait forever for its other end. After 20 seconds the alarm signal ends
      // the child, and the parent sees that it did not exit normally.
      alarm(20);
      auto store = OpenStore();
      store->SetInt("Accepted", 1);
      // The child's checks travel back as its exit status, since a failed expectation recorded in
      // the child would be unknown to the parent.
      _exit(store->IsPersistent() && store->GetInt("Accepted") == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the store hung on the pipe (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("Accepted"), 1) << "the fresh store is a real file";
    // The companion's suffix goes after ".damaged", as in prefs.sqlite.damaged-wal, so the
    // set-aside files still belong together by name.
    const fs::path aside = fs::path(File()) += ".damaged" + c.part;
    EXPECT_TRUE(fs::is_fifo(aside)) << "the pipe is kept aside, as found";
    EXPECT_TRUE(fs::is_regular_file(File()));
    // Nothing reads the pipe later either.
    std::string error;
    // In the companion cases the pipe is at ".damaged-wal" or ".damaged-journal", yet opening
    // plain ".damaged" must be refused as well, so the reader has to look at the companions too.
    EXPECT_EQ(SqlitePreferenceStore::OpenReadOnly(fs::path(File()) += ".damaged", error), nullptr);
    const engine::sqlite::SalvagedStore read = engine::sqlite::SalvageStore(fs::path(File()) += ".damaged");
    EXPECT_FALSE(read.opened);
    EXPECT_NE(read.problem.find("is a pipe"), std::string::npos) << read.problem;
  }
}

TEST_F(SqliteStoreTest, StoreLockedAtTheStartIsReadAndGetsEveryChangeWhenLetGo) {
  {
    auto store = OpenStore();
    store->SetString("USER_DATA", RecordAfter(60));
    store->SetInt("LevelMax", 61);
  }
  // Another program takes the file in the old journal mode and keeps it for a while.
  int toChild[2], fromChild[2];
  // One pipe for each direction: the child reports that it has the lock, and the parent later
  // tells it to let go.
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  // The holder is a separate process because the log line is expected to give its process number.
  // The store above is already closed, so no connection crosses the fork.
  const pid_t holder = fork();
  ASSERT_NE(holder, -1);
  if (holder == 0) {
    sqlite3* db = nullptr;
    char byte = 0;
    // In the old journal mode an exclusive transaction keeps readers out as well, unlike the
    // write-ahead mode, where they could go on. The mode can be changed here because no other
    // connection is open.
    if (sqlite3_open(File().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(2);
    if (write(fromChild[1], "L", 1) != 1 || read(toChild[0], &byte, 1) != 1) _exit(3);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char byte = 0;
  // Waits until the lock is really held; without this the store might open before the other
  // program got there.
  ASSERT_EQ(read(fromChild[0], &byte, 1), 1);

  auto store = OpenStore();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetString("USER_DATA"), RecordAfter(60)) << "play goes on from the stored progress";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("is locked by another program"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("process " + std::to_string(holder)), std::string::npos) << log.lines[0];
  EXPECT_EQ(log.lines[0].find("permission"), std::string::npos) << log.lines[0];
  store->SetString("USER_DATA", RecordAfter(61));
  store->SetInt("LevelMax", 62);
  EXPECT_EQ(store->GetInt("LevelMax"), 62);
  // Reads past the lock, since an ordinary connection would be refused and could not tell an
  // unchanged file from a locked one.
  EXPECT_EQ(TextInFile(File(), "USER_DATA", true), RecordAfter(60)) << "nothing reaches the file while it is held";

  // The other program lets go; the game makes no call, the changes still reach the file.
  ASSERT_EQ(write(toChild[1], "G", 1), 1);
  int status = 0;
  // Once the child has ended, its lock is certainly gone, so the wait that follows measures the
  // store alone.
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Polls for up to about 5 seconds. A read that meets a lock gives no value, which counts as not
  // yet written.
  for (int i = 0; i < 200 && TextInFile(File(), "USER_DATA") != RecordAfter(61); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(TextInFile(File(), "USER_DATA"), RecordAfter(61));
  EXPECT_EQ(store->HeldCount(), 0u);
  store->SetInt("LevelMax", 63);
  // Closing and reopening shows that the store went back to ordinary writing after a start under a
  // lock.
  store.reset();
  EXPECT_EQ(OpenStore()->GetInt("LevelMax"), 63) << "later writes go straight to the file";
}

}  // namespace more
