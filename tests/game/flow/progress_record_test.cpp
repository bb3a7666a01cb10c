/*
 * Checks how player progress survives storage as text, where a level is one entry
 * "+lock-stars-score" and its number is its place in the string. Tests build such strings, read
 * them with ParseUserData or LoadUserData, and often write them back with BuildUserData to compare
 * the text. Whole, short, long and damaged records come first. The Winning fixture then follows a
 * win: ApplyWin updates a copy of one level, and SavePoint puts that copy into the list and opens
 * the next level. Level n sits at maps[n - 1].
 */
#include "game/flow/progress_record.hpp"

#include <gtest/gtest.h>

#include "record_text.hpp"

#include <algorithm>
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
  // 999 entries of six characters each, "+1-0-0" or "+0-0-0", make 5994.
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

// Both cases store 500 levels and give the last one a star, so only its score differs. A score of
// 2100 counts level 500 as won and opens the added level 501; a score of 0 leaves 501 locked.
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

// 999 is the length a shorter record is filled up to, not a limit: entry 1000 must survive reading
// and saving, or a longer record would lose levels.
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
  // The fourth field, 7, is gone: "+1-2-300" is 8 characters and "+1-0-0" is 6, which gives the 14
  // compared here.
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

// No entry in these texts can be read, so ParseUserData gives no progress at all, while
// LoadUserData still returns a usable fresh record, marks it as replaced and passes on the
// parser's reason.
TEST(UnreadableRecord, NothingReadableIsReplacedByAFreshOneWithAReason) {
  const std::vector<std::string> bad = {
      "+1-2",                  // too few fields
      "+1-2-x",                // not a number
      "+1-2-2147483648",       // does not fit 32 bits
      "+1--5-0",               // an empty field
      "+",                     // an empty entry
      "",                      // no level at all
      "no record here",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    const auto parsed = ParseUserData(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.progress.has_value());
    EXPECT_FALSE(parsed.error.reason.empty());
    const auto loaded = LoadUserData(text);
    EXPECT_TRUE(loaded.replaced);
    EXPECT_EQ(loaded.reason, parsed.error.reason);
    EXPECT_EQ(loaded.freshText, CreateNewDataUser());
    ASSERT_EQ(loaded.progress.AllMapData.size(), 999u);
    EXPECT_EQ(TotalStar(loaded.progress.AllMapData), 0);
    EXPECT_EQ(loaded.progress.LastLevel, 1);
  }
  EXPECT_NE(ParseUserData("+1-3").error.reason.find("entry 1 has fewer than three fields"), std::string::npos);
  // The largest 32-bit signed value is still accepted; one more, in the list above, is not.
  EXPECT_TRUE(ParseUserData("+1-0-2147483647").ok());
}

TEST(UnreadableRecord, LevelListsJoinRuns) {
  EXPECT_EQ(LevelList({58}), "level 58");
  // Three neighbours shrink to a range, while 91 stands alone.
  EXPECT_EQ(LevelList({58, 59, 60, 91}), "levels 58-60, 91");
  std::vector<int> many;
  for (int level = 2; level <= 60; level += 2) many.push_back(level);
  // The 30 even levels from 2 to 60 are cut after the twentieth, 40, leaving 10 uncounted by name.
  // The expected ending is 19 characters long.
  EXPECT_EQ(LevelList(many).substr(LevelList(many).size() - 19), "38, 40, and 10 more");
}

// `levels` won levels with one star each and growing scores, the next one open, up to 200.
std::string Played(int won) {
  // Played(57) gives level 57 "+1-1-1057", level 58 "+1-0-0" and every later level "+0-0-0".
  std::string s;
  for (int level = 1; level <= 200; ++level)
    s += level <= won ? "+1-1-" + std::to_string(1000 + level) : level == won + 1 ? "+1-0-0" : "+0-0-0";
  return s;
}

using record_text::WithEntry;

// A damaged entry loses its stars and score, and its lock is worked out from its neighbours. Level
// 59 after an open but unwon 58 stays locked, whereas 58 after the won 57 opens again. Level 1
// opens with nothing before it.
TEST(UnreadableRecord, AnUnreadableEntryCostsThatLevelOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> bad;  // levels whose entry cannot be read
    std::vector<int> open;  // of those, the ones left open
  };
  const std::vector<Case> cases = {
      {"a won level among won ones", WithEntry(Played(150), 58, "+1-1-x"), {58}, {58}},
      {"after a level that is open but not won", WithEntry(Played(57), 59, "+0-"), {59}, {}},
      {"the open level after the last win", WithEntry(Played(57), 58, "+1-0-"), {58}, {58}},
      // The second has no won level before it, but the level after it is open: only a win opens one.
      {"two in a row among won ones", WithEntry(WithEntry(Played(150), 90, "+"), 91, "+1-3"), {90, 91}, {90, 91}},
      {"the first level", WithEntry(Played(20), 1, "+1-\xff-3"), {1}, {1}},
      {"a score past 32 bits", WithEntry(Played(150), 100, "+1-1-2147483648"), {100}, {100}},
      {"the last entry", WithEntry(Played(199), 200, "+1--0"), {200}, {200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseUserData(c.text);
    ASSERT_TRUE(parsed.progress.has_value()) << parsed.error.reason;
    // Progress can be present while ok() is false, so a caller that tests only ok() would take a
    // partly readable record for a lost one.
    EXPECT_FALSE(parsed.ok()) << "a record with an unreadable entry is not read whole";
    EXPECT_EQ(parsed.unreadable, c.bad);
    const auto loaded = LoadUserData(c.text);
    EXPECT_FALSE(loaded.replaced);
    EXPECT_EQ(loaded.unreadable, c.bad);
    EXPECT_TRUE(loaded.progress.AllMapData == parsed.progress->AllMapData) << "the loader reads as the reader does";
    // The reason must name at least the first damaged entry; the full list is in unreadable.
    EXPECT_NE(parsed.error.reason.find("entry " + std::to_string(c.bad.front())), std::string::npos)
        << parsed.error.reason;
    const auto& maps = parsed.progress->AllMapData;
    ASSERT_EQ(maps.size(), 999u);
    for (int level : c.bad) {
      const bool open = std::find(c.open.begin(), c.open.end(), level) != c.open.end();
      EXPECT_EQ(maps[static_cast<std::size_t>(level - 1)], MapData(level, open ? 1 : 0, 0, 0)) << "level " << level;
    }
    // What is written back holds every readable entry exactly as stored.
    std::string expected = c.text;
    for (int level : c.bad) {
      const bool open = std::find(c.open.begin(), c.open.end(), level) != c.open.end();
      // Each replacement holds exactly one plus sign, so the entries after it keep their level
      // numbers for the next round of the loop.
      expected = WithEntry(expected, level, open ? "+1-0-0" : "+0-0-0");
    }
    // Only the front is compared, because the 200 stored entries are filled up to 999 before they
    // are written.
    EXPECT_TRUE(BuildUserData(maps).substr(0, expected.size()) == expected);
  }
}

// The stored lock digit of level 1 is overruled, since a record with every level locked would
// leave nothing to play.
TEST(Record, LevelOneIsAlwaysPlayable) {
  const auto parsed = ParseUserData("+0-0-0+0-0-0");
  ASSERT_TRUE(parsed.ok());
  EXPECT_FALSE(parsed.progress->AllMapData[0].IsLock);
  EXPECT_TRUE(parsed.progress->AllMapData[1].IsLock);
  EXPECT_EQ(parsed.progress->LastLevel, 1);
}

class Winning : public ::testing::Test {
 protected:
  // Built anew for each test, so changes to the list never carry over to the next one.
  std::vector<MapData> maps = LoadUserData(CreateNewDataUser()).progress.AllMapData;
};

TEST_F(Winning, LevelOneWithTwoStars) {
  // A copy: the list stays as it was until SavePoint writes the level back.
  MapData current = maps[0];
  EXPECT_TRUE(ApplyWin(current, 2, 1350));
  EXPECT_TRUE(SavePoint(maps, current));
  const std::string text = BuildUserData(maps);
  EXPECT_EQ(text.substr(0, 22), "+1-2-1350+1-0-0+0-0-0+");
  EXPECT_EQ(TotalStar(maps), 2);
}

// Stars alone decide whether a win replaces the stored result, and the score goes with them. Two
// stars at 900 therefore stay when two stars at 1500 follow, and a win with no stars stores no
// score.
TEST_F(Winning, BestOfKeepsTheStarsAndTheirScore) {
  maps[4] = MapData(5, 1, 3, 4800);
  MapData current = maps[4];
  EXPECT_FALSE(ApplyWin(current, 2, 3100));  // fewer stars
  // SavePoint succeeds even when ApplyWin improved nothing, because finishing the level must still
  // open the next one.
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
  // Level 10 is locked in a fresh record, so the copy is unlocked by hand to stand for a level in
  // play.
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
  // The 997 entries before level 998 take 5982 characters, which is 5994 - 6 - 6, so the tail
  // starts at the entry of level 998. It is still locked.
  EXPECT_EQ(BuildUserData(maps).substr(5994 - 6 - 6), "+0-0-0+1-3-5000");
}

TEST_F(Winning, UnknownLevelChangesNothing) {
  const auto before = maps;
  // Level 1200 is outside the 999 in the list; SavePoint must refuse it rather than grow the list
  // or write past its end.
  EXPECT_FALSE(SavePoint(maps, MapData(1200, 1, 3, 5000)));
  EXPECT_EQ(maps, before);
}

}  // namespace
}  // namespace game::flow
