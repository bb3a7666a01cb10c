// Moves on the play table through the real scene: taps go through the hit test to the cards'
// and buttons' handlers.
#include <gtest/gtest.h>

#include "play_support.hpp"

namespace play_test {
namespace {

using C = CardTemplateController;

// Row 0, four cards well apart: all free.
Board TwoPairs() { return Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}}}); }
// Three pairs, all free.
Board ThreePairs() { return Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}}}); }

TEST(Selection, FirstTapSelectsAndAWrongSecondCardClearsIt) {
  Game g;
  g.Lay(TwoPairs());
  g.TapCard(0);
  EXPECT_TRUE(g.play->isSelected);
  EXPECT_EQ(g.play->preSelectedCard, g.Card(0));
  EXPECT_TRUE(g.play->Selected->activeSelf());
  EXPECT_EQ(g.play->Selected->WorldPosition(), g.play->AllCard[0]->WorldPosition());
  EXPECT_EQ(g.Played("flip_card"), 1);

  g.TapCard(2);  // another picture
  EXPECT_EQ(g.Played("no_match"), 1);
  EXPECT_FALSE(g.play->isSelected);
  EXPECT_EQ(g.play->preSelectedCard, nullptr);
  EXPECT_FALSE(g.play->Selected->activeSelf());
  EXPECT_EQ(g.CardsOnTable(), 4);
  EXPECT_TRUE(g.play->FirstListCard.empty());
}

TEST(Selection, SecondTapOnTheSelectedCardTakesNothing) {
  Game g;
  g.Lay(TwoPairs());
  g.TapCard(0);
  g.TapCard(0);
  EXPECT_FALSE(g.play->isSelected);
  EXPECT_FALSE(g.play->Selected->activeSelf());
  g.eng.RunFor(1.0);
  EXPECT_EQ(g.CardsOnTable(), 4);
  EXPECT_TRUE(g.play->FirstListCard.empty());
  EXPECT_EQ(g.Played("match_card"), 0);
  EXPECT_EQ(g.play->AllCard[0]->localScale, (engine::Vec2{1, 1}));

  // The card's partner can still be taken with it.
  g.TapCard(0);
  g.TapCard(1);
  EXPECT_EQ(g.Played("match_card"), 1);
  g.eng.RunFor(1.0);
  EXPECT_EQ(g.CardsOnTable(), 2);
}

TEST(Selection, LockedCardOnlySaysNoAndKeepsTheSelection) {
  Game g;
  // 34 is hemmed in by 32 and 36; 120 is its partner far away.
  g.Lay(Table({{{0, 32}, {1, 34}, {0, 36}, {1, 120}}}));
  C* locked = g.Card(1);
  EXPECT_FALSE(locked->CurrentCard.CanClick);
  EXPECT_TRUE(locked->Block->raycastTarget);
  EXPECT_FALSE(g.Card(0)->Block->raycastTarget);
  g.TapCard(3);
  g.TapCard(1);
  EXPECT_EQ(g.Played("no_match"), 1);
  EXPECT_TRUE(g.play->isSelected);
  EXPECT_EQ(g.play->preSelectedCard, g.Card(3));
  EXPECT_EQ(g.CardsOnTable(), 4);
}

TEST(Selection, BackgroundTapClearsTheSelectionOnlyWhileInputIsOpen) {
  Game g;
  g.Lay(ThreePairs());
  g.TapCard(4);
  g.eng.TapAt({0, -400});  // below the table, above the buttons: the background
  g.eng.Frame(kFrame);
  EXPECT_FALSE(g.play->isSelected);
  EXPECT_EQ(g.Played("no_match"), 0);

  g.TapCard(0);
  g.TapCard(1);  // a match: input is locked while the cards shrink
  g.TapCard(2);
  EXPECT_FALSE(g.play->isSelected);  // the tap during the animation was ignored
  g.play->isSelected = true;         // as if a card were selected
  g.play->OnBgClick();
  EXPECT_TRUE(g.play->isSelected);
}

TEST(Selection, ACardStillShrinkingAwayCannotBeTakenAgain) {
  Game g;
  g.Lay(ThreePairs());
  g.eng.RunFor(0.4);
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(0.4);  // the table's delayed show has opened input; the pair is still shrinking
  ASSERT_TRUE(g.play->canClick);
  ASSERT_GT(g.play->AllCard[0]->localScale.x, 0.0f);
  g.TapCard(0);
  EXPECT_FALSE(g.play->isSelected);
  g.play->OnSelectCardClick(g.Card(0));  // not even straight to the handler
  g.play->OnSelectCardClick(g.Card(1));
  EXPECT_FALSE(g.play->isSelected);
  g.eng.RunFor(1.0);
  EXPECT_EQ(g.play->Stats().matches, 1);
  EXPECT_EQ(g.play->FirstListCard.size(), 1u);
  EXPECT_EQ(g.CardsOnTable(), 4);
}

TEST(Undo, TakesMatchesBackNewestFirstWithTheirPoints) {
  Game g;
  g.Lay(ThreePairs());
  const int start = g.play->CurrentPoint();
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(0.8);
  g.TapCard(2);
  g.TapCard(3);
  g.eng.RunFor(0.8);
  ASSERT_EQ(g.CardsOnTable(), 2);
  EXPECT_EQ(g.play->CurrentPoint(), start + 20);

  g.Tap("Undo");
  g.eng.RunFor(0.5);
  g.Tap("Undo");
  g.eng.RunFor(0.5);
  EXPECT_EQ(g.play->CurrentPoint(), start);
  // Put back at the end of their layer, the newest match first, each pair first card first.
  std::vector<C*> expect{g.Card(4), g.Card(5), g.Card(2), g.Card(3), g.Card(0), g.Card(1)};
  EXPECT_EQ(g.play->CardPerLayer[0], expect);
  EXPECT_EQ(g.play->CardPerLayerIndex[0], (std::vector<int>{60, 64, 8, 12, 0, 4}));
  for (int id = 0; id < 4; ++id) EXPECT_EQ(g.play->AllCard[static_cast<std::size_t>(id)]->localScale, (engine::Vec2{1, 1}));
  EXPECT_TRUE(g.play->FirstListCard.empty());

  g.Tap("Undo");
  g.eng.RunFor(0.5);
  EXPECT_EQ(g.play->CurrentPoint(), start);
  EXPECT_EQ(g.CardsOnTable(), 6);
}

TEST(Undo, BelowAMatchsWorthTheScoreGoesNegativeAndTheNextTickShowsZero) {
  Game g;
  g.Lay(ThreePairs(), /*drain=*/true);
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(0.7);
  g.play->SetCurrentPoint(5);
  g.Tap("Undo");
  EXPECT_EQ(g.play->CurrentPoint(), -5);
  g.eng.RunFor(1.1);
  EXPECT_EQ(g.play->CurrentPoint(), 0);
  g.eng.RunFor(0.2);
  EXPECT_FLOAT_EQ(g.play->TopController->Slider->fillAmount, 0.0f);
}

// The table's delayed show can open input while a pair just taken is still shrinking; an undo
// then must not leave the pair shrinking to nothing after it has grown back.
TEST(Undo, APairStillShrinkingComesBackAtFullSize) {
  Game g;
  g.Lay(ThreePairs());
  g.eng.RunFor(0.58);
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(0.1);  // the set-up's show has opened input; the pair has half its shrink to go
  ASSERT_TRUE(g.play->canClick);
  ASSERT_GT(g.play->AllCard[0]->localScale.x, 0.1f);
  g.Tap("Undo");
  g.eng.RunFor(1.0);
  EXPECT_EQ(g.CardsOnTable(), 6);
  for (int id : {0, 1}) EXPECT_EQ(g.play->AllCard[static_cast<std::size_t>(id)]->localScale, (engine::Vec2{1, 1}));
  EXPECT_TRUE(g.play->canClick);
  // And the pair can be taken again through the hit test.
  g.TapCard(0);
  g.TapCard(1);
  EXPECT_EQ(g.Played("match_card"), 2);
}

// A card selected while free can be covered again by an undo; it cannot then be taken.
TEST(Undo, ASelectedCardCoveredAgainIsNotTaken) {
  Game g;
  // 17 (layer 1) covers 16; its partner lies at 60, 16's partner at 100.
  g.Lay(Table({{{0, 16}, {0, 100}, {1, 60}}, {{1, 17}}}));
  ASSERT_FALSE(g.Card(0)->CurrentCard.CanClick);
  g.TapCard(3);
  g.TapCard(2);
  g.eng.RunFor(1.0);
  ASSERT_TRUE(g.Card(0)->CurrentCard.CanClick);
  g.TapCard(0);
  ASSERT_EQ(g.play->preSelectedCard, g.Card(0));
  g.Tap("Undo");
  g.eng.RunFor(0.6);
  ASSERT_FALSE(g.Card(0)->CurrentCard.CanClick);
  g.TapCard(1);  // the same picture, but the selected card lies under 17 again
  EXPECT_EQ(g.Played("match_card"), 1);
  EXPECT_EQ(g.Played("no_match"), 1);
  EXPECT_FALSE(g.play->isSelected);
  EXPECT_EQ(g.CardsOnTable(), 4);
  EXPECT_EQ(g.play->FirstListCard.size(), 0u);
}

TEST(Hint, ChargesMarksTheFirstFreePairAndHidesAfterFourSeconds) {
  Game g;
  // Free cards in board order show 3, 7, 3, 7: the first and the third card are marked.
  g.Lay(Table({{{3, 0}, {7, 4}, {3, 8}, {7, 12}}}));
  g.TapCard(1);
  const int start = g.play->CurrentPoint();
  g.Tap("Hint");
  EXPECT_EQ(g.play->CurrentPoint(), start - g.play->HintPoint());
  EXPECT_FALSE(g.play->isSelected);  // the hint clears the selection
  ASSERT_TRUE(g.play->isAnimHightlight);
  EXPECT_TRUE(g.play->HightLight1->activeSelf());
  EXPECT_TRUE(g.play->HightLight2->activeSelf());
  EXPECT_EQ(g.play->HightLight1->WorldPosition(), g.play->AllCard[2]->WorldPosition());
  EXPECT_EQ(g.play->HightLight2->WorldPosition(), g.play->AllCard[0]->WorldPosition());

  g.eng.RunFor(2.0);
  g.Tap("Hint");  // while showing: free and nothing changes
  EXPECT_EQ(g.play->CurrentPoint(), start - g.play->HintPoint());
  g.eng.RunFor(2.1);
  EXPECT_FALSE(g.play->isAnimHightlight);
  EXPECT_FALSE(g.play->HightLight1->activeSelf());
  EXPECT_FALSE(g.play->HightLight2->activeSelf());
  g.Tap("Hint");
  EXPECT_EQ(g.play->CurrentPoint(), start - 2 * g.play->HintPoint());
}

TEST(Hint, ATapOnAFreeCardHidesTheHintAndWithoutAFreePairItStillCosts) {
  Game g;
  g.Lay(Table({{{3, 0}, {7, 4}, {3, 8}, {7, 12}}}));
  g.Tap("Hint");
  g.TapCard(0);
  EXPECT_FALSE(g.play->isAnimHightlight);
  EXPECT_FALSE(g.play->HightLight1->activeSelf());

  // No free card is left once the last pair is taken: the table is won, and a hint neither shows
  // nor costs anything, while the cards shrink away and after. (A table whose free cards hold no
  // pair is being shuffled, and then the hint waits: see ShufflesAndTheHint below.)
  g.Lay(Table({{{0, 0}, {0, 4}}}));
  g.TapCard(0);
  g.TapCard(1);
  const int won = g.play->CurrentPoint();
  g.play->OnHightLightClick();
  EXPECT_EQ(g.play->CurrentPoint(), won);
  EXPECT_FALSE(g.play->isAnimHightlight);
  g.eng.RunFor(1.0);
  ASSERT_TRUE(g.play->ListCardCanClick.empty());
  g.play->SetCurrentPoint(30);
  g.play->OnHightLightClick();
  EXPECT_EQ(g.play->CurrentPoint(), 30);
  EXPECT_FALSE(g.play->isAnimHightlight);
}

TEST(Hint, ANewTableTakesTheMarkersAwayWithTheOldCards) {
  Game g;
  g.Lay(ThreePairs());
  g.Tap("Hint");
  ASSERT_TRUE(g.play->HightLight1->activeSelf());
  g.Lay(ThreePairs());  // its set-up cancels the hint's timer
  EXPECT_FALSE(g.play->isAnimHightlight);
  EXPECT_FALSE(g.play->HightLight1->activeSelf());
  EXPECT_FALSE(g.play->HightLight2->activeSelf());
  const int start = g.play->CurrentPoint();
  g.Tap("Hint");  // and the hint works on the new table
  EXPECT_EQ(g.play->CurrentPoint(), start - g.play->HintPoint());
  EXPECT_TRUE(g.play->isAnimHightlight);
}

// A deal hands the pictures round: a hint shown before it, or asked while the table hides for
// it, would mark two cards that no longer match.
TEST(ShufflesAndTheHint, ADealHidesAShowingHintAndAHintWhileHiddenIsFree) {
  const Board fivePairs =
      Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}, {3, 68}, {3, 72}, {4, 120}, {4, 124}}});
  {
    SCOPED_TRACE("hint, then shuffle");
    Game g;
    g.Lay(fivePairs);
    g.eng.RunFor(1.0);
    g.Tap("Hint");
    ASSERT_TRUE(g.play->isAnimHightlight);
    g.Tap("Shuffle");
    g.eng.RunFor(0.6);  // the table has hidden and dealt
    EXPECT_EQ(g.play->Stats().shuffles, 1);
    EXPECT_FALSE(g.play->isAnimHightlight);
    EXPECT_FALSE(g.play->HightLight1->activeSelf());
    EXPECT_FALSE(g.play->HightLight2->activeSelf());
  }
  {
    SCOPED_TRACE("shuffle, then hint within half a second");
    Game g;
    g.Lay(fivePairs);
    g.eng.RunFor(1.0);
    g.Tap("Shuffle");
    const int charged = g.play->CurrentPoint();
    g.eng.RunFor(0.3);
    g.Tap("Hint");
    EXPECT_EQ(g.play->CurrentPoint(), charged);
    EXPECT_FALSE(g.play->isAnimHightlight);
    EXPECT_FALSE(g.play->HightLight1->activeSelf());
    // Once the table is shown again the hint marks a pair that matches, at its price.
    g.eng.RunFor(1.5);
    ASSERT_TRUE(g.play->canClick);
    g.Tap("Hint");
    EXPECT_EQ(g.play->CurrentPoint(), charged - g.play->HintPoint());
    ASSERT_TRUE(g.play->isAnimHightlight);
    std::vector<int> marked;
    for (engine::GameObject* marker : {g.play->HightLight1, g.play->HightLight2})
      for (std::size_t id = 0; id < g.play->AllCard.size(); ++id)
        if (g.play->AllCard[id]->WorldPosition() == marker->WorldPosition())
          marked.push_back(g.Card(static_cast<int>(id))->CurrentCard.CardIndex);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0], marked[1]);
  }
  {
    SCOPED_TRACE("during a forced run and its re-lay");
    Game g;
    g.Lay(Table({{{0, 16}}, {{0, 17}}}));  // one free card: shuffles, then a re-lay
    const int charged = g.play->CurrentPoint();
    while (g.play->Stats().relays == 0 && g.eng.Now() < 5.0) {  // the re-lay ends the run at 2 s
      g.Tap("Hint");
      g.eng.RunFor(0.15);
    }
    EXPECT_EQ(g.play->CurrentPoint(), charged);
    EXPECT_EQ(g.play->Stats().relays, 1);
  }
}

TEST(Shuffle, KeepsEveryPicturesCountEmptiesUndoAndCostsOnce) {
  Game g;
  g.Lay(Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}, {3, 68}, {3, 72}, {4, 120}, {4, 124}}}));
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(0.8);
  const auto before = g.PicturesOnTable();
  const int start = g.play->CurrentPoint();
  g.Tap("Shuffle");
  EXPECT_FALSE(g.play->canClick);
  EXPECT_TRUE(g.play->FirstListCard.empty());
  EXPECT_EQ(g.play->CurrentPoint(), start - g.play->ShufflePoint());
  g.eng.RunFor(1.5);
  EXPECT_EQ(g.play->Stats().shuffles, 1);
  EXPECT_EQ(g.PicturesOnTable(), before);
  for (const auto* c : g.play->CardPerLayer[0])
    EXPECT_EQ(c->CardIndex->sprite, g.play->MainSpriteCard[static_cast<std::size_t>(c->CurrentCard.CardIndex)]);
  EXPECT_TRUE(g.play->canClick);
  EXPECT_EQ(g.play->TableCard->localScale, (engine::Vec2{1, 1}));
  EXPECT_EQ(g.play->continousShuffle, 0);

  g.Tap("Undo");  // nothing to undo after a shuffle
  EXPECT_EQ(g.CardsOnTable(), 8);
}

// Two shuffle requests can fall in one frame (a match ends two take animations); when the
// first one's table is shown, input opens while the second is still hiding the table, and a
// pair can be taken before its deal. The deal must hand out the pictures still on the table.
TEST(Shuffle, ADealAfterAMatchHandsOutOnlyThePicturesStillOnTheTable) {
  Game g;
  g.Lay(Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}, {3, 68}, {3, 72}}}));
  g.play->OnShuffleClick();
  g.eng.RunFor(0.2);
  g.play->canClick = true;  // as the other request's shown table leaves it
  g.play->TableCard->localScale = {1, 1};
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(2.0);
  EXPECT_EQ(g.play->Stats().shuffles, 1);
  EXPECT_EQ(g.PicturesOnTable(), (std::multiset<int>{1, 1, 2, 2, 3, 3}));
}

TEST(Shuffle, PressedWhileCardsShrinkDoesNothing) {
  Game g;
  g.Lay(ThreePairs());
  const int start = g.play->CurrentPoint();
  g.TapCard(0);
  g.TapCard(1);
  g.Tap("Shuffle");
  g.eng.RunFor(1.5);
  EXPECT_EQ(g.play->Stats().shuffles, 0);
  EXPECT_EQ(g.play->CurrentPoint(), start + g.play->PointPerMatch());
}

TEST(Shuffle, AForcedRunOfThreeEndsInARelayThatFreesThePair) {
  Game g;
  // 17 (layer 1) covers 16: one free card, so no shuffle can ever make a free pair.
  g.Lay(Table({{{0, 16}}, {{0, 17}}}));
  EXPECT_FALSE(g.play->canClick);
  EXPECT_EQ(g.play->continousShuffle, 1);
  EXPECT_EQ(g.play->CurrentPoint(), g.play->MaxPoint() - g.play->ShufflePoint());
  g.eng.RunFor(3.0);
  EXPECT_EQ(g.play->Stats().shuffles, 3);
  EXPECT_EQ(g.play->Stats().relays, 1);
  EXPECT_EQ(g.play->CurrentPoint(), g.play->MaxPoint() - g.play->ShufflePoint());  // later ones free
  ASSERT_EQ(g.play->CardPerLayer.size(), 1u);
  ASSERT_EQ(g.play->CardPerLayer[0].size(), 2u);
  for (const auto* c : g.play->CardPerLayer[0]) {
    EXPECT_EQ(c->CurrentCard.CardLayer, 0);
    EXPECT_TRUE(c->CurrentCard.CanClick);
    EXPECT_EQ(c->gameObject()->parent(), g.play->TemplateGroup[0]);
  }
  EXPECT_EQ(g.play->ListCardCanClick.size(), 2u);
  EXPECT_TRUE(g.play->canClick);
  EXPECT_FALSE(g.play->blockDup);
  EXPECT_FALSE(g.play->isShuffleLose);
  EXPECT_EQ(g.play->continousShuffle, 0);
  EXPECT_EQ(g.play->TableCard->localScale, (engine::Vec2{1, 1}));

  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(1.0);
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Win);
}

TEST(Shuffle, ANewTableCanReLayEvenWhenTheOldOnesReLayWasCutShort) {
  Game g;
  const Board stacked = Table({{{0, 16}}, {{0, 17}}});
  g.Lay(stacked);
  g.eng.RunFor(1.6);  // three shuffles done, the re-lay scheduled
  ASSERT_TRUE(g.play->blockDup);
  g.Lay(stacked);  // a new table cancels every pending tween, the re-lay's too
  g.eng.RunFor(3.0);
  EXPECT_EQ(g.play->Stats().relays, 1);
  EXPECT_EQ(g.play->ListCardCanClick.size(), 2u);
  EXPECT_TRUE(g.play->canClick);
}

TEST(Score, DrainsOnePointASecondAndTwoInHighlightMode) {
  Game g;
  g.Lay(ThreePairs(), /*drain=*/true);
  const int start = g.play->CurrentPoint();
  EXPECT_EQ(start, g.play->MaxPoint());
  g.eng.RunFor(3.0);
  EXPECT_EQ(g.play->CurrentPoint(), start - 3);
  EXPECT_EQ(g.play->CurrentTime(), 3);
  EXPECT_EQ(g.play->TopController->ScoreText->text, "00 : 03");

  g.Tap("HightLightButton");
  EXPECT_TRUE(g.play->IsHightLight());
  EXPECT_EQ(g.play->LightIcon->sprite, g.play->OnLight);
  const int lit = g.play->CurrentPoint();
  g.eng.RunFor(2.0);
  EXPECT_EQ(g.play->CurrentPoint(), lit - 4);
}

// A drain of one point moves the bar by less than a pixel: it is set at once, so a still table
// wakes the screen only for the clock. A charge that shows still slides over 0.1 s.
TEST(Display, TheBarJumpsForAChangeTooSmallToSeeAndSlidesForOneThatShows) {
  Game g;
  auto* top = g.play->TopController;
  top->SetPoint(top->MaxPoint);
  g.eng.RunFor(0.2);
  const std::size_t idle = g.eng.timeline().RunningCount();
  top->SetPoint(top->MaxPoint - 1);
  EXPECT_FLOAT_EQ(top->Slider->fillAmount, static_cast<float>(top->MaxPoint - 1) / static_cast<float>(top->MaxPoint));
  EXPECT_EQ(g.eng.timeline().RunningCount(), idle) << "no tween for a change under a pixel";

  top->SetPoint(top->MaxPoint - 61);  // a hint's charge
  EXPECT_GT(g.eng.timeline().RunningCount(), idle);
  g.eng.RunFor(0.05);
  const float halfway = top->Slider->fillAmount;
  EXPECT_GT(halfway, static_cast<float>(top->MaxPoint - 61) / static_cast<float>(top->MaxPoint));
  EXPECT_LT(halfway, static_cast<float>(top->MaxPoint - 1) / static_cast<float>(top->MaxPoint));
  g.eng.RunFor(0.1);
  EXPECT_FLOAT_EQ(top->Slider->fillAmount, static_cast<float>(top->MaxPoint - 61) / static_cast<float>(top->MaxPoint));
}

TEST(Display, StarsFollowTheBarAndTheClockStopsItsMinutesAt99) {
  Game g;
  auto* top = g.play->TopController;
  top->SetPoint(4500);
  g.eng.RunFor(0.2);
  for (auto* star : top->StarList) EXPECT_EQ(star->color.a, 1.0f);
  top->SetPoint(4499);  // fill just under three quarters
  g.eng.RunFor(0.2);
  EXPECT_EQ(top->StarList[2]->color.a, 0.0f);
  EXPECT_EQ(top->StarList[1]->color.a, 1.0f);
  top->SetPoint(9000);  // above full scale: a full bar
  g.eng.RunFor(0.2);
  EXPECT_FLOAT_EQ(top->Slider->fillAmount, 1.0f);
  top->InitUI(0, 3000);
  EXPECT_EQ(top->MaxPoint, 3000);
  EXPECT_FLOAT_EQ(top->Slider->fillAmount, 0.0f);
  for (auto* star : top->StarList) EXPECT_EQ(star->color.a, 1.0f);

  for (auto [t, text] : {std::pair{425, "07 : 05"}, {5940, "99 : 00"}, {5941, "99 : 01"}, {6000, "99 : 00"}}) {
    top->OnSetTime(t);
    EXPECT_EQ(top->ScoreText->text, text);
  }
  EXPECT_EQ(top->minutes, 99);
}

TEST(Display, GoldCardEntryShowsAndTicks) {
  Game g;
  engine::GameObject* o = g.eng.scene()->root()->AddChild("GoldEntry");
  auto* entry = o->AddComponent<game::board::view::TemplateTopObjectController>();
  entry->GoldCard = o->AddChild("Gold")->AddComponent<engine::Image>();
  entry->CheckBox = o->AddChild("Box")->AddComponent<engine::Image>();
  entry->Checker = o->AddChild("Tick")->AddComponent<engine::Image>();
  entry->CheckBoxOn = engine::MakeSprite("art/checkbox_tick.svg");
  entry->CheckBoxOff = engine::MakeSprite("art/checkbox.svg");
  entry->HideGoldCard(true);
  EXPECT_EQ(entry->GoldCard->color, (engine::Color{1, 1, 1, 0}));
  entry->HideGoldCard(false);
  EXPECT_EQ(entry->GoldCard->color, (engine::Color{1, 1, 1, 1}));
  entry->CheckCardTop(true);
  EXPECT_EQ(entry->CheckBox->sprite, entry->CheckBoxOn);
  EXPECT_EQ(entry->Checker->color.a, 1.0f);
  entry->CheckCardTop(false);
  EXPECT_EQ(entry->CheckBox->sprite, entry->CheckBoxOff);
  EXPECT_EQ(entry->Checker->color.a, 0.0f);
}

TEST(Highlight, TogglingRepaintsLockedAndFreeCards) {
  Game g;
  g.Lay(Table({{{0, 32}, {1, 34}, {0, 36}, {1, 120}}}));
  g.Tap("HightLightButton");
  EXPECT_EQ(g.Card(1)->Block->color, C::kLocked);
  for (int id : {0, 2, 3}) EXPECT_EQ(g.Card(id)->Block->color, C::kClear);
  g.Tap("HightLightButton");
  EXPECT_EQ(g.play->LightIcon->sprite, g.play->OffLight);
  EXPECT_EQ(g.Card(1)->Block->color, C::kLocked);
  for (int id : {0, 2, 3}) {
    const engine::Color c = g.Card(id)->Block->color;
    EXPECT_TRUE(c == C::kClear || c == C::kShaded);
  }
  // The overlay only catches taps on the locked card, whatever the mode.
  EXPECT_TRUE(g.Card(1)->Block->raycastTarget);
  EXPECT_FALSE(g.Card(0)->Block->raycastTarget);
}

TEST(Pause, AnyNumberOfResumesLeavesOneLoopOfEach) {
  Game g;
  g.Lay(ThreePairs(), /*drain=*/true);
  g.eng.RunFor(0.5);
  for (int i = 0; i < 3; ++i) g.play->UnPause();
  g.play->StartToLoopPoint();
  g.play->LoopTime();
  const int time = g.play->CurrentTime(), point = g.play->CurrentPoint();
  g.eng.RunFor(3.0);
  EXPECT_EQ(g.play->CurrentTime(), time + 3);
  EXPECT_EQ(g.play->CurrentPoint(), point - 3);
}

TEST(Pause, StopsTheLoopsAndResumeRunsExactlyOneOfEach) {
  Game g;
  g.Lay(ThreePairs(), /*drain=*/true);
  g.eng.RunFor(2.0);
  g.Tap("PauseButton");
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  EXPECT_TRUE(g.play->Pause->activeSelf());
  g.eng.RunFor(3.0);
  const int time = g.play->CurrentTime(), point = g.play->CurrentPoint();
  EXPECT_LE(time, 3);  // at most the tick already under way
  g.Tap("Resume");
  EXPECT_FALSE(g.play->Pause->activeSelf());
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
  g.eng.RunFor(4.0);
  EXPECT_EQ(g.play->CurrentTime(), time + 4);
  EXPECT_EQ(g.play->CurrentPoint(), point - 4);
}

}  // namespace
}  // namespace play_test
