// Loading the progress record at start-up from a real store: whatever was stored under
// "USER_DATA" is kept under a backup key of its own before a fresh record replaces it.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_text.hpp"

#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/flow/progress_load.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using engine::sqlite::SqlitePreferenceStore;
using game::flow::BackupKey;
using game::flow::BackupNumber;
using game::flow::CreateNewDataUser;
using game::flow::LoadProgress;
using test_support::LogCapture;
using test_support::TempDir;

// Stores a value with SQL of the test's own, as an edited or foreign file would hold it.
void StoreRaw(const fs::path& file, const std::string& valueSql) {
  // The prefs table must exist already, so a test opens the store through SqlitePreferenceStore
  // and writes a key first. valueSql is pasted in as SQL, and the form of the literal decides the
  // stored type: 42 an integer, 2.5 a real, x'..' bytes, '..' a text.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql = "INSERT OR REPLACE INTO prefs VALUES ('USER_DATA', " + valueSql + ")";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Writes the text as an SQL blob literal: "+1" becomes x'2B31'. The unsigned char keeps the
// shifted value usable as an index for bytes of 0x80 and above.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "x'";
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + "'";
}

class ProgressLoadTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir.path() / "prefs.sqlite"; }
  // Opens the file anew on each call. Tests let one store go before they open the next, so a check
  // reads what reached the file and not what an earlier object remembers.
  std::unique_ptr<SqlitePreferenceStore> OpenStore() { return SqlitePreferenceStore::Open(File()); }

  TempDir dir;
  LogCapture log;
};

TEST_F(ProgressLoadTest, AReadableRecordIsLoadedAndNothingIsWritten) {
  // The temporary store is destroyed at the end of this statement, so the file is closed before it
  // is opened again below.
  OpenStore()->SetString("USER_DATA", "+1-3-5000+1-2-100+1-0-0");
  auto store = OpenStore();
  const auto p = LoadProgress(*store);
  // The text has three entries and the loaded map is filled up to all 999 levels. Level 3 is the
  // last open one, and the stars are 3 + 2 + 0 = 5.
  EXPECT_EQ(p.AllMapData.size(), 999u);
  EXPECT_EQ(p.LastLevel, 3);
  EXPECT_EQ(game::flow::TotalStar(p.AllMapData), 5);
  // USER_DATA is still the single key, so no backup was made for a record that reads well.
  EXPECT_EQ(store->List().size(), 1u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Progress: 3 levels unlocked (up to level 3), 5 stars");
}

TEST_F(ProgressLoadTest, WhateverCannotBeReadIsKeptWithItsOwnTypeThenReplaced) {
  const std::string won = "+1-3-5000+1-2-100+1-0-0";
  struct Case {
    const char* name;
    std::string sql;
    PreferenceStore::Type type;
    std::string value;
    const char* said;
  };
  // The bytes hold a readable record of 9 + 8 + 6 = 23 characters and are refused for their type
  // alone. "+1-3+1-2" has two entries, both without a score. An empty text counts as a stored
  // value too, so it is backed up like the others.
  const std::vector<Case> cases = {
      {"integer", "42", PreferenceStore::Type::Int, "42", "the integer 42"},
      {"real", "2.5", PreferenceStore::Type::Float, "2.5", "the number 2.5"},
      {"progress in bytes", Hex(won), PreferenceStore::Type::Bytes, won, "23 bytes"},
      {"no entry with its score", "'+1-3+1-2'", PreferenceStore::Type::String, "+1-3+1-2",
       "a text of 8 characters"},
      {"empty text", "''", PreferenceStore::Type::String, "", "a text of 0 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    // Writing another key creates the file and its table, which StoreRaw needs, without putting
    // anything under USER_DATA.
    OpenStore()->SetInt("RATE_DATA", 0);
    StoreRaw(File(), c.sql);
    log.lines.clear();
    {
      auto store = OpenStore();
      const auto p = LoadProgress(*store);
      EXPECT_EQ(p.LastLevel, 1);
      EXPECT_EQ(game::flow::TotalStar(p.AllMapData), 0);
    }
    auto store = OpenStore();  // what the next start finds
    EXPECT_EQ(store->GetString("USER_DATA"), CreateNewDataUser());
    const auto kept = store->Find("USER_DATA_BACKUP");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->type, c.type);
    EXPECT_EQ(kept->value, c.value);
    ASSERT_EQ(log.lines.size(), 1u);
    // The space after the key matters: it tells USER_DATA_BACKUP from a numbered key such as
    // USER_DATA_BACKUP_2.
    EXPECT_NE(log.lines[0].find(std::string("old value (") + c.said + ") is kept under USER_DATA_BACKUP "),
              std::string::npos)
        << log.lines[0];
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos);
  }
}

// Levels 1 to `won` won with two stars, the next one open, the rest locked, as the game writes it.
std::string Won(int won) {
  std::string r;
  for (int level = 1; level <= 999; ++level) r += level <= won ? "+1-2-3000" : level == won + 1 ? "+1-0-0" : "+0-0-0";
  return r;
}

using record_text::WithEntry;

TEST_F(ProgressLoadTest, OneUnreadableEntryCostsOnlyItsOwnLevel) {
  struct Case {
    const char* name;
    std::string stored;
    int bad;              // the level whose entry cannot be read
    int readable;         // entries read
    std::string rebuilt;  // what the store holds afterwards
    int lastLevel, stars;
  };
  // The first two records have 999 entries, so one bad entry leaves 998. The third has two entries
  // in all, so one is left; level 2 stays open because level 1 was won, and the text is filled up
  // to the full length when it is written back.
  const std::vector<Case> cases = {
      // A locked level stays locked; the record comes back exactly as the game last wrote it.
      {"a locked level far in", WithEntry(Won(60), 800, "+0-0-"), 800, 998, Won(60), 61, 120},
      // A won level loses its stars and stays open; the levels after it are kept.
      {"a won level", WithEntry(Won(60), 30, "+1-2-"), 30, 998, WithEntry(Won(60), 30, "+1-0-0"), 61, 118},
      {"the entry after the last win", "+1-3-5000+1-2", 2, 1, WithEntry(WithEntry(Won(0), 1, "+1-3-5000"), 2, "+1-0-0"),
       2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    OpenStore()->SetString("USER_DATA", c.stored);
    log.lines.clear();
    {
      auto store = OpenStore();
      const auto p = LoadProgress(*store);
      EXPECT_EQ(p.LastLevel, c.lastLevel);
      EXPECT_EQ(game::flow::TotalStar(p.AllMapData), c.stars);
      ASSERT_EQ(p.AllMapData.size(), 999u);
    }
    auto store = OpenStore();
    EXPECT_TRUE(store->GetString("USER_DATA") == c.rebuilt);
    EXPECT_TRUE(store->GetString("USER_DATA_BACKUP") == c.stored) << "the damaged text is kept as found";
    // One line tells of the unreadable entry and the next gives the progress. A record with no
    // readable entry at all gives one line only, as the test above expects.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("could not be read for level " + std::to_string(c.bad) + " (progress entry " +
                                std::to_string(c.bad)),
              std::string::npos)
        << log.lines[0];
    // With one readable entry, as in the third case, the log must say "level" and not "levels".
    EXPECT_NE(log.lines[0].find("kept the " + std::to_string(c.readable) + (c.readable == 1 ? " readable level" : " readable levels") +
                                ", the old value (a text of " + std::to_string(c.stored.size()) +
                                " characters) is kept under USER_DATA_BACKUP"),
              std::string::npos)
        << log.lines[0];
    // The next start reads the mended record and writes nothing.
    log.lines.clear();
    // Loads a second time from the store just mended. A single line and no second backup show that
    // the repair holds and is not repeated.
    LoadProgress(*store);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].find("could not be read"), std::string::npos) << log.lines[0];
    EXPECT_FALSE(store->HasKey("USER_DATA_BACKUP_2"));
  }
}

TEST_F(ProgressLoadTest, EveryReadableEntryAfterAnUnreadableOneIsKept) {
  // 200 won levels; the entry of level 58 lost a byte. The 199 others come back as stored.
  const std::string stored = WithEntry(Won(200), 58, "+1-2-30\x01");
  OpenStore()->SetString("USER_DATA", stored);
  log.lines.clear();
  {
    auto store = OpenStore();
    const auto p = LoadProgress(*store);
    ASSERT_EQ(p.AllMapData.size(), 999u);
    // Level 58 loses its two stars and the other 199 won levels keep theirs: 199 * 2 = 398. The
    // 200 wins still leave level 201 as the last open one.
    EXPECT_EQ(game::flow::TotalStar(p.AllMapData), 199 * 2);
    EXPECT_EQ(p.LastLevel, 201);
    // The map counts from 0, so index 57 is level 58.
    EXPECT_FALSE(p.AllMapData[57].IsLock) << "level 57 was won, so 58 stays open";
    EXPECT_EQ(p.AllMapData[57].Star, 0);
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetString("USER_DATA"), WithEntry(Won(200), 58, "+1-0-0"));
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP"), stored);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("level 58 "), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("kept the 998 readable levels"), std::string::npos) << log.lines[0];
  EXPECT_EQ(log.lines[0].find('\x01'), std::string::npos) << "the log line stays printable";
}

TEST_F(ProgressLoadTest, EveryReplacedRecordGetsABackupKeyOfItsOwn) {
  // Earlier backups, one numbered far up: a new one goes after the highest, never over any.
  {
    auto store = OpenStore();
    store->SetString("USER_DATA_BACKUP", "first");
    // The gap between 1 and 7 shows that a new number goes past the highest and does not fill free
    // places. The key ending in "_x" has no number and must not count.
    store->SetString("USER_DATA_BACKUP_7", "seventh");
    store->SetString("USER_DATA_BACKUP_x", "not one of ours");
  }
  const std::vector<std::string> unreadable = {"+1-3", "+1-2-x", "+"};
  // Each round stands for a start of its own with a record that has no readable entry. After 7 the
  // backups go to 8, 9 and 10. The step to 10 needs the numbers compared as numbers, since "10"
  // sorts before "7" as text.
  for (const std::string& text : unreadable) {
    auto store = OpenStore();
    store->SetString("USER_DATA", text);
    LoadProgress(*store);
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP"), "first");
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP_7"), "seventh");
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP_8"), "+1-3");
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP_9"), "+1-2-x");
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP_10"), "+");
  EXPECT_EQ(store->GetString("USER_DATA_BACKUP_x"), "not one of ours");
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[2].find("kept under USER_DATA_BACKUP_10 "), std::string::npos) << log.lines[2];
}

TEST(BackupKeys, NumbersReadBackAndNothingElseCounts) {
  // BackupKey and BackupNumber must undo each other, because the next free number is worked out
  // from the keys found in the store.
  for (int n : {1, 2, 10, 999}) EXPECT_EQ(BackupNumber(BackupKey(n)), n);
  EXPECT_EQ(BackupKey(1), "USER_DATA_BACKUP");
  EXPECT_EQ(BackupKey(2), "USER_DATA_BACKUP_2");
  // 0 means that the key is not a backup. Number 1 is the key without a suffix, so "_1" is
  // refused, and so is "_02": otherwise two keys would share one number. The long row of nines
  // does not fit in a 32-bit int and must be refused, not wrapped round.
  for (const char* key : {"USER_DATA", "USER_DATA_BACKUPS", "USER_DATA_BACKUP_", "USER_DATA_BACKUP_1",
                          "USER_DATA_BACKUP_02", "USER_DATA_BACKUP_2x", "USER_DATA_BACKUP_-2",
                          "USER_DATA_BACKUP_99999999999", "user_data_backup"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(BackupNumber(key), 0);
  }
}

}  // namespace
