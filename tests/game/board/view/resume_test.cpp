// A table in progress comes back at the next plain start exactly as it was kept, under the
// pause dialog, and plays on from there; a table the player left (Retry, Levels, the win) does
// not come back.
#include <gtest/gtest.h>

#include "game/board/table_text.hpp"
#include "game/flow/table_record.hpp"
#include "play_support.hpp"
#include "scenes/state_dump.hpp"

namespace play_test {
namespace {

using game::board::TableText;
using game::flow::ParseTableRecord;

void Wait(Game& g, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) g.eng.Frame(kFrame);
}

/// Takes the pair the hint would show, by two taps, and lets the take end.
void TakeAPair(Game& g) {
  const auto pair = game::board::HintPair(g.play->table());
  ASSERT_TRUE(pair);
  g.TapCard(pair->first);
  g.TapCard(pair->second);
  Wait(g, 1.5);
}

std::optional<game::flow::TableRecord> Stored(engine::PreferenceStore& store) {
  const auto parsed = ParseTableRecord(store.GetString("TABLE_DATA"), 999);
  return parsed.record;
}

std::vector<int> Pictures(const game::board::Table& t) {
  std::vector<int> out;
  for (const auto& c : t.cards) out.push_back(c.onTable ? c.picture : -1);
  return out;
}

TEST(Resume, TheNextStartLaysTheKeptTableUnderThePauseDialogAndPlaysOn) {
  engine::MemoryPreferenceStore store;
  std::string kept;
  std::vector<int> dealtAfter;
  {
    Game a(3, 7, &store);
    TakeAPair(a);
    TakeAPair(a);
    TakeAPair(a);
    a.Tap("Undo");
    Wait(a, 1);
    a.Tap("HightLightButton");
    a.Tap("Hint");
    Wait(a, 7);  // the clock runs, and is kept at least every few seconds
    // A card left selected: the selection is not part of what comes back.
    a.TapCard(a.play->table().freeCards.front());
    kept = store.GetString("TABLE_DATA");
    const auto record = ParseTableRecord(kept, 999);
    ASSERT_TRUE(record.record) << record.error;
    EXPECT_EQ(record.record->level, 3);
    EXPECT_GE(record.record->table.seconds, a.play->CurrentTime() - 5) << "the clock was not kept as it ran";
    EXPECT_TRUE(record.record->table.highlight);
    EXPECT_EQ(record.record->table.undo.size(), 2u);
    // What the first run's next shuffle deals, from the stream as it was kept.
    a.TapCard(*a.play->table().selected);
    a.Tap("Shuffle");
    Wait(a, 2);
    dealtAfter = Pictures(a.play->table());
  }
  // The game was killed before that shuffle was kept.
  store.SetString("TABLE_DATA", kept);
  const game::flow::TableRecord record = *ParseTableRecord(kept, 999).record;

  Game b(std::nullopt, 99, &store, true);
  Wait(b, 3);
  const game::board::Table& t = b.play->table();
  EXPECT_EQ(scenes::GameStateJson(b.eng.scene()),
            "{\"screens\": [\"Play\"], \"overlay\": false, \"dialogs\": [\"Pause\"], \"status\": \"Pause\", "
            "\"level\": 3, \"clock\": " + std::to_string(record.table.seconds) + ", \"score\": " +
                std::to_string(record.table.point) + ", \"cards\": " +
                std::to_string(game::board::CardsOnTable(record.table)) + "}");
  EXPECT_EQ(TableText(t), TableText(record.table));
  EXPECT_FALSE(t.selected);
  EXPECT_TRUE(b.play->IsHightLight());
  for (int id : t.laid) {
    const auto& card = t.cards[static_cast<std::size_t>(id)];
    const engine::GameObject* view = b.play->AllCard[static_cast<std::size_t>(id)];
    SCOPED_TRACE("card " + std::to_string(id));
    EXPECT_EQ(view->localScale.x, card.onTable ? 1.0f : 0.0f);
    EXPECT_EQ(view->GetComponent<CardTemplateController>()->CurrentCard.CardIndex, card.picture);
  }
  Wait(b, 3);
  EXPECT_EQ(t.seconds, record.table.seconds) << "the clock ran under the pause dialog";

  b.Tap("Resume");
  Wait(b, 2.5);
  EXPECT_GE(t.seconds, record.table.seconds + 2);
  EXPECT_LE(t.seconds, record.table.seconds + 3);
  // The undo history came back: the last pair taken goes back on the table.
  const game::board::TakenPair last = record.table.undo.back();
  b.Tap("Undo");
  Wait(b, 1);
  EXPECT_TRUE(t.cards[static_cast<std::size_t>(last.first)].onTable);
  EXPECT_TRUE(t.cards[static_cast<std::size_t>(last.second)].onTable);
  b.TapCard(last.first);
  b.TapCard(last.second);
  Wait(b, 1.5);
  // The next shuffle deals what the first run dealt.
  b.Tap("Shuffle");
  Wait(b, 2);
  EXPECT_EQ(Pictures(t), dealtAfter);
}

TEST(Resume, ATableThePlayerLeftDoesNotComeBack) {
  struct Case {
    const char* how;
    void (*leave)(Game&);
  };
  const std::vector<Case> cases = {
      {"Retry", [](Game& g) {
         g.Tap("PauseButton");
         g.Tap("PauseRetry");
         Wait(g, 3);
       }},
      {"Levels", [](Game& g) {
         g.Tap("PauseButton");
         g.Tap("PauseBack");
         Wait(g, 3);
       }},
      {"the win", [](Game& g) {
         g.Lay(Table({{{4, 0}, {4, 4}, {6, 8}, {6, 12}}}));
         TakeAPair(g);
         TakeAPair(g);
         Wait(g, 2);
         ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Win);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    engine::MemoryPreferenceStore store;
    {
      Game a(3, 7, &store);
      TakeAPair(a);
      ASSERT_TRUE(Stored(store)) << "a played table was not kept";
      c.leave(a);
      EXPECT_EQ(store.GetString("TABLE_DATA", "absent"), "");
    }
    Game b(std::nullopt, 7, &store, true);
    Wait(b, 6);
    const std::string state = scenes::GameStateJson(b.eng.scene());
    EXPECT_NE(state.find("\"screens\": [\"Home\"]"), std::string::npos) << state;
    EXPECT_NE(state.find("\"cards\": 0"), std::string::npos) << state;
  }
}

TEST(Resume, ALevelAskedForPlaysItsOwnTableAndKeepsItOnceItIsPlayed) {
  engine::MemoryPreferenceStore store;
  {
    Game a(3, 7, &store);
    TakeAPair(a);
  }
  const std::string kept = store.GetString("TABLE_DATA");
  {
    Game level(8, 7, &store, true);
    Wait(level, 3);
    EXPECT_EQ(level.play->CurrentLevel, 8);
    EXPECT_EQ(store.GetString("TABLE_DATA"), kept) << "a level asked for that was not played replaced the kept table";
    TakeAPair(level);
  }
  const auto record = Stored(store);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->level, 8);
}

}  // namespace
}  // namespace play_test
