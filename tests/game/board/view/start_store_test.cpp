// What a start leaves in the store: progress and the rate keys that are already there are read,
// never rewritten; only what is missing is written.
#include <gtest/gtest.h>

#include "game/flow/progress_record.hpp"
#include "play_support.hpp"

namespace play_test {
namespace {

std::string Entries(int count, const std::string& last) {
  std::string record = "+1-3-4800";
  for (int level = 2; level < count; ++level) record += "+1-2-3100";
  return record + last;
}

TEST(StartStore, StoredProgressIsReadAndNotRewritten) {
  struct Case {
    const char* name;
    std::string stored;
    std::size_t levels;   // records in play after the start
    bool nextUnlocked;    // the first level beyond the stored ones
    int lastLevel;
  };
  for (const Case& c : std::vector<Case>{
           {"500 levels, the last won", Entries(500, "+1-1-2100"), 999, true, 500},
           {"500 levels, the last open but not won", Entries(500, "+1-0-0"), 999, false, 500},
           {"1000 levels", Entries(1000, "+0-0-0"), 1000, false, 999},
       }) {
    SCOPED_TRACE(c.name);
    CountingStore store;
    store.inner.SetString("USER_DATA", c.stored);
    Game g(std::nullopt, 7, &store);
    EXPECT_EQ(store.writes["USER_DATA"], 0) << "the start rewrote the stored progress";
    EXPECT_EQ(store.inner.GetString("USER_DATA"), c.stored);
    const auto& all = g.manager().AllMapData;
    ASSERT_EQ(all.size(), c.levels);
    if (c.levels == 999) {
      EXPECT_EQ(all[500].IsLock, !c.nextUnlocked);
      EXPECT_TRUE(all[501].IsLock);
      EXPECT_TRUE(all[998].IsLock);
    }
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].Level, static_cast<int>(i) + 1);
    EXPECT_EQ(g.manager().LastLevel, c.lastLevel);
  }
}

TEST(StartStore, OnlyAFirstStartWritesTheProgressAndTheRateKeys) {
  CountingStore first;
  Game fresh(std::nullopt, 7, &first);
  EXPECT_EQ(first.writes["USER_DATA"], 1);
  EXPECT_EQ(first.inner.GetString("USER_DATA"), game::flow::CreateNewDataUser());
  EXPECT_EQ(first.inner.GetInt("RATE_DATA", -1), 0);
  EXPECT_TRUE(first.inner.HasKey("LEVEL_RATING"));

  // The player chose "don't ask again" after a few levels: a start must not undo that.
  CountingStore later;
  later.inner.SetString("USER_DATA", Entries(30, "+1-0-0"));
  later.inner.SetInt("RATE_DATA", 1);
  later.inner.SetInt("LEVEL_RATING", 5);
  Game again(std::nullopt, 7, &later);
  EXPECT_EQ(later.writes["RATE_DATA"], 0);
  EXPECT_EQ(later.writes["LEVEL_RATING"], 0);
  EXPECT_EQ(later.inner.GetInt("RATE_DATA", -1), 1);
  EXPECT_EQ(later.inner.GetInt("LEVEL_RATING", -1), 5);
  EXPECT_EQ(later.writes["USER_DATA"], 0);
}

}  // namespace
}  // namespace play_test
