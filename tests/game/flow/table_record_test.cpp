// The table in progress in a real store: stored, read back at the next start, emptied when the
// player leaves it, and set aside in one log line when it cannot be used.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/board/table_text.hpp"
#include "game/flow/table_record.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::sqlite::SqlitePreferenceStore;
using game::flow::TableRecord;
using test_support::LogCapture;
using test_support::TempDir;

/// Level 12's table after a few pairs, with the random stream it was dealt from.
TableRecord Recorded(engine::Random& rng) {
  // Dealing from the caller's rng moves that stream forward, so the caller is left with a
  // generator standing exactly where the record says it stands.
  game::board::Table t = game::board::NewTable(game::board::GenerateRandomMap(), 12, 36, rng);
  game::board::StartPlay(t, {});
  for (int i = 0; i < 3; ++i) {
    // Blocks are checked again before each hint because the pair just selected may have changed
    // the table. A turn without a hint is skipped, so three pairs is the upper bound.
    game::board::CheckBlockPerCard(t);
    if (const auto pair = game::board::HintPair(t)) {
      game::board::SelectCard(t, pair->first);
      game::board::SelectCard(t, pair->second);
    }
  }
  t.seconds = 41;
  t.point = 5917;
  // The draw count is read only now, after dealing and play, so seed and count together mark the
  // stream's current position.
  return TableRecord{999, 12, rng.seed(), rng.draws(), t};
}

// Writes past the store's own setters, so a value of another SQL type can be planted. valueSql is
// pasted in as an SQL expression, so text must arrive already quoted. The prefs table must exist,
// or the insert fails.
void StoreRaw(const fs::path& file, const std::string& valueSql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql = "INSERT OR REPLACE INTO prefs VALUES ('TABLE_DATA', " + valueSql + ")";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Every OpenStore call opens the same file in the test's own temporary directory, so a second call
// stands for the next start of the game.
class TableRecordTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir.path() / "prefs.sqlite"; }
  std::unique_ptr<SqlitePreferenceStore> OpenStore() { return SqlitePreferenceStore::Open(File()); }
  TempDir dir;
  LogCapture log;
};

TEST_F(TableRecordTest, AStoredTableComesBackWithTheRandomStreamWhereItStood) {
  engine::Random rng(2024);
  const TableRecord kept = Recorded(rng);
  // The temporary store is destroyed at the end of the statement, so what is read back below has
  // to come from the file.
  OpenStore()->SetInt("Accepted", 1);
  game::flow::StoreTable(*OpenStore(), kept);

  auto store = OpenStore();
  const auto back = game::flow::LoadTable(*store, 999);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, 12);
  EXPECT_EQ(game::board::TableText(back->table), game::board::TableText(kept.table));
  EXPECT_TRUE(log.lines.empty());

  // The next deal draws what the first run would have drawn.
  engine::Random again;
  // Seed and draw count are enough to put a fresh generator where rng stands, as rng has not been
  // used since the record was made.
  again.Restore(back->seed, back->draws);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(again.Range(1000), rng.Range(1000)) << "draw " << i;
}

TEST_F(TableRecordTest, ARecordThatCannotBeUsedIsSetAsideOnceAndPlayStartsWithout) {
  engine::Random rng(5);
  const TableRecord record = Recorded(rng);
  const std::string good = game::flow::TableRecordText(record);
  const std::string randomLine = "random 5 " + std::to_string(record.draws);
  // Edits a copy of the good text at the first match. The searched text must occur in it,
  // otherwise replace throws std::out_of_range.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    return t.replace(t.find(from), from.size(), to);
  };
  // Makes an SQL text literal by doubling inner quotes: it's becomes 'it''s'.
  const auto quoted = [](const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  struct Case {
    const char* what;
    std::string sql;
    const char* says;
  };
  // The last two values stay unquoted, so SQLite stores an integer and a blob instead of text.
  const std::vector<Case> cases = {
      {"another version", quoted(with("version 1", "version 2")), "version 2, not 1"},
      {"another level count", quoted(with("levels 999", "levels 1000")), "1000 levels, not 999"},
      {"a level beyond the last", quoted(with("level 12", "level 1000")), "no level from 1 to 999"},
      {"a random state of no run", quoted(with(randomLine, "random 5 100000001")), "random state"},
      {"a table cut short", quoted(good.substr(0, good.size() / 2)), "the table:"},
      {"an integer", "7", "no text"},
      {"bytes", "x'00ff'", "no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file for each case keeps the previous case's backup out of the checks.
    fs::remove(File());
    // Opening the store and writing one value first gives StoreRaw a prefs table to insert into.
    OpenStore()->SetInt("Accepted", 1);
    StoreRaw(File(), c.sql);
    log.lines.clear();
    {
      auto store = OpenStore();
      const auto found = store->Find("TABLE_DATA");
      ASSERT_TRUE(found);
      EXPECT_FALSE(game::flow::LoadTable(*store, 999));
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
      EXPECT_NE(log.lines[0].find("set aside under TABLE_DATA_BACKUP"), std::string::npos) << log.lines[0];
      // What was found is kept as it was found; the record is emptied.
      const auto kept = store->Find("TABLE_DATA_BACKUP");
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->type, found->type);
      EXPECT_EQ(kept->value, found->value);
      // The fallback "absent" tells a key holding empty text from a key that is gone.
      EXPECT_EQ(store->GetString("TABLE_DATA", "absent"), "");
    }
    // The next start finds nothing to say.
    log.lines.clear();
    auto store = OpenStore();
    EXPECT_FALSE(game::flow::LoadTable(*store, 999));
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST_F(TableRecordTest, LeavingATableEmptiesTheRecordAndWritesNothingWhenNoneIsStored) {
  auto store = OpenStore();
  game::flow::ForgetTable(*store);
  EXPECT_FALSE(store->HasKey("TABLE_DATA")) << "a start with no table wrote one";
  engine::Random rng(9);
  game::flow::StoreTable(*store, Recorded(rng));
  // Once a table is stored, the key stays with empty text, which the next load takes as no table
  // and does not log.
  game::flow::ForgetTable(*store);
  EXPECT_EQ(store->GetString("TABLE_DATA", "absent"), "");
  EXPECT_FALSE(game::flow::LoadTable(*store, 999));
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
