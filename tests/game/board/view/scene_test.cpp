// The game scene as a whole: where it opens, what a real table holds, the tile sets, the stored
// progress when the store is damaged, and the bot on real levels.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "bot/autoplay.hpp"
#include "game/board/grid.hpp"
#include "play_support.hpp"

namespace play_test {
namespace {

// Each case builds its own Game on an empty in-memory store, so only level 1 is unlocked
// beforehand. A requested level wins over the lock, no level leaves the play view hidden, and a
// number past the end is cut to the last level.
TEST(Start, OpensOnTheGivenLevelLockedOrNotAndElseOnTheLastUnlocked) {
  {
    Game g(25);
    EXPECT_EQ(g.play->CurrentLevel, 25);
    // The lock stays set after opening: starting on level 25 lets it be played but does not unlock
    // it in the map data.
    EXPECT_TRUE(g.manager().CurrentMapData->IsLock);
    EXPECT_EQ(g.play->Level->text, "25");
    EXPECT_EQ(g.play->PlayGame->alpha, 1.0f);
  }
  {
    // Without a level the game starts at the home screen: no table is laid yet.
    Game g(std::nullopt);
    EXPECT_EQ(g.play->CurrentLevel, 0);
    EXPECT_EQ(g.play->PlayGame->alpha, 0.0f);
    EXPECT_EQ(g.manager().LastLevel, 1);
  }
  {
    Game g(5000);  // no such level: the last one, with a log line
    EXPECT_EQ(g.play->CurrentLevel, 999);
  }
}

TEST(Table, EveryCardOfARealLevelIsLaidOnItsCell) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    for (int level : {1, 20, 21, 500}) {
      Game g(level, seed);
      const int cards = level <= 20 ? 40 : 60;
      EXPECT_EQ(g.CardsOnTable(), cards) << "level " << level << " seed " << seed;
      for (const auto& card : g.play->table().cards) EXPECT_TRUE(card.onTable);
      EXPECT_EQ(static_cast<int>(g.play->table().laid.size()), cards);
      std::map<int, int> perPicture;
      for (std::size_t l = 0; l < g.play->table().layers.size(); ++l) {
        for (int id : g.play->table().layers[l]) {
          const auto* c = g.play->View(id);
          const int p = c->CurrentCard.Position;
          EXPECT_EQ(c->CurrentCard.CardLayer, static_cast<int>(l));
          EXPECT_EQ(g.play->table().cards[static_cast<std::size_t>(id)].cell, p);
          EXPECT_EQ(c->gameObject()->parent(), g.play->TemplateGroup[l]);
          EXPECT_EQ(c->gameObject()->localPosition.x, g.play->StartPosX + game::board::Column(p) * g.play->WidthPerCard);
          EXPECT_EQ(c->gameObject()->localPosition.y, g.play->StartPosY - game::board::Row(p) * g.play->HeightPerCard);
          ++perPicture[c->CurrentCard.CardIndex];
        }
      }
      for (auto [picture, n] : perPicture) EXPECT_EQ(n % 2, 0) << "picture " << picture;
    }
  }
}

TEST(Table, GridCornersLieWhereTheOriginSays) {
  Game g;
  // Cell 224 is 14 * 15 + 14 on the 15 by 15 grid, so it lies 14 columns right of and 14 rows
  // below cell 0. Ids follow the order in the table: card 0 is on cell 0, card 1 on cell 224.
  g.Lay(Table({{{0, 0}, {0, 224}}}));
  EXPECT_EQ(g.play->StartPosX, g.play->FirstIndex->localPosition.x);
  EXPECT_EQ(g.play->AllCard[0]->localPosition, (engine::Vec2{g.play->StartPosX, g.play->StartPosY}));
  EXPECT_EQ(g.play->AllCard[1]->localPosition,
            (engine::Vec2{g.play->StartPosX + 14 * g.play->WidthPerCard, g.play->StartPosY - 14 * g.play->HeightPerCard}));
}

TEST(Table, EveryCardOfAStackShowsAndTheLargestTableStaysBetweenTheBands) {
  Game g;
  // The four corners of the grid, each with a stack of four cards on the same cell.
  std::initializer_list<At> corners = {{0, 0}, {1, 14}, {2, 210}, {3, 224}};
  g.Lay(Table({corners, corners, corners, corners}));
  const engine::Rect top = g.eng.scene()->Find("TopBand")->WorldRect();
  const engine::Rect bottom = g.eng.scene()->Find("BottomBand")->WorldRect();
  // WorldRect gives the centre and the full size, so half the height leads to an edge: the upper
  // edge of the bottom band and the lower edge of the top band enclose the space for cards.
  const float above = bottom.y + bottom.h / 2, below = top.y - top.h / 2;
  for (std::size_t id = 0; id < g.play->AllCard.size(); ++id) {
    SCOPED_TRACE(id);
    const engine::Rect r = g.play->AllCard[id]->WorldRect();
    EXPECT_GE(r.x - r.w / 2, -360.0f);
    EXPECT_LE(r.x + r.w / 2, 360.0f);
    EXPECT_GE(r.y - r.h / 2, above);
    EXPECT_LE(r.y + r.h / 2, below);
  }
  // Each card of a stack lies up and left of the one below by more than the card's edge (6 of
  // its 64 units, drawn at the table's scale), so every edge of the stack shows.
  for (std::size_t corner = 0; corner < 4; ++corner) {
    // Ids run through a whole layer before the next one, four cards each: layer 2, corner 1 is id
    // 2 * 4 + 1 = 9, and the card beneath it is id 5.
    for (std::size_t layer = 1; layer < 4; ++layer) {
      const engine::Rect upper = g.play->AllCard[layer * 4 + corner]->WorldRect();
      const engine::Rect lower = g.play->AllCard[(layer - 1) * 4 + corner]->WorldRect();
      // The edge shrinks with the card: one drawn 48 units wide has an edge of 6 * 48 / 64 = 4.5
      // units, so the layer offset must be larger than that.
      const float edge = 6.0f * upper.w / 64.0f;
      EXPECT_GT(lower.x - upper.x, edge);
      EXPECT_GT(upper.y - lower.y, edge);
    }
  }
}

TEST(Table, TileSetOneUsesItsOwnFacesOverlayAndHintMarkers) {
  Game g;
  EXPECT_EQ(g.play->MainSpriteCard, g.play->SpriteCard);
  ASSERT_GE(g.play->SpriteCard.size(), 36u);
  ASSERT_GE(g.play->SpriteCard1.size(), 36u);
  EXPECT_NE(g.play->SpriteCard[0], g.play->SpriteCard1[0]);
  // Scene values of their own, so the test can tell them apart.
  g.play->Block2 = engine::MakeSprite("art/test_block2.svg");
  g.play->HightLightSpr2 = engine::MakeSprite("art/test_hint2.svg");
  g.store.SetInt("TileSet", 1);
  g.play->InitTable();
  EXPECT_EQ(g.play->MainSpriteCard, g.play->SpriteCard1);
  EXPECT_EQ(g.play->TemplateCard->GetComponent<CardTemplateController>()->Block->sprite, g.play->Block2);
  EXPECT_EQ(g.play->Selected->GetComponent<engine::Image>()->sprite, g.play->Block2);
  EXPECT_EQ(g.play->HightLight1->GetComponent<engine::Image>()->sprite, g.play->HightLightSpr2);
  EXPECT_EQ(g.play->HightLight2->GetComponent<engine::Image>()->sprite, g.play->HightLightSpr2);
  EXPECT_EQ(g.Card(0)->Block->sprite, g.play->Block2);
  EXPECT_EQ(g.Card(0)->CardIndex->sprite, g.play->SpriteCard1[static_cast<std::size_t>(g.Card(0)->CurrentCard.CardIndex)]);

  g.store.SetInt("TileSet", 0);
  g.play->InitTable();
  EXPECT_EQ(g.play->MainSpriteCard, g.play->SpriteCard);
  EXPECT_EQ(g.Card(0)->Block->sprite, g.play->Block1);

  // A damaged value is read as the settings dialog shows it: any value but 0 is the second set.
  g.store.SetInt("TileSet", 2);
  g.play->InitTable();
  EXPECT_EQ(g.play->MainSpriteCard, g.play->SpriteCard1);
}

TEST(Table, BackgroundFollowsThePreferenceAndABadIndexGetsTheFirst) {
  Game g;
  for (const int bad : {7, -1}) {
    g.store.SetInt("BgPlayGames", 2);
    g.play->InitTable();
    EXPECT_EQ(g.play->BgPlay->sprite, g.play->BgPlayGame[2]);
    g.store.SetInt("BgPlayGames", bad);
    g.play->InitTable();
    EXPECT_EQ(g.play->BgPlay->sprite, g.play->BgPlayGame[0]) << bad;
  }
}

TEST(Table, LevelMaxOnlyGrows) {
  Game g(9);
  EXPECT_EQ(g.store.GetInt("LevelMax"), 9);
  g.manager().SelectLevel(5);
  g.play->InitTable();
  EXPECT_EQ(g.play->CurrentLevel, 5);
  EXPECT_EQ(g.store.GetInt("LevelMax"), 9);
  g.manager().SelectLevel(12);
  g.play->SetLevel();
  EXPECT_EQ(g.store.GetInt("LevelMax"), 12);
}

TEST(Table, DefaultHightStartsTheTableInHighlightMode) {
  Game g;
  EXPECT_FALSE(g.play->IsHightLight());
  g.store.SetInt("DefaultHight", 1);
  g.play->InitTable();
  EXPECT_TRUE(g.play->IsHightLight());
  EXPECT_EQ(g.play->LightIcon->sprite, g.play->OnLight);
  for (const auto* c : ViewsOf(g.play, g.play->table().laid))
    EXPECT_EQ(c->Block->color, c->CurrentCard.CanClick ? CardTemplateController::kClear : CardTemplateController::kLocked);
}

TEST(Progress, FirstStartWritesAFreshRecordAndTheRateKeys) {
  Game g;
  EXPECT_EQ(g.store.GetString("USER_DATA").size(), 5994u);
  EXPECT_EQ(g.store.GetString("USER_DATA").substr(0, 12), "+1-0-0+0-0-0");
  EXPECT_EQ(g.store.GetInt("RATE_DATA", -1), 0);
  EXPECT_EQ(g.manager().AllMapData.size(), 999u);
  EXPECT_EQ(g.manager().LastLevel, 1);
  EXPECT_EQ(g.manager().TotalStar(), 0);
}

TEST(Progress, AnUnreadableEntryIsKeptUnderTheBackupKeyAndTheOtherLevelsStay) {
  engine::MemoryPreferenceStore store;
  const std::string damaged = "+1-3-4800+1-2-3100+1-2";  // the third entry lost a field
  store.SetString("USER_DATA", damaged);
  LogLines log;
  Game g(std::nullopt, 7, &store);
  EXPECT_EQ(store.GetString("USER_DATA_BACKUP"), damaged);
  // The second win opened level 3: it stays open, with nothing won on it yet.
  EXPECT_EQ(store.GetString("USER_DATA").substr(0, 30), "+1-3-4800+1-2-3100+1-0-0+0-0-0");
  EXPECT_EQ(store.GetString("USER_DATA").size(), game::flow::CreateNewDataUser().size() + 6);
  EXPECT_EQ(g.manager().AllMapData.size(), 999u);
  EXPECT_EQ(g.manager().LastLevel, 3) << "the level select opens on the open level, as the next start reads it";
  EXPECT_EQ(g.manager().TotalStar(), 5);
  int lines = 0;
  for (const auto& l : log.lines) lines += l.find("USER_DATA_BACKUP") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(Bot, ClearsRealLevelsThroughTheTapHandlers) {
  Game g(1, 3);
  std::ostringstream out;
  EXPECT_EQ(bot::RunAutoplay(g.eng, 19, 23, out), 0);
  std::istringstream lines(out.str());
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (n <= 5) {
      EXPECT_NE(line.find("\"level\":" + std::to_string(18 + n) + ","), std::string::npos) << line;
      EXPECT_NE(line.find("\"cleared\":true"), std::string::npos) << line;
      EXPECT_NE(line.find(n <= 2 ? "\"pairs\":20," : "\"pairs\":30,"), std::string::npos) << line;
    } else {
      EXPECT_EQ(line.rfind("{\"levels\":5,\"cleared\":5,", 0), 0u) << line;
    }
  }
  EXPECT_EQ(n, 6);
  // It stores progress as a player would: level 24 is open now.
  EXPECT_FALSE(g.manager().AllMapData[23].IsLock);
}

// Two whole games in one process share nothing: played at once on two threads, each plays its
// levels exactly as it does alone (deals, scores, screens, ads, sound and store are each run's).
TEST(Bot, TwoRunsAtOnceOnTwoThreadsPlayAsEachDoesAlone) {
  auto play = [](std::uint32_t seed, int first, int last) {
    Game g(1, seed);
    std::ostringstream out;
    const int rc = bot::RunAutoplay(g.eng, first, last, out);
    return std::to_string(rc) + "\n" + out.str() + g.store.GetString("USER_DATA");
  };
  const std::string aloneA = play(3, 19, 22), aloneB = play(8, 40, 43);
  ASSERT_NE(aloneA, aloneB);
  std::string a, b;
  std::thread ta([&] { a = play(3, 19, 22); });
  std::thread tb([&] { b = play(8, 40, 43); });
  ta.join();
  tb.join();
  EXPECT_EQ(a, aloneA);
  EXPECT_EQ(b, aloneB);
}

}  // namespace
}  // namespace play_test
