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
#include "game/board/view/win_game_controller.hpp"
#include "game/flow/pref_keys.hpp"
#include "game/flow/screens/scene_manager.hpp"

namespace game::board {
namespace rules = ::game::board;
using audio::PlaySound;
using audio::SoundIngame;
using flow::SceneManager;
namespace pref = flow::pref;

namespace {

constexpr float kTakeSeconds = 0.6f;     // a taken card shrinks away
constexpr float kPutBackSeconds = 0.4f;  // an undone card grows back
constexpr float kShowDelay = 0.2f;       // the table waits, then grows to full size
constexpr float kShowSeconds = 0.5f;
constexpr float kShuffleSeconds = 0.5f;  // the table shrinks away (or grows before a re-lay)
constexpr float kHintSeconds = 4.0f;
constexpr float kTick = 1.0f;            // the score and clock loops

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

template <class T>
void Erase(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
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
  if (Win) winController_ = Win->GetComponent<WinGameController>();
}

void PlayGameController::Start() {
  if (FirstIndex) {
    StartPosX = FirstIndex->localPosition.x;
    StartPosY = FirstIndex->localPosition.y;
  }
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
}

// ---- Set-up -------------------------------------------------------------------------------

void PlayGameController::InitTable() {
  PrepareTable();
  LoadMapData(nullptr);
  if (SceneManager::instance && SceneManager::instance->IsOffTip()) Show(Tip, true);
  else OnShowRate(false);
}

void PlayGameController::InitTableWith(const Board& layers) {
  PrepareTable();
  LoadMapData(&layers);
  OnShowRate(false);
}

void PlayGameController::PrepareTable() {
  auto& store = prefs();
  const int bg = pref::Get(store, pref::BgPlayGames);
  if (BgPlay && bg >= 0 && bg < static_cast<int>(BgPlayGame.size()))
    BgPlay->sprite = BgPlayGame[static_cast<std::size_t>(bg)];

  // Tile set 1 has its own faces, overlay and hint markers; a scene without them keeps set 0.
  const bool set1 = pref::Get(store, pref::TileSet) == 1;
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

  CurrentStatus = GameStatus::Normal;
  Show(Pause, false);
  Show(Win, false);
}

void PlayGameController::LoadMapData(const Board* given) {
  CurrentTime = 0;
  ClearCache();
  InitListCard(given);
  FilterPerLayer(given);
  StartToLoopPoint();
  LoopTime();
  // The first recomputation above painted with the old table's mode; this repaint follows the
  // new one.
  IsHightLight = false;
  if (pref::Get(prefs(), pref::DefaultHight) != 0) {
    OnHightLight();
  } else {
    for (CardTemplateController* c : AllCardTemplateHandler) c->HightLight();
    if (LightIcon) LightIcon->sprite = OffLight;
  }
}

void PlayGameController::ClearCache() {
  tweens().CancelAll();
  // The hint's own timer is gone with the tweens; its markers would point into the old table.
  if (isAnimHightlight) OffHint();
  pointTween_ = timeTween_ = 0;
  takeTweens_.clear();
  continousShuffle = 0;
  isShuffleLose = false;
  // A re-lay still scheduled by the old table was cancelled with the tweens; left set, the
  // flag would refuse every re-lay of the new table and its shuffle runs would end nowhere.
  blockDup = false;
  if (engine::Scene* scene = gameObject()->scene())
    for (engine::GameObject* o : AllCard) scene->Destroy(o);
  CurrentPoint = MaxPoint;
  if (TopController) TopController->SetPoint(MaxPoint);
  CardPerLayerIndex.clear();
  indexPerLayer.clear();
  AllCardTemplate.clear();
  AllCard.clear();
  AllCardTemplateHandler.clear();
  CardPerLayer.clear();
  FirstListCard.clear();
  SecondListCard.clear();
  ListCardCanClick.clear();
  Show(Selected, false);
  isSelected = false;
  preSelectedCard = nullptr;
  canClick = true;
  won_ = false;
  stats_ = {};
}

void PlayGameController::SetLevel() {
  if (!SceneManager::instance || !SceneManager::instance->CurrentMapData) return;
  CurrentLevel = SceneManager::instance->CurrentMapData->Level;
  auto& store = prefs();
  if (pref::Get(store, pref::LevelMax) < CurrentLevel) pref::Set(store, pref::LevelMax, CurrentLevel);
  if (Level) Level->text = std::to_string(CurrentLevel);
}

void PlayGameController::InitListCard(const Board* given) {
  SceneManager* sm = SceneManager::instance;
  if (sm && !sm->CurrentMapData) sm->SelectLevel(sm->LastLevel);
  SetLevel();
  if (!sm || !sm->CurrentMapData) CurrentLevel = std::max(CurrentLevel, 1);
  CurMaxCard = CurMaxCardFor(CurrentLevel);

  std::vector<CardBase> records;
  if (given) {
    for (const auto& layer : *given) records.insert(records.end(), layer.begin(), layer.end());
    for (std::size_t i = 0; i < records.size(); ++i) records[i].Id = static_cast<int>(i);
    CurMaxCard = static_cast<int>(records.size() / 2);
  } else {
    records = rules::InitListCard(CurMaxCard, static_cast<int>(MainSpriteCard.size()));
  }
  engine::Scene* scene = gameObject()->scene();
  if (!scene || !TemplateCard) return;
  for (const CardBase& record : records) {
    engine::GameObject* obj = scene->Instantiate(TemplateCard, TemplateCard->parent());
    obj->name = "Card_" + std::to_string(record.Id);
    auto* card = obj->GetComponent<CardTemplateController>();
    card->CurrentCard = record;
    card->CurrentCard.CanClick = false;
    card->ResetImageCardIndex();
    AllCardTemplate.push_back(card);
    AllCard.push_back(obj);
  }
}

void PlayGameController::FilterPerLayer(const Board* given) {
  // The rules pick the distribution and lay it; every card of the pool gets a cell.
  Board board;
  if (given) {
    board = *given;
    int id = 0;
    for (auto& layer : board)
      for (CardBase& c : layer) c.Id = id++;
  } else {
    std::vector<CardBase> pool;
    for (CardTemplateController* c : AllCardTemplate) pool.push_back(c->CurrentCard);
    LayerDistributions d{Random2, Random3};
    board = rules::FilterPerLayer(d, CurrentLevel, std::move(pool), random());
  }
  std::vector<CardTemplateController*> byId(AllCardTemplate.size(), nullptr);
  for (CardTemplateController* c : AllCardTemplate)
    if (c->CurrentCard.Id >= 0 && c->CurrentCard.Id < static_cast<int>(byId.size()))
      byId[static_cast<std::size_t>(c->CurrentCard.Id)] = c;
  for (std::size_t l = 0; l < board.size() && l < TemplateGroup.size(); ++l) {
    CardPerLayer.emplace_back();
    for (const CardBase& record : board[l]) {
      if (record.Id < 0 || record.Id >= static_cast<int>(byId.size()) || !byId[static_cast<std::size_t>(record.Id)])
        continue;
      CardTemplateController* card = byId[static_cast<std::size_t>(record.Id)];
      LayCard(card, static_cast<int>(l), record.Position);
      CardPerLayer[l].push_back(card);
      Erase(AllCardTemplate, card);
      AllCardTemplateHandler.push_back(card);
    }
  }
  if (!AllCardTemplate.empty())
    engine::Log(std::to_string(AllCardTemplate.size()) + " cards of level " + std::to_string(CurrentLevel) +
                " found no cell");
  OnCheckBlockAllCard();
}

engine::Vec2 PlayGameController::CellPosition(int position) const {
  return {StartPosX + static_cast<float>(Column(position)) * WidthPerCard,
          StartPosY - static_cast<float>(Row(position)) * HeightPerCard};
}

void PlayGameController::LayCard(CardTemplateController* card, int layer, int position) {
  card->CurrentCard.CardLayer = layer;
  card->CurrentCard.Position = position;
  engine::GameObject* obj = card->gameObject();
  obj->SetParent(TemplateGroup[static_cast<std::size_t>(layer)]);
  obj->localScale = {1, 1};
  obj->localPosition = CellPosition(position);
  obj->SetActive(true);
}

// ---- Recomputation ------------------------------------------------------------------------

Board PlayGameController::BoardOfTable() const {
  Board board;
  for (const auto& layer : CardPerLayer) {
    board.emplace_back();
    for (const CardTemplateController* c : layer) board.back().push_back(c->CurrentCard);
  }
  return board;
}

std::vector<int> PlayGameController::FreePictures() const {
  std::vector<int> out;
  out.reserve(ListCardCanClick.size());
  for (const CardTemplateController* c : ListCardCanClick) out.push_back(c->CurrentCard.CardIndex);
  return out;
}

void PlayGameController::OnCheckBlockAllCard() {
  CardPerLayerIndex.clear();
  for (const auto& layer : CardPerLayer) {
    CardPerLayerIndex.emplace_back();
    for (const CardTemplateController* c : layer) CardPerLayerIndex.back().push_back(c->CurrentCard.Position);
  }
  CheckBlockPerCard();
}

void PlayGameController::CheckBlockPerCard() { CheckBlock(false); }

void PlayGameController::CheckBlock(bool endsShuffle) {
  ListCardCanClick.clear();
  Board board = BoardOfTable();
  rules::CheckBlockPerCard(board);
  for (std::size_t l = 0; l < CardPerLayer.size(); ++l) {
    for (std::size_t s = 0; s < CardPerLayer[l].size(); ++s) {
      CardTemplateController* card = CardPerLayer[l][s];
      card->CurrentCard.CanClick = false;
      card->LockClick(!board[l][s].CanClick);
      if (card->CurrentCard.CanClick) ListCardCanClick.push_back(card);
    }
  }
  switch (DecideAfterCheck(FreePictures())) {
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
              continousShuffle = 0;
              isShuffleLose = false;
            });
          },
          Life());
      break;
  }
}

// ---- Moves --------------------------------------------------------------------------------

void PlayGameController::OnSelectCardClick(CardTemplateController* card) {
  if (!canClick || !card) return;
  // Only a free card on the table can be taken. A card already taken may still be shrinking
  // away when input opens again; taking it a second time would pair a card that is gone.
  if (std::find(ListCardCanClick.begin(), ListCardCanClick.end(), card) == ListCardCanClick.end()) return;
  if (isAnimHightlight) {
    tweens().Cancel(hintTween);
    OffHint();
  }
  if (isSelected) {
    if (!preSelectedCard) return;
    // An undo leaves the selection alone but can cover the selected card again: a covered card
    // is no part of a pair.
    const bool selectedFree = preSelectedCard->CurrentCard.CanClick;
    if (preSelectedCard == card) {
      // The same card twice is no pair: taking it would leave its partner alone for good.
    } else if (selectedFree && preSelectedCard->CurrentCard.CardIndex == card->CurrentCard.CardIndex) {
      PlaySound(SoundIngame::MatchCard);
      FirstListCard.push_back(preSelectedCard);
      SecondListCard.push_back(card);
      DisappearCard(preSelectedCard);
      DisappearCard(card);
      CurrentPoint += PointPerMatch;
      ++stats_.matches;
    } else {
      PlaySound(SoundIngame::NoMatch);
    }
    preSelectedCard = nullptr;
    isSelected = false;
    Show(Selected, false);
    return;
  }
  isSelected = true;
  if (Selected) {
    Show(Selected, true);
    Selected->SetWorldPosition(card->gameObject()->WorldPosition());
  }
  preSelectedCard = card;
  PlaySound(SoundIngame::FlipCard);
}

void PlayGameController::OnBlockClick() { PlaySound(SoundIngame::NoMatch); }

void PlayGameController::OnBgClick() {
  if (!canClick) return;
  preSelectedCard = nullptr;
  isSelected = false;
  Show(Selected, false);
}

void PlayGameController::DisappearCard(CardTemplateController* card) {
  canClick = false;
  const auto layer = static_cast<std::size_t>(card->CurrentCard.CardLayer);
  if (layer < CardPerLayerIndex.size()) Erase(CardPerLayerIndex[layer], card->CurrentCard.Position);
  if (layer < CardPerLayer.size()) Erase(CardPerLayer[layer], card);
  Erase(ListCardCanClick, card);
  // While it shrinks, taps go through it to whatever lies below.
  card->SetCatchesTaps(false);
  takeTweens_[card] = tweens().Scale(card->gameObject(), {0, 0}, kTakeSeconds, [this, card] {
    takeTweens_.erase(card);
    canClick = true;
    CheckBlockPerCard();
  });
}

void PlayGameController::AppearCard(CardTemplateController* card) {
  canClick = false;
  const auto layer = static_cast<std::size_t>(card->CurrentCard.CardLayer);
  if (CardPerLayerIndex.size() <= layer) CardPerLayerIndex.resize(layer + 1);
  if (CardPerLayer.size() <= layer) CardPerLayer.resize(layer + 1);
  CardPerLayerIndex[layer].push_back(card->CurrentCard.Position);
  CardPerLayer[layer].push_back(card);
  card->SetCatchesTaps(true);
  // Input can open while a taken pair still shrinks (an earlier recomputation's show); left
  // running, the shrink would outlast the growth and leave the card on the table at size 0.
  if (const auto it = takeTweens_.find(card); it != takeTweens_.end()) {
    tweens().Cancel(it->second);
    takeTweens_.erase(it);
  }
  CheckBlockPerCard();
  tweens().Scale(card->gameObject(), {1, 1}, kPutBackSeconds, [this] { canClick = true; });
}

void PlayGameController::OnUndoClick() {
  if (!canClick || FirstListCard.empty()) return;
  const std::size_t i = FirstListCard.size() - 1;
  CardTemplateController* first = FirstListCard[i];
  CardTemplateController* second = SecondListCard[i];
  AppearCard(first);
  AppearCard(second);
  if (CurrentPoint >= 1) CurrentPoint -= PointPerMatch;
  // The put-back recomputations may have started a shuffle, which empties the history.
  if (i < FirstListCard.size() && FirstListCard[i] == first) FirstListCard.erase(FirstListCard.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < SecondListCard.size() && SecondListCard[i] == second) SecondListCard.erase(SecondListCard.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- Aids and the dead table ----------------------------------------------------------------

void PlayGameController::OnHightLightClick() {
  if (isAnimHightlight) return;
  CurrentPoint = Charge(CurrentPoint, HintPoint);
  if (TopController) TopController->SetPoint(CurrentPoint);
  OnBgClick();
  const auto pair = FindHintPair(FreePictures());
  if (!pair) return;
  CardTemplateController* a = ListCardCanClick[static_cast<std::size_t>(pair->first)];
  CardTemplateController* b = ListCardCanClick[static_cast<std::size_t>(pair->second)];
  isAnimHightlight = true;
  if (HightLight1) {
    Show(HightLight1, true);
    HightLight1->SetWorldPosition(b->gameObject()->WorldPosition());
  }
  if (HightLight2) {
    Show(HightLight2, true);
    HightLight2->SetWorldPosition(a->gameObject()->WorldPosition());
  }
  hintTween = tweens().DelayedCall(kHintSeconds, [this] { OffHint(); }, Life());
}

void PlayGameController::OffHint() {
  isAnimHightlight = false;
  Show(HightLight1, false);
  Show(HightLight2, false);
}

void PlayGameController::OnHightLight() {
  IsHightLight = !IsHightLight;
  if (LightIcon) LightIcon->sprite = IsHightLight ? OnLight : OffLight;
  for (CardTemplateController* c : AllCardTemplateHandler) c->HightLight();
}

bool PlayGameController::OnCheckLose() const { return rules::OnCheckLose(FreePictures()); }

void PlayGameController::OnShuffleClick() { Shuffle(false); }

void PlayGameController::Shuffle(bool endsShuffle) {
  // A press during an animation is ignored; the requests of a forced run go ahead.
  if (!canClick && !isShuffleLose && !endsShuffle) return;
  canClick = false;
  FirstListCard.clear();
  SecondListCard.clear();
  const ShuffleRequest request = ClassifyShuffleRequest(continousShuffle);
  if (!request.paid) isShuffleLose = true;
  else CurrentPoint -= ShufflePoint;
  if (CurrentPoint < 0) CurrentPoint = 0;
  if (TopController) TopController->SetPoint(CurrentPoint);

  ++continousShuffle;

  if (request.relay) {
    if (blockDup) return;
    blockDup = true;
    ScaleTable(1, kShuffleSeconds, [this] {
      continousShuffle = 0;
      RandomRemainCard();
      isShuffleLose = false;
      blockDup = false;
    });
    return;
  }
  ScaleTable(0, kShuffleSeconds, [this] {
    // The pictures are dealt from the table as it is now, not as it was at the request: two
    // requests can fall in one frame, the first one's table can be shown and played on before
    // the second one ends, and a stale deal would then hand out pictures of cards already taken
    // (leaving pictures without partners, and a table that can never be cleared).
    std::vector<int> snapshot;
    for (const auto& layer : CardPerLayer)
      for (const CardTemplateController* c : layer) snapshot.push_back(c->CurrentCard.CardIndex);
    const std::vector<int> dealt = ShufflePictures(std::move(snapshot), random());
    std::size_t i = 0;
    for (auto& layer : CardPerLayer) {
      for (CardTemplateController* c : layer) {
        if (i >= dealt.size()) break;
        c->CurrentCard.CardIndex = dealt[i++];
        c->ResetImageCardIndex();
      }
    }
    ++stats_.shuffles;
    CheckBlock(true);
  });
}

void PlayGameController::RandomRemainCard() {
  FirstListCard.clear();
  SecondListCard.clear();
  const Board flat = rules::RandomRemainCard(BoardOfTable(), random());
  std::vector<CardTemplateController*> byId(AllCard.size(), nullptr);
  for (const auto& layer : CardPerLayer)
    for (CardTemplateController* c : layer)
      if (c->CurrentCard.Id >= 0 && c->CurrentCard.Id < static_cast<int>(byId.size()))
        byId[static_cast<std::size_t>(c->CurrentCard.Id)] = c;
  CardPerLayer.clear();
  AllCardTemplateHandler.clear();
  std::vector<CardTemplateController*> layer0;
  if (!flat.empty() && !TemplateGroup.empty()) {
    for (const CardBase& record : flat[0]) {
      CardTemplateController* card = byId[static_cast<std::size_t>(record.Id)];
      if (!card) continue;
      LayCard(card, 0, record.Position);
      layer0.push_back(card);
      AllCardTemplateHandler.push_back(card);
    }
  }
  CardPerLayer.push_back(std::move(layer0));
  ++stats_.relays;
  OnCheckBlockAllCard();
}

// ---- Score, clock, win ----------------------------------------------------------------------

void PlayGameController::StartToLoopPoint() {
  if (CurrentStatus != GameStatus::Normal || CurrentPoint < 1) {
    pointTween_ = 0;
    return;
  }
  pointTween_ = tweens().Value(
      0, 1, kTick, {},
      [this] {
        CurrentPoint = DrainStep(CurrentPoint, NormalPoint, IsHightLight);
        if (TopController) TopController->SetPoint(CurrentPoint);
        StartToLoopPoint();
      },
      Life());
}

void PlayGameController::LoopTime() {
  if (CurrentStatus != GameStatus::Normal) {
    timeTween_ = 0;
    return;
  }
  timeTween_ = tweens().Value(
      0, 1, kTick, {},
      [this] {
        ++CurrentTime;
        if (TopController) TopController->OnSetTime(CurrentTime);
        LoopTime();
      },
      Life());
}

void PlayGameController::WinGame() {
  // The last match ends two take animations in one frame, and each recomputes; the table is
  // won once.
  if (won_) return;
  won_ = true;
  CurrentStatus = GameStatus::Win;
  PlaySound(SoundIngame::Win);
  OnShowRate(false);
  const int star = StarCount(CurrentPoint, MaxPoint);
  if (winController_) winController_->InitStar(star, CurrentPoint, CurrentTime);
  if (SceneManager* sm = SceneManager::instance) {
    if (sm->CurrentMapData && star > sm->CurrentMapData->Star) {
      sm->CurrentMapData->Score = CurrentPoint;
      sm->CurrentMapData->Star = star;
    }
    sm->SavePoint();
  }
  Show(Win, true);
}

// ---- Screen and dialogs ---------------------------------------------------------------------

void PlayGameController::ShowPlayGame() {
  if (!PlayGame) return;
  PlayGame->alpha = 1;
  PlayGame->blocksRaycasts = true;
  PlayGame->gameObject()->localPosition = {0, 0};
}

void PlayGameController::HidePlayGame() {
  if (!PlayGame) return;
  PlayGame->alpha = 0;
  PlayGame->blocksRaycasts = false;
  PlayGame->gameObject()->localPosition = {10000, 10000};
}

void PlayGameController::OnPauseGameClick() {
  PlaySound(SoundIngame::Click);
  // Without a pause dialog nobody could resume: the game then stays running.
  if (!Pause) return;
  Show(Pause, true);
  if (SceneManager::instance) SceneManager::instance->lastBanner = true;
  CurrentStatus = GameStatus::Pause;
}

void PlayGameController::OnSettingClick() {
  PlaySound(SoundIngame::Click);
  if (!Setting) return;
  if (SceneManager::instance) SceneManager::instance->lastBanner = true;
  CurrentStatus = GameStatus::Pause;
  Show(Setting, true);
}

void PlayGameController::UnPause() {
  CurrentStatus = GameStatus::Normal;
  // Exactly one chain of each loop runs after a resume.
  tweens().Cancel(timeTween_);
  tweens().Cancel(pointTween_);
  LoopTime();
  StartToLoopPoint();
}

void PlayGameController::OnShowRate(bool) {
  auto& store = prefs();
  if (pref::Get(store, pref::RateData) == 0)
    pref::Set(store, pref::LevelRating, pref::Get(store, pref::LevelRating) + 1);
}

}  // namespace game::board
