#include "game/board/view/play_game_controller.hpp"

#include <algorithm>
#include <string>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "game/board/blocking.hpp"
#include "game/board/grid.hpp"
#include "game/board/layout.hpp"
#include "game/board/score.hpp"
#include "game/board/shuffle.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/top_object_controller.hpp"
#include "names/navigation_names.hpp"

namespace game::board::view {
namespace rules = ::game::board;
namespace nav = ::names::nav;
using audio::PlaySound;
using audio::SoundIngame;

namespace {

constexpr float kTakeSeconds = 0.6f;     // a taken card shrinks away
constexpr float kPutBackSeconds = 0.4f;  // an undone card grows back
constexpr float kShowDelay = 0.2f;       // the table waits, then grows to full size
constexpr float kShowSeconds = 0.5f;
constexpr float kShuffleSeconds = 0.5f;  // the table shrinks away (or grows before a re-lay)
constexpr float kHintSeconds = 4.0f;
constexpr int kKeepEverySeconds = 5;     // the running clock is kept this often

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

engine::Owner PlayGameController::Life() const { return gameObject()->LifeToken(); }

void PlayGameController::ScaleTable(float to, float seconds, std::function<void()> done) {
  if (TableCard) tweens().Scale(TableCard, {to, to}, seconds, std::move(done));
  else tweens().DelayedCall(seconds, std::move(done), Life());
}

void PlayGameController::Awake() {
  PlayGame = gameObject()->GetComponent<engine::PanelGroup>();
  // The layer distributions.
  const LayerDistributions d = GenerateRandomMap();
  Random2 = d.Random2;
  Random3 = d.Random3;
}

void PlayGameController::Start() {
  if (FirstIndex) {
    StartPosX = FirstIndex->localPosition.x;
    StartPosY = FirstIndex->localPosition.y;
  }
  if (engine::Scene* scene = gameObject()->scene()) scene->navigation().Watch(Life(), [this] { OnNavigationChanged(); });
}

void PlayGameController::Remap(const engine::CloneMap& map) {
  BgPlay = map.Map(BgPlay);
  LightIcon = map.Map(LightIcon);
  Level = map.Map(Level);
  for (auto** o : {&Pause, &Win, &Rate, &Setting, &Tip, &FirstIndex, &TemplateCard, &Selected,
                   &HightLight1, &HightLight2, &TableCard})
    *o = map.Map(*o);
  TopController = map.Map(TopController);
  for (auto*& g : TemplateGroup) g = map.Map(g);
  for (auto*& o : AllCard) o = map.Map(o);
  for (auto*& v : views_) v = map.Map(v);
}

// ---- Set-up -------------------------------------------------------------------------------

void PlayGameController::InitTable() {
  PrepareTable();
  LoadMapData(nullptr);
  if (Host && Host->TipsAtLevelStart()) Show(Tip, true);
  else OnShowRate(false);
}

void PlayGameController::InitTableWith(const Board& layers) {
  PrepareTable();
  LoadMapData(&layers);
  OnShowRate(false);
}

void PlayGameController::PrepareTable() {
  choices_ = Host ? Host->Choices() : TableChoices{};
  // The choice is one of the backgrounds; a scene with fewer of them shows its first, so that
  // the table is never left on the background of the level before.
  int bg = choices_.background;
  if (bg < 0 || bg >= static_cast<int>(BgPlayGame.size())) bg = 0;
  if (BgPlay && !BgPlayGame.empty()) BgPlay->sprite = BgPlayGame[static_cast<std::size_t>(bg)];

  // Tile set 1 has its own faces, overlay and hint markers; a scene without them keeps set 0.
  const bool set1 = choices_.tileSet1;
  MainSpriteCard = set1 && !SpriteCard1.empty() ? SpriteCard1 : SpriteCard;
  const engine::SpriteRef& block = set1 && Block2 ? Block2 : Block1;
  const engine::SpriteRef& hint = set1 && HightLightSpr2 ? HightLightSpr2 : HightLightSpr1;
  if (TemplateCard)
    if (auto* card = TemplateCard->GetComponent<CardTemplateController>(); card && card->Block)
      card->Block->sprite = block;
  if (Selected)
    if (auto* img = Selected->GetComponent<engine::Image>()) img->sprite = block;
  for (engine::GameObject* marker : {HightLight1, HightLight2})
    if (marker)
      if (auto* img = marker->GetComponent<engine::Image>()) img->sprite = hint;

  ResumePlay(table_);
  Show(Pause, false);
  Show(Win, false);
}

void PlayGameController::LoadMapData(const Board* given) {
  ClearCache();
  InitListCard(given);
  FilterPerLayer();
  StartToLoopPoint();
  LoopTime();
  // The table starts with highlight mode off; the stored choice turns it on with this repaint.
  if (choices_.highlight) {
    ApplyHighlight();
  } else {
    for (int id : table_.laid)
      if (CardTemplateController* c = View(id)) c->HightLight();
    if (LightIcon) LightIcon->sprite = OffLight;
  }
}

void PlayGameController::ClearCache() {
  tweens().CancelAll();
  StopClock();
  // The hint's own timer is gone with the tweens; its markers would point into the old table.
  if (isAnimHightlight) OffHint();
  takeTweens_.clear();
  if (engine::Scene* scene = gameObject()->scene())
    for (engine::GameObject* o : AllCard) scene->Destroy(o);
  AllCard.clear();
  views_.clear();
  // A fresh table: no cards, no selection, no history, no shuffle run. A re-lay still scheduled
  // by the old table went with the tweens; its flag goes with the old table too.
  table_ = {};
  // The bar shows a full score until the next table starts play (or a kept one comes back).
  if (TopController) TopController->SetPoint(tuning.maxPoint);
  Show(Selected, false);
  canClick = true;
  won_ = false;
  played_ = false;
  resume_.reset();
  resumePause_.reset();
  stats_ = {};
}

void PlayGameController::SetLevel() {
  const int level = Host ? Host->LevelToPlay() : 0;
  if (level <= 0) return;
  CurrentLevel = level;
  if (Level) Level->text = std::to_string(CurrentLevel);
}

void PlayGameController::InitListCard(const Board* given) {
  SetLevel();
  CurrentLevel = std::max(CurrentLevel, 1);
  CurMaxCard = CurMaxCardFor(CurrentLevel);

  if (given) {
    // A hand-made table: its cards are numbered in board order.
    Board laid = *given;
    int id = 0;
    for (auto& layer : laid)
      for (CardBase& c : layer) c.Id = id++;
    table_ = TableOf(laid);
    CurMaxCard = static_cast<int>(table_.cards.size() / 2);
  } else {
    // The rules pick the distribution and lay it; every card of the pool gets a cell.
    table_ = NewTable(LayerDistributions{Random2, Random3}, CurrentLevel, static_cast<int>(MainSpriteCard.size()),
                      random());
  }
  StartPlay(table_, tuning);
  MakeCardViews();
}

void PlayGameController::MakeCardViews() {
  engine::Scene* scene = gameObject()->scene();
  if (!scene || !TemplateCard) return;
  for (const CardState& card : table_.cards) {
    engine::GameObject* obj = scene->Instantiate(TemplateCard, TemplateCard->parent());
    obj->name = "Card_" + std::to_string(card.id);
    auto* view = obj->GetComponent<CardTemplateController>();
    CardBase record = RecordOf(card);
    record.CanClick = false;
    view->Show(record);
    AllCard.push_back(obj);
    views_.push_back(view);
  }
}

void PlayGameController::FilterPerLayer() {
  for (int id : table_.laid) LayCard(id);
  const auto unlaid = std::count_if(table_.cards.begin(), table_.cards.end(), [](const CardState& c) { return !c.onTable; });
  if (unlaid > 0)
    engine::Log(std::to_string(unlaid) + " cards of level " + std::to_string(CurrentLevel) +
                " found no cell");
  OnCheckBlockAllCard();
}

CardTemplateController* PlayGameController::View(int id) const {
  if (id < 0 || id >= static_cast<int>(views_.size())) return nullptr;
  return views_[static_cast<std::size_t>(id)];
}

engine::Vec2 PlayGameController::CellPosition(int position) const {
  return {StartPosX + static_cast<float>(Column(position)) * WidthPerCard,
          StartPosY - static_cast<float>(Row(position)) * HeightPerCard};
}

void PlayGameController::LayCard(int id) {
  CardTemplateController* view = View(id);
  if (!view) return;
  const CardState& card = table_.cards[static_cast<std::size_t>(id)];
  engine::GameObject* obj = view->gameObject();
  if (card.layer >= 0 && card.layer < static_cast<int>(TemplateGroup.size()))
    obj->SetParent(TemplateGroup[static_cast<std::size_t>(card.layer)]);
  obj->localScale = {1, 1};
  obj->localPosition = CellPosition(card.cell);
  obj->SetActive(true);
  view->Show(RecordOf(card));
}

// ---- Recomputation ------------------------------------------------------------------------

void PlayGameController::OnCheckBlockAllCard() { CheckBlockPerCard(); }

void PlayGameController::CheckBlockPerCard() { CheckBlock(false); }

void PlayGameController::ShowTable() {
  for (const auto& layer : table_.layers) {
    for (int id : layer) {
      CardTemplateController* view = View(id);
      if (!view) continue;
      const CardState& card = table_.cards[static_cast<std::size_t>(id)];
      CardBase record = RecordOf(card);
      record.CanClick = false;
      view->Show(record);
      view->LockClick(!card.free);
    }
  }
}

void PlayGameController::CheckBlock(bool endsShuffle) {
  rules::CheckBlockPerCard(table_);
  ShowTable();
  switch (DecideAfterCheck(table_)) {
    case AfterCheck::Win:
      WinGame();
      break;
    case AfterCheck::Shuffle:
      Shuffle(endsShuffle);
      break;
    case AfterCheck::ShowTable:
      tweens().DelayedCall(
          kShowDelay,
          [this] {
            ScaleTable(1, kShowSeconds, [this] {
              canClick = true;
              EndShuffleRun(table_);
            });
          },
          Life());
      break;
  }
  KeepTable();
}

// ---- Moves --------------------------------------------------------------------------------

void PlayGameController::OnSelectCardClick(CardTemplateController* card) {
  if (!canClick || !card) return;
  const int id = card->CurrentCard.Id;
  if (!IsFreeCard(table_, id)) return;
  if (isAnimHightlight) {
    tweens().Cancel(hintTween);
    OffHint();
  }
  const TapResult result = SelectCard(table_, id);
  switch (result) {
    case TapResult::Ignored:
      return;
    case TapResult::Selected:
      if (Selected) {
        Show(Selected, true);
        Selected->SetWorldPosition(card->gameObject()->WorldPosition());
      }
      PlaySound(*this, SoundIngame::FlipCard);
      return;
    case TapResult::Matched: {
      PlaySound(*this, SoundIngame::MatchCard);
      const TakenPair pair = table_.undo.back();
      DisappearCard(View(pair.first));
      DisappearCard(View(pair.second));
      MatchBonus(table_);
      ++stats_.matches;
      PlayerChanged();
      break;
    }
    case TapResult::NoMatch:
      PlaySound(*this, SoundIngame::NoMatch);
      break;
    case TapResult::SameCard:
      break;
  }
  Show(Selected, false);
}

void PlayGameController::OnBlockClick() { PlaySound(*this, SoundIngame::NoMatch); }

void PlayGameController::OnBgClick() {
  if (!canClick) return;
  ClearSelection(table_);
  Show(Selected, false);
}

void PlayGameController::DisappearCard(CardTemplateController* card) {
  canClick = false;
  if (!card) return;
  // While it shrinks, taps go through it to whatever lies below.
  card->SetCatchesTaps(false);
  const int id = card->CurrentCard.Id;
  takeTweens_[id] = tweens().Scale(card->gameObject(), {0, 0}, kTakeSeconds, [this, id] {
    takeTweens_.erase(id);
    canClick = true;
    CheckBlockPerCard();
  });
}

void PlayGameController::AppearCard(CardTemplateController* card) {
  canClick = false;
  if (!card) return;
  const int id = card->CurrentCard.Id;
  PutBack(table_, id);
  card->SetCatchesTaps(true);
  // Input can open while a taken pair still shrinks (an earlier recomputation's show); left
  // running, the shrink would outlast the growth and leave the card on the table at size 0.
  if (const auto it = takeTweens_.find(id); it != takeTweens_.end()) {
    tweens().Cancel(it->second);
    takeTweens_.erase(it);
  }
  CheckBlockPerCard();
  tweens().Scale(card->gameObject(), {1, 1}, kPutBackSeconds, [this] { canClick = true; });
}

void PlayGameController::OnUndoClick() {
  if (!canClick) return;
  // The history forgets the pair first: the put-back recomputations may start a shuffle, which
  // empties what is left of it.
  const std::optional<TakenPair> last = PopUndo(table_);
  if (!last) return;
  const TakenPair pair = *last;
  AppearCard(View(pair.first));
  AppearCard(View(pair.second));
  UndoMatchBonus(table_);
  PlayerChanged();
}

// ---- Aids and the dead table ----------------------------------------------------------------

void PlayGameController::OnHightLightClick() {
  if (isAnimHightlight) return;
  // While a shuffle hides the table (or a re-lay is due) the free cards on show are about to
  // change: a hint now would mark a pair that no longer matches, so it is not given nor charged.
  // Nor is one given once the last pair is taken.
  if (!AidsOpen(table_)) return;
  ChargeHint(table_);
  if (TopController) TopController->SetPoint(table_.point);
  PlayerChanged();
  OnBgClick();
  const auto pair = HintPair(table_);
  if (!pair) return;
  isAnimHightlight = true;
  if (HightLight1) {
    Show(HightLight1, true);
    HightLight1->SetWorldPosition(AllCard[static_cast<std::size_t>(pair->second)]->WorldPosition());
  }
  if (HightLight2) {
    Show(HightLight2, true);
    HightLight2->SetWorldPosition(AllCard[static_cast<std::size_t>(pair->first)]->WorldPosition());
  }
  hintTween = tweens().DelayedCall(kHintSeconds, [this] { OffHint(); }, Life());
}

void PlayGameController::OffHint() {
  isAnimHightlight = false;
  Show(HightLight1, false);
  Show(HightLight2, false);
}

void PlayGameController::HideHintForNewDeal() {
  if (!isAnimHightlight) return;
  tweens().Cancel(hintTween);
  OffHint();
}

void PlayGameController::OnHightLight() {
  if (ApplyHighlight()) PlayerChanged();
}

bool PlayGameController::ApplyHighlight() {
  if (!ToggleHighlight(table_)) return false;
  if (LightIcon) LightIcon->sprite = table_.highlight ? OnLight : OffLight;
  for (int id : table_.laid)
    if (CardTemplateController* c = View(id)) c->HightLight();
  return true;
}


void PlayGameController::OnShuffleClick() {
  if (PlayOver(table_)) return;
  // Every request that goes ahead counts into the run.
  const int before = table_.run.continousShuffle;
  Shuffle(false);
  if (table_.run.continousShuffle != before) PlayerChanged();
}

void PlayGameController::Shuffle(bool endsShuffle) {
  // A press during an animation is ignored; the requests of a forced run go ahead.
  if (!canClick && !table_.run.isShuffleLose && !endsShuffle) return;
  canClick = false;
  const ShuffleStep step = RequestShuffle(table_);
  ChargeShuffle(table_, step);
  if (TopController) TopController->SetPoint(table_.point);
  KeepTable();

  if (step.relay) {
    if (step.dropped) return;
    ScaleTable(1, kShuffleSeconds, [this] {
      RelayDue(table_);
      RandomRemainCard();
      RelayDone(table_);
    });
    return;
  }
  ScaleTable(0, kShuffleSeconds, [this] {
    DealPictures(table_, random());
    HideHintForNewDeal();
    ++stats_.shuffles;
    CheckBlock(true);
  });
}

void PlayGameController::RandomRemainCard() {
  rules::Relay(table_, random());
  // The cards move: a hint showing would mark the cells they left.
  HideHintForNewDeal();
  for (int id : table_.laid) LayCard(id);
  ++stats_.relays;
  OnCheckBlockAllCard();
}

// ---- Score, clock, win ----------------------------------------------------------------------

// Each loop is one routine: starting it again ends the one before, so exactly one of each runs.
// Under a layer that covers the table the loop is held with what was left of its tick, and goes
// on from there once the table is uncovered: as on a phone, whose frames stop under an ad.
void PlayGameController::StartToLoopPoint() {
  StartLoop(point_, table_.tuning.tickSeconds, [this](float first) { return PointLoop(first); });
}

void PlayGameController::LoopTime() {
  StartLoop(time_, table_.tuning.tickSeconds, [this](float first) { return TimeLoop(first); });
}

void PlayGameController::StartLoop(TickLoop& loop, float first, const std::function<engine::Routine(float)>& make) {
  loop.routine.Cancel();
  loop.held.reset();
  loop.make = make;
  if (TableCovered()) loop.held = first;
  else loop.routine = tweens().Start(make(first), Life());
}

void PlayGameController::StopClock() {
  for (TickLoop* loop : {&point_, &time_}) {
    loop->routine.Cancel();
    loop->held.reset();
  }
}

bool PlayGameController::TableCovered() const {
  const engine::Scene* scene = gameObject()->scene();
  if (!scene) return false;
  const engine::Navigation& n = scene->navigation();
  // The tip page leaves the clock running. Behind another screen the table is not played (after
  // the last level its table is built again behind the level select); between screens, on the way
  // to the table, the clock runs as it always has.
  const bool elsewhere = !n.Screens().empty() && !n.Showing(nav::Play);
  return elsewhere || n.OpenBesides({nav::Tip});
}

bool PlayGameController::ClockRuns() const {
  return ClockCounts(table_) && !TableCovered() && (point_.routine.Running() || time_.routine.Running());
}

void PlayGameController::OnNavigationChanged() {
  const bool covered = TableCovered();
  for (TickLoop* loop : {&point_, &time_}) {
    if (covered && loop->routine.Running()) {
      loop->held = std::max(0.0f, static_cast<float>(loop->due - engine().Now()));
      loop->routine.Cancel();
    } else if (!covered && loop->held && loop->make) {
      const float left = *loop->held;
      loop->held.reset();
      loop->routine = tweens().Start(loop->make(left), Life());
    }
  }
}

// The conditions are read when a tick is scheduled; the covering layers hold a tick under way
// and the win stops it, so the tick itself finds the status Normal.
engine::Routine PlayGameController::PointLoop(float first) {
  float wait = first;
  while (DrainRuns(table_)) {
    point_.due = engine().Now() + wait;
    co_await engine::WaitSeconds{wait};
    wait = table_.tuning.tickSeconds;
    DrainTick(table_);
    if (TopController) TopController->SetPoint(table_.point);
  }
}

engine::Routine PlayGameController::TimeLoop(float first) {
  float wait = first;
  while (ClockCounts(table_)) {
    time_.due = engine().Now() + wait;
    co_await engine::WaitSeconds{wait};
    wait = table_.tuning.tickSeconds;
    ClockTick(table_);
    if (TopController) TopController->OnSetTime(table_.seconds);
    if (table_.seconds - keptSeconds_ >= kKeepEverySeconds) KeepTable();
  }
}

void PlayGameController::WinGame() {
  // The last match ends two take animations in one frame, and each recomputes; the table is
  // won once.
  if (won_) return;
  won_ = true;
  const WinOutcome outcome = WinPlay(table_);
  // The clock stops with the last pair: the dialog shows the time the clock shows.
  StopClock();
  PlaySound(*this, SoundIngame::Win);
  OnShowRate(false);
  if (Host) Host->Won(outcome);
  Show(Win, true);
}

// ---- Screen and dialogs ---------------------------------------------------------------------

void PlayGameController::ShowPlayGame() {
  if (!PlayGame) return;
  PlayGame->alpha = 1;
  PlayGame->blocksRaycasts = true;
  PlayGame->gameObject()->localPosition = {0, 0};
  if (engine::Scene* scene = gameObject()->scene()) scene->navigation().ShowScreen(nav::Play);
  if (resume_) LayResumedTable();
}

void PlayGameController::HidePlayGame() {
  if (!PlayGame) return;
  PlayGame->alpha = 0;
  PlayGame->blocksRaycasts = false;
  PlayGame->gameObject()->localPosition = {10000, 10000};
  if (engine::Scene* scene = gameObject()->scene()) scene->navigation().HideScreen(nav::Play);
}

void PlayGameController::OnPauseGameClick() {
  PlaySound(*this, SoundIngame::Click);
  // Without a pause dialog nobody could resume: the game then stays running.
  // Once the last pair is taken the win is on its way: there is nothing to pause.
  if (!Pause || !PausePlay(table_)) return;
  Show(Pause, true);
  if (Host) Host->DialogOpened();
}

void PlayGameController::OnSettingClick() {
  PlaySound(*this, SoundIngame::Click);
  if (!Setting || !PausePlay(table_)) return;
  if (Host) Host->DialogOpened();
  Show(Setting, true);
}

void PlayGameController::UnPause() {
  ResumePlay(table_);
  // Starting a loop ends its pending tick: exactly one of each runs after a resume.
  LoopTime();
  StartToLoopPoint();
}

void PlayGameController::OnShowRate(bool) {
  if (Host) Host->CountForRate();
}

}  // namespace game::board::view

// ---- The table kept to come back to ------------------------------------------------------------

namespace game::board::view {

void PlayGameController::PlayerChanged() {
  played_ = true;
  KeepTable();
}

// A change is kept once it is whole: one write after the tap, tween or tick that made it, never
// from the middle of an undo or a shuffle request.
void PlayGameController::KeepTable() {
  if (!played_ || tweens().IsRunning(keepCall_)) return;
  keepCall_ = tweens().DelayedCall(0, [this] { WriteKeptTable(); }, Life());
}

void PlayGameController::WriteKeptTable() {
  // Only a settled table is kept: a taken pair once its take ends and the free cards are known
  // again, a shuffle once it has dealt and the table shows. Laid from the record, the table then
  // shows what the player saw, score and clock included. A won table is not kept at all.
  if (!played_ || won_ || PlayOver(table_) || !takeTweens_.empty() || TableAboutToChange(table_) || !Host) return;
  Host->KeepTable(CurrentLevel, table_);
  keptSeconds_ = table_.seconds;
}

void PlayGameController::ResumeTable(Table table) { resume_ = std::move(table); }

void PlayGameController::LayResumedTable() {
  Table stored = std::move(*resume_);
  PrepareTable();
  ClearCache();
  SetLevel();
  CurrentLevel = std::max(CurrentLevel, 1);
  table_ = std::move(stored);
  table_.selected.reset();
  table_.status = GameStatus::Normal;
  CurMaxCard = static_cast<int>(table_.cards.size() / 2);
  MakeCardViews();
  for (int id : table_.laid) {
    LayCard(id);
    // A taken card waits, shrunk away, for an undo to grow it back.
    if (!table_.cards[static_cast<std::size_t>(id)].onTable)
      if (CardTemplateController* view = View(id)) {
        view->gameObject()->localScale = {0, 0};
        view->SetCatchesTaps(false);
      }
  }
  played_ = true;
  keptSeconds_ = table_.seconds;
  if (TopController) {
    TopController->SetPoint(table_.point);
    TopController->OnSetTime(table_.seconds);
  }
  // A record kept while a deal or a re-lay was due has it made now, in the order it was asked.
  const bool dealt = table_.run.hiddenDeals > 0;
  while (table_.run.hiddenDeals > 0) DealPictures(table_, random());
  if (table_.run.blockDup) {
    RelayDue(table_);
    RandomRemainCard();
    RelayDone(table_);
  } else {
    rules::CheckBlockPerCard(table_);
    if (dealt || DecideAfterCheck(table_) == AfterCheck::Win) {
      CheckBlock(dealt);
    } else {
      // The table shows as it did. A dead one (an undo can leave one) waits for the player's
      // shuffle, as it did; a live one ends its shuffle run, as showing it did.
      ShowTable();
      if (DecideAfterCheck(table_) == AfterCheck::ShowTable) EndShuffleRun(table_);
      if (TableCard) TableCard->localScale = {1, 1};
    }
  }
  for (int id : table_.laid)
    if (CardTemplateController* c = View(id)) c->HightLight();
  if (LightIcon) LightIcon->sprite = table_.highlight ? OnLight : OffLight;
  StartToLoopPoint();
  LoopTime();
  // The pause dialog opens once the overlay has gone: no layer opens on a screen still in its
  // transition.
  auto due = std::make_shared<int>(0);
  resumePause_ = due;
  if (engine::Scene* scene = gameObject()->scene()) scene->navigation().Watch(due, [this] { OpenResumePause(); });
  OpenResumePause();
}

void PlayGameController::OpenResumePause() {
  const engine::Scene* scene = gameObject()->scene();
  if (!resumePause_ || !scene || scene->navigation().InTransition() || !scene->navigation().Showing(nav::Play)) return;
  resumePause_.reset();
  // As its button opens it; a table won as it was laid has no pause.
  if (!Pause || !PausePlay(table_)) return;
  Show(Pause, true);
  if (Host) Host->DialogOpened();
}

}  // namespace game::board::view
