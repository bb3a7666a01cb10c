#include "game/flow/progress_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace game::flow {
namespace {

// A record of `levels` entries; the last one unlocked with the given score, the others before it
// unlocked with one star.
std::string StoredRecord(int levels, int lastScore) {
  std::string s;
  for (int level = 1; level < levels; ++level) s += "+1-1-1600";
  s += "+1-1-" + std::to_string(lastScore);
  return s;
}

TEST(FreshRecord, LevelOneOpenEverythingElseLocked) {
  const std::string fresh = CreateNewDataUser();
  EXPECT_EQ(fresh.size(), 5994u);
  EXPECT_EQ(fresh.substr(0, 18), "+1-0-0+0-0-0+0-0-0");
  const auto loaded = LoadUserData(fresh);
  EXPECT_FALSE(loaded.replaced);
  const auto& maps = loaded.progress.AllMapData;
  ASSERT_EQ(maps.size(), 999u);
  EXPECT_FALSE(maps[0].IsLock);
  for (std::size_t i = 1; i < maps.size(); ++i) EXPECT_TRUE(maps[i].IsLock) << i;
  for (std::size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(maps[i].Level, static_cast<int>(i) + 1);
  EXPECT_EQ(loaded.progress.LastLevel, 1);
  EXPECT_EQ(TotalStar(maps), 0);
  EXPECT_EQ(BuildUserData(maps), fresh);
}

TEST(ShortRecord, CompletedFromTheLastStoredLevel) {
  struct Case {
    int lastScore;
    bool level501Unlocked;
  };
  for (const Case& c : {Case{2100, true}, Case{0, false}}) {
    SCOPED_TRACE(c.lastScore);
    const auto parsed = ParseUserData(StoredRecord(500, c.lastScore));
    ASSERT_TRUE(parsed.ok()) << parsed.error.reason;
    const auto& maps = parsed.progress->AllMapData;
    ASSERT_EQ(maps.size(), 999u);
    EXPECT_EQ(maps[499].Score, c.lastScore);
    EXPECT_EQ(maps[500].Level, 501);
    EXPECT_EQ(maps[500].IsLock, !c.level501Unlocked);
    EXPECT_EQ(maps[500].Star, 0);
    for (std::size_t i = 501; i < maps.size(); ++i) ASSERT_TRUE(maps[i].IsLock) << i;
    EXPECT_EQ(parsed.progress->LastLevel, 500);  // the last stored unlocked level, never an added one
  }
}

TEST(LongRecord, AllEntriesAreKeptAndWrittenBack) {
  const std::string stored = StoredRecord(1000, 900);
  const auto parsed = ParseUserData(stored);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.progress->AllMapData.size(), 1000u);
  EXPECT_EQ(parsed.progress->AllMapData.back().Level, 1000);
  EXPECT_EQ(BuildUserData(parsed.progress->AllMapData), stored);
}

TEST(Record, ExtraFieldsAreIgnoredAndDroppedOnSave) {
  const auto parsed = ParseUserData("+1-2-300-7+1-0-0");
  ASSERT_TRUE(parsed.ok());
  const auto& maps = parsed.progress->AllMapData;
  EXPECT_EQ(maps[0], MapData(1, 1, 2, 300));
  EXPECT_EQ(BuildUserData(maps).substr(0, 14), "+1-2-300+1-0-0");
}

TEST(Record, TextBeforeTheFirstPlusIsNotALevel) {
  const auto parsed = ParseUserData("junk+1-3-4700+1-0-0");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.progress->AllMapData[0], MapData(1, 1, 3, 4700));
}

TEST(Record, LockDigitOtherThanZeroUnlocks) {
  EXPECT_FALSE(MapData(4, 1, 0, 0).IsLock);
  EXPECT_FALSE(MapData(4, 7, 0, 0).IsLock);
  EXPECT_TRUE(MapData(4, 0, 0, 0).IsLock);
}

TEST(UnreadableRecord, ReplacedByAFreshOneWithAReason) {
  const std::string twoFields = "+1-3-5000+1-2+0-0-0";
  const std::vector<std::string> bad = {
      twoFields,
      "+1-2-300+",             // an empty entry
      "+1-2-x",                // not a number
      "+1-2-2147483648",       // does not fit 32 bits
      "+1--5-0",               // an empty field
      "",                      // no level at all
      "no record here",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    const auto parsed = ParseUserData(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.error.reason.empty());
    const auto loaded = LoadUserData(text);
    EXPECT_TRUE(loaded.replaced);
    EXPECT_EQ(loaded.reason, parsed.error.reason);
    EXPECT_EQ(loaded.freshText, CreateNewDataUser());
    ASSERT_EQ(loaded.progress.AllMapData.size(), 999u);
    EXPECT_EQ(TotalStar(loaded.progress.AllMapData), 0);
    EXPECT_EQ(loaded.progress.LastLevel, 1);
  }
  EXPECT_NE(ParseUserData(twoFields).error.reason.find("entry 2"), std::string::npos);
  EXPECT_TRUE(ParseUserData("+1-0-2147483647").ok());
}

TEST(UnreadableRecord, ItsReadableStartIsWhatTheEntriesBeforeTheFirstBadOneSay) {
  struct Case {
    const char* name;
    std::string text;
    int kept;  // 0: nothing to keep
    int lastLevel;
    bool nextOpen;  // the first level after the kept ones
  };
  const std::vector<Case> cases = {
      {"bad entry after a won level", "+1-3-5000+1-2-x+1-1-1700", 1, 1, true},
      {"bad entry after an open level never won", "+1-3-5000+1-0-0+0-", 2, 2, false},
      {"empty entry", "+1-2-300+1-1-20++1-1-20", 2, 2, true},
      {"too large a score", "+1-2-300+0-0-2147483648", 1, 1, true},
      {"first entry bad", "+1-2-x+1-2-3", 0, 0, false},
      {"no entry", "no record here", 0, 0, false},
      {"whole record readable", "+1-2-300+1-0-0", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto part = ReadablePart(c.text);
    if (c.kept == 0) {
      EXPECT_FALSE(part.has_value());
      continue;
    }
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->keptLevels, c.kept);
    EXPECT_NE(part->reason.find("entry " + std::to_string(c.kept + 1)), std::string::npos) << part->reason;
    EXPECT_EQ(part->reason, ParseUserData(c.text).error.reason);
    const auto& maps = part->progress.AllMapData;
    ASSERT_EQ(maps.size(), 999u);
    EXPECT_EQ(part->progress.LastLevel, c.lastLevel);
    EXPECT_EQ(!maps[static_cast<std::size_t>(c.kept)].IsLock, c.nextOpen);
    for (std::size_t i = static_cast<std::size_t>(c.kept); i < maps.size(); ++i) {
      ASSERT_EQ(maps[i].Level, static_cast<int>(i) + 1);
      ASSERT_EQ(maps[i].Star, 0);
      ASSERT_EQ(maps[i].Score, 0);
      if (i > static_cast<std::size_t>(c.kept)) {
        ASSERT_TRUE(maps[i].IsLock) << "level " << i + 1;
      }
    }
    // The kept levels are written back exactly as they were stored.
    std::size_t end = 0;
    for (int k = 0; k <= c.kept; ++k) end = c.text.find('+', end + (k > 0 ? 1 : 0));
    EXPECT_EQ(BuildUserData(maps).substr(0, end), c.text.substr(0, end));
  }
}

TEST(Record, LevelOneIsAlwaysPlayable) {
  const auto parsed = ParseUserData("+0-0-0+0-0-0");
  ASSERT_TRUE(parsed.ok());
  EXPECT_FALSE(parsed.progress->AllMapData[0].IsLock);
  EXPECT_TRUE(parsed.progress->AllMapData[1].IsLock);
  EXPECT_EQ(parsed.progress->LastLevel, 1);
}

class Winning : public ::testing::Test {
 protected:
  std::vector<MapData> maps = LoadUserData(CreateNewDataUser()).progress.AllMapData;
};

TEST_F(Winning, LevelOneWithTwoStars) {
  MapData current = maps[0];
  EXPECT_TRUE(ApplyWin(current, 2, 1350));
  EXPECT_TRUE(SavePoint(maps, current));
  const std::string text = BuildUserData(maps);
  EXPECT_EQ(text.substr(0, 22), "+1-2-1350+1-0-0+0-0-0+");
  EXPECT_EQ(TotalStar(maps), 2);
}

TEST_F(Winning, BestOfKeepsTheStarsAndTheirScore) {
  maps[4] = MapData(5, 1, 3, 4800);
  MapData current = maps[4];
  EXPECT_FALSE(ApplyWin(current, 2, 3100));  // fewer stars
  EXPECT_TRUE(SavePoint(maps, current));
  EXPECT_EQ(maps[4], MapData(5, 1, 3, 4800));
  EXPECT_FALSE(maps[5].IsLock);  // the next level still opens

  maps[4] = MapData(5, 1, 0, 0);
  current = maps[4];
  EXPECT_TRUE(ApplyWin(current, 2, 900));
  EXPECT_FALSE(ApplyWin(current, 2, 1500));  // better score, same stars
  EXPECT_EQ(current.Score, 900);

  MapData zero(7, 1, 0, 0);
  EXPECT_FALSE(ApplyWin(zero, 0, 700));
  EXPECT_EQ(zero.Score, 0);
}

TEST_F(Winning, OnlyTheNextLevelOpens) {
  MapData current = maps[9];
  current.IsLock = false;
  EXPECT_TRUE(SavePoint(maps, current));
  EXPECT_FALSE(maps[10].IsLock);
  EXPECT_TRUE(maps[11].IsLock);
  EXPECT_TRUE(maps[8].IsLock);
}

TEST_F(Winning, LastLevelOpensNothingMore) {
  MapData current = maps[998];
  current.IsLock = false;
  ApplyWin(current, 3, 5000);
  EXPECT_TRUE(SavePoint(maps, current));
  EXPECT_EQ(maps.size(), 999u);
  EXPECT_EQ(maps[998], MapData(999, 1, 3, 5000));
  EXPECT_EQ(BuildUserData(maps).substr(5994 - 6 - 6), "+0-0-0+1-3-5000");
}

TEST_F(Winning, UnknownLevelChangesNothing) {
  const auto before = maps;
  EXPECT_FALSE(SavePoint(maps, MapData(1200, 1, 3, 5000)));
  EXPECT_EQ(maps, before);
}

}  // namespace
}  // namespace game::flow
