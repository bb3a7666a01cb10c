/*
 * Draws the level select and turns its pages. Start works out the page count, makes the pooled
 * buttons, fills the middle container with the page of the last level and the outer two with its
 * neighbours, then makes the indicators. A drag, the wheel or an arrow key leads to Turn, which
 * moves the content by one page width. Its completion puts the content back and lets MoveScroll
 * shift the containers and refill the one that fell off. A tapped button selects its level in
 * SceneManager, sets up the table and starts the loading overlay.
 */
#include "game/flow/screens/level_controller.hpp"

#include <algorithm>

#include <string>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "game/flow/screens/screen.hpp"

namespace game::flow::screens {

using audio::PlaySound;
using audio::SoundIngame;

namespace {
constexpr engine::Color kOpaque{1, 1, 1, 1};
constexpr engine::Color kClear{1, 1, 1, 0};

// Gives null for an index outside the list, as for an empty entry in it, so callers need only one
// check. Page 0 arrives here as index -1 through SetIndicator.
template <class T>
T* At(const std::vector<T*>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

// ---- One level button ---------------------------------------------------------------------------

void TemplateLevelController::Awake() {
  // Copies of a button never keep the template's listeners.
  if (auto* b = gameObject()->GetComponent<engine::Button>(); b && b->onClick.empty())
    b->onClick.push_back([this] { OnThisLevelClick(); });
}

// A copied button must draw into its own slots; with the template's pointers, the pool's buttons
// would all write to the same images. The digit pictures are sprites, not objects of the tree, and
// are not mapped.
void TemplateLevelController::Remap(const engine::CloneMap& map) {
  for (auto*& s : LevelName) s = map.Map(s);
  for (auto*& s : StarNum) s = map.Map(s);
  BgLevel = map.Map(BgLevel);
}

// Keeps a copy of the record, so a later change in the manager's list shows only when the page is
// filled again, which ShowLevel does through ResetUi. The slots are cleared first because a pooled
// button may still hold a longer number: going from 100 to 7 would leave two old digits standing.
void TemplateLevelController::InitData(const MapData& currentData) {
  CurrentData = currentData;
  // An image without a picture would draw a plain rectangle: an empty slot is also clear.
  for (engine::Image* slot : LevelName) {
    if (!slot) continue;
    slot->sprite = nullptr;
    slot->color = kClear;
  }
  for (int k = 0; k < static_cast<int>(StarNum.size()); ++k)
    if (StarNum[static_cast<std::size_t>(k)]) StarNum[static_cast<std::size_t>(k)]->color = k < CurrentData.Star ? kOpaque : kClear;
  if (CurrentData.IsLock) {
    if (BgLevel) BgLevel->color = kOpaque;
    return;
  }
  if (BgLevel) BgLevel->color = kClear;
  const std::string digits = std::to_string(CurrentData.Level);
  // At most one digit per slot. With a DigitWidth of 36, level 42 puts its digits at x = -18 and
  // 18, and level 999 at -36, 0 and 36.
  const int used = std::min(static_cast<int>(digits.size()), static_cast<int>(LevelName.size()));
  for (int i = 0; i < used; ++i) {
    engine::Image* slot = LevelName[static_cast<std::size_t>(i)];
    const int d = digits[static_cast<std::size_t>(i)] - '0';
    // The slot stays clear when there is no picture for the digit; the minus sign of a negative
    // number would give d = -3 here.
    if (!slot || d < 0 || d >= static_cast<int>(LevelNumber.size())) continue;
    slot->sprite = LevelNumber[static_cast<std::size_t>(d)];
    slot->color = kOpaque;
    // The digits in use stand centred on the button, whatever their count.
    slot->gameObject()->localPosition.x = (static_cast<float>(i) - static_cast<float>(used - 1) / 2) * DigitWidth;
  }
}

// A locked level only makes the click sound. The level is selected before the table is set up for
// it, and the overlay starts last: the set-up stops running tweens, and the overlay's fill is one.
void TemplateLevelController::OnThisLevelClick() {
  PlaySound(*this, SoundIngame::Click);
  if (CurrentData.IsLock) return;
  SceneManager* sm = SceneManager::instance(*this);
  if (!sm) return;
  MapData* record = sm->SelectLevel(CurrentData.Level);
  if (!record) return;
  if (sm->LevelController) sm->LevelController->HideLevel();
  if (sm->PlayGameController) sm->PlayGameController->InitTable();
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::PlayGame);
}

// ---- The screen ---------------------------------------------------------------------------------

void LevelController::Awake() {
  Level = gameObject()->GetComponent<engine::PanelGroup>();
  if (ScrollRect && !ScrollRect->onEndDrag) ScrollRect->onEndDrag = [this](engine::Vec2) { OnEndDrag(); };
}

void LevelController::Remap(const engine::CloneMap& map) {
  PosScroll = map.Map(PosScroll);
  TemplatePos = map.Map(TemplatePos);
  TemplateLevel = map.Map(TemplateLevel);
  for (auto*& p : Pages) p = map.Map(p);
  for (auto*& g : CanvasPage) g = map.Map(g);
  ScrollRect = map.Map(ScrollRect);
  ScrollView = map.Map(ScrollView);
  StarText = map.Map(StarText);
  PageText = map.Map(PageText);
  Promo = map.Map(Promo);
  Banner = map.Map(Banner);
  // Both lists point at the original's indicators and buttons; Start fills them with objects made
  // for this screen.
  TemplatePosList.clear();
  PoolListController.clear();
}

// The order matters: InitLevel fills the buttons that InstanceObjectPool makes, and InitScrollPos
// marks the page that InitLevel chose. 999 levels on pages of 15 give 66 full pages and one for
// the 9 left over, so maxPage is 67.
void LevelController::Start() {
  const SceneManager* sm = SceneManager::instance(*this);
  const int maxLevel = sm ? sm->MaxLevel : 0;
  maxPage = maxLevel / LevelPerPage + (maxLevel % LevelPerPage != 0 ? 1 : 0);
  InstanceObjectPool();
  InitLevel();
  InitScrollPos();
  ShowPageText();
}

// Makes one list of buttons per container, in the order of Pages, so the same poolPage number
// serves Pages, CanvasPage and PoolListController. With the default grid, button 4 stands in
// column 1, row 1, at (0, 30).
void LevelController::InstanceObjectPool() {
  engine::Scene* scene = gameObject()->scene();
  if (!scene || !TemplateLevel) return;
  for (engine::GameObject* page : Pages) {
    std::vector<TemplateLevelController*> list;
    for (int i = 0; i < LevelPerPage; ++i) {
      engine::GameObject* b = scene->Instantiate(TemplateLevel, page);
      b->name = "LevelButton";
      b->localPosition = {GridFirst.x + GridStep.x * static_cast<float>(i % GridColumns),
                          GridFirst.y + GridStep.y * static_cast<float>(i / GridColumns)};
      b->localScale = {1, 1};
      b->SetActive(true);
      list.push_back(b->GetComponent<TemplateLevelController>());
    }
    PoolListController.push_back(std::move(list));
  }
}

void LevelController::SetIndicator(int page, const engine::SpriteRef& sprite) {
  if (engine::Image* img = At(TemplatePosList, page - 1)) img->sprite = sprite;
}

// Slides a window of indicators along the row and stops it at both ends. With 67 pages and 5
// shown, page 1 gives first = 1, page 30 gives 28 and page 67 gives 63; the five then stand from
// -20 to 20 at a step of 10.
void LevelController::ShowNearbyIndicators() {
  const int pages = static_cast<int>(TemplatePosList.size());
  const int shown = VisibleIndicators > 0 ? std::min(VisibleIndicators, pages) : pages;
  const int first = std::clamp(currentPage - shown / 2, 1, std::max(1, pages - shown + 1));
  for (int page = 1; page <= pages; ++page) {
    engine::Image* img = TemplatePosList[static_cast<std::size_t>(page - 1)];
    // The image may sit on a child of the indicator, so the walk goes up to the object directly
    // under PosScroll, which is the one to move and switch.
    engine::GameObject* dot = img ? img->gameObject() : nullptr;
    while (dot && dot->parent() != PosScroll) dot = dot->parent();
    if (!dot) continue;
    const bool near = page >= first && page < first + shown;
    dot->SetActive(near);
    if (near) dot->localPosition = {(static_cast<float>(page - first) - static_cast<float>(shown - 1) / 2) * IndicatorStep, 0};
  }
}

void LevelController::SetContainerShown(int poolPage, bool shown) {
  if (engine::PanelGroup* g = At(CanvasPage, poolPage)) {
    g->alpha = shown ? 1.0f : 0.0f;
    // A transparent container must not take the taps of the buttons it hides.
    g->blocksRaycasts = shown;
  }
}

// Opens on the page of the manager's LastLevel: level 15 is on page 1, level 16 on page 2. It runs
// again on each ShowLevel, so the old page's indicator is reset first, and the containers return
// to their starting places, undoing the rotation left by MoveScroll. Container 1 is then the
// middle one again.
void LevelController::InitLevel() {
  const SceneManager* sm = SceneManager::instance(*this);
  if (currentPage != 0) SetIndicator(currentPage, NormalPos);
  const int last = sm ? sm->LastLevel : 1;
  currentPage = last / LevelPerPage + (last % LevelPerPage != 0 ? 1 : 0);
  // On the first call from Start there are no indicators yet; InitScrollPos marks the page then.
  if (currentPage != 0 && static_cast<int>(TemplatePosList.size()) >= currentPage) SetIndicator(currentPage, CurrentPos);
  ShowNearbyIndicators();
  SetDataPerPage(1, currentPage);
  if (currentPage + 1 > maxPage) SetContainerShown(2, false);
  else SetDataPerPage(2, currentPage + 1);
  if (currentPage == 1) SetContainerShown(0, false);
  else SetDataPerPage(0, currentPage - 1);
  for (int i = 0; i < static_cast<int>(Pages.size()) && i < 3; ++i)
    if (Pages[static_cast<std::size_t>(i)]) Pages[static_cast<std::size_t>(i)]->localPosition = {kPageWidth * static_cast<float>(i - 1), 0};
}

void LevelController::InitScrollPos() {
  engine::Scene* scene = gameObject()->scene();
  if (!scene || !TemplatePos || !PosScroll) return;
  for (int page = 1; page <= maxPage; ++page) {
    engine::GameObject* dot = scene->Instantiate(TemplatePos, PosScroll);
    dot->localPosition = {(static_cast<float>(page - 1) - static_cast<float>(maxPage - 1) / 2) * IndicatorStep, 0};
    dot->localScale = {1, 1};
    dot->SetActive(true);
    engine::Image* img = dot->GetComponent<engine::Image>();
    if (!img)
      for (auto& child : dot->children())
        if ((img = child->GetComponent<engine::Image>())) break;
    // A null is stored too, so that entry page - 1 stays the right one for every page.
    TemplatePosList.push_back(img);
  }
  SetIndicator(currentPage, CurrentPos);
  ShowNearbyIndicators();
}

// Fills container poolPage with the levels of curPage, which counts from 1: page 3 starts at index
// 30, level 31.
void LevelController::SetDataPerPage(int poolPage, int curPage) {
  SetContainerShown(poolPage, true);
  const SceneManager* sm = SceneManager::instance(*this);
  if (!sm || poolPage < 0 || poolPage >= static_cast<int>(PoolListController.size())) return;
  int count = LevelPerPage;
  // Only the last page can be short: with 999 levels, page 67 gets 9 buttons. When MaxLevel is a
  // multiple of 15 this matches no real page (for 30 levels it would be page 3 of 2), and the last
  // page keeps its 15.
  if (curPage == sm->MaxLevel / LevelPerPage + 1) count = sm->MaxLevel % LevelPerPage;
  auto& list = PoolListController[static_cast<std::size_t>(poolPage)];
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    TemplateLevelController* button = list[static_cast<std::size_t>(i)];
    if (!button) continue;
    const int index = (curPage - 1) * LevelPerPage + i;
    if (i < count && index >= 0 && index < static_cast<int>(sm->AllMapData.size())) {
      button->gameObject()->localScale = {1, 1};
      button->InitData(sm->AllMapData[static_cast<std::size_t>(index)]);
    } else {
      // A button without a level is shrunk to nothing and gets its scale back when a later page
      // needs it.
      button->gameObject()->localScale = {0, 0};
    }
  }
}

void LevelController::ResetUi() {
  InitLevel();
  const SceneManager* sm = SceneManager::instance(*this);
  if (StarText && sm) StarText->text = std::to_string(sm->TotalStar()) + " / " + std::to_string(sm->MaxLevel * 3);
  ShowPageText();
}

void LevelController::ShowPageText() {
  if (PageText) PageText->text = std::to_string(currentPage) + " / " + std::to_string(maxPage);
}

void LevelController::ShowLevel() {
  ShowScreen(Level, names::nav::LevelSelect);
  // A turn cut short while the screen was left (a level tapped mid-move: the table's set-up
  // stops every tween) would leave the content off its rest and the drags switched off for good.
  if (ScrollView) ScrollView->localPosition = kRest;
  if (ScrollRect) ScrollRect->enabled = true;
  ResetUi();
  SetShown(Banner, true);
}

void LevelController::HideLevel() {
  HideScreen(Level, names::nav::LevelSelect);
  SetShown(Banner, false);
  // Turns still waiting would otherwise run when the screen next shows.
  queuedTurns_ = 0;
}

void LevelController::OnBackClick() {
  SetShown(Promo, true);
  HideLevel();
  SceneManager* sm = SceneManager::instance(*this);
  if (sm && sm->HomeController) sm->HomeController->ShowHome();
  PlaySound(*this, SoundIngame::Click);
}

// False means that no move was started: one is already running, or there is no page that way.
// Disabling ScrollRect stops the drags and is also what turning() reads, so the completion must
// enable it before another turn can start.
bool LevelController::Turn(bool next) {
  if (!ScrollView || turning()) return false;
  if (next ? currentPage >= maxPage : currentPage < 2) return false;
  if (ScrollRect) ScrollRect->enabled = false;
  tweens().MoveX(ScrollView, next ? -kPageWidth : kPageWidth, kTurnSeconds,
                 [this, next] { next ? OnMoveLeftComplete() : OnMoveRightComplete(); });
  return true;
}

// Content let go at x = -60 is beyond kTurnDistance and turns to the next page; at -30, or at -60
// on the last page, it springs back.
void LevelController::OnEndDrag() {
  if (!ScrollView) return;
  const float x = ScrollView->localPosition.x;
  if (x < -kTurnDistance && Turn(true)) return;
  if (x > kTurnDistance && Turn(false)) return;
  // No page to turn to: the content springs back to its rest.
  if (x != kRest.x) tweens().MoveX(ScrollView, kRest.x, kTurnSeconds / 2);
}

void LevelController::OnMoveLeftComplete() {
  ScrollView->localPosition = kRest;
  if (ScrollRect) ScrollRect->enabled = true;
  MoveScroll(true);
}

void LevelController::OnMoveRightComplete() {
  ScrollView->localPosition = kRest;
  if (ScrollRect) ScrollRect->enabled = true;
  MoveScroll(false);
}

// The content has just jumped back to its rest, and the containers shift by the same width the
// other way, so the picture stays still. Going right from page 3, containers at -720, 0 and 720
// come to -1440, -720 and 0; the first then moves to 720 and is filled with page 5.
void LevelController::MoveScroll(bool isRight) {
  SetIndicator(currentPage, NormalPos);
  currentPage += isRight ? 1 : -1;
  SetIndicator(currentPage, CurrentPos);
  ShowNearbyIndicators();
  for (int i = 0; i < static_cast<int>(Pages.size()); ++i) {
    engine::GameObject* page = Pages[static_cast<std::size_t>(i)];
    if (!page) continue;
    if (isRight) {
      page->localPosition = {page->localPosition.x - kPageWidth, 0};
      // The extra 1 leaves room for rounding: a container at -720 is now the left neighbour and
      // must keep its page.
      if (page->localPosition.x < -kPageWidth - 1) {
        page->localPosition = {kPageWidth, 0};
        if (currentPage + 1 > maxPage) SetContainerShown(i, false);
        else SetDataPerPage(i, currentPage + 1);
      }
    } else {
      page->localPosition = {page->localPosition.x + kPageWidth, 0};
      if (page->localPosition.x > kPageWidth + 1) {
        page->localPosition = {-kPageWidth, 0};
        if (currentPage - 1 < 1) SetContainerShown(i, false);
        else SetDataPerPage(i, currentPage - 1);
      }
    }
  }
  ShowPageText();
}

void LevelController::Update(float) {
  // Only with nothing open over the screen: the wheel and the keys are the topmost layer's.
  if (!IsShown(Level) || gameObject()->scene()->navigation().Top()) return;
  // On the desktop the wheel and the arrow keys turn pages too: one page per notch or press,
  // with the same move as a drag. A turn asked for during a move waits for its end.
  engine::Engine& eng = engine();
  queuedTurns_ -= eng.WheelNotches();  // away from the player: back a page
  if (eng.KeyPressed(engine::Key::Right)) ++queuedTurns_;
  if (eng.KeyPressed(engine::Key::Left)) --queuedTurns_;
  if (queuedTurns_ == 0) return;
  if (turning()) {
    eng.RequestFrame();  // the frame after the move ends starts the next one
    return;
  }
  // Each turn that starts takes one off the queue: three notches towards the player make it 3, the
  // first turn starts at once, and 2 wait for later frames.
  const bool next = queuedTurns_ > 0;
  if (!Turn(next)) queuedTurns_ = 0;  // at the first or last page: the rest of the turns are void
  else queuedTurns_ += next ? -1 : 1;
}

}  // namespace game::flow::screens
