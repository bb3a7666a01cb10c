/*
 * Holds the player's progress and joins the screens together. Awake loads the level records and
 * LastLevel from the preference store; Start then begins the transition to the home screen or a
 * resumed table, unless OpenLevelAtStart is set. SelectLevel points CurrentMapData into
 * AllMapData, and Won and SavePoint work on that record, so a level must be selected before its
 * result can be stored. The table in progress is stored apart from the progress, and is forgotten
 * on a win or when the player leaves it.
 */
#include "game/flow/screens/scene_manager.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/run_one.hpp"
#include "game/flow/progress_load.hpp"
#include "game/flow/table_record.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/screen.hpp"
#include "game/flow/screens/win_game_controller.hpp"

namespace game::flow::screens {

using Run = engine::RunsOne<SceneManager>;

SceneManager* SceneManager::instance() { return Run::InUse(); }
SceneManager* SceneManager::instance(const engine::Services& run) { return Run::Of(run); }
SceneManager* SceneManager::instance(const engine::Component& from) { return Run::Of(from); }

void SceneManager::Awake() {
  Run::Set(*this);
  auto& store = prefs();
  if (!store.HasKey(RATE_DATA)) {
    store.SetInt(RATE_DATA, 0);
    store.SetInt(LEVEL_RATING, 0);
  }
  GetMapData();
  // New progress is stored before the load, so LoadUserData treats a first start like any other.
  if (!store.HasKey(USER_DATA)) CreateNewDataUser();
  LoadUserData();
}

void SceneManager::OnDestroy() {
  // Nothing may reach a manager whose scene is gone.
  Run::Clear(*this);
}

void SceneManager::Remap(const engine::CloneMap& map) {
  CurrentMapData = nullptr;  // a copy has its own list
  PlayGameController = map.Map(PlayGameController);
  LoadingController = map.Map(LoadingController);
  HomeController = map.Map(HomeController);
  LevelController = map.Map(LevelController);
}

void SceneManager::CreateNewDataUser() {
  prefs().SetString(USER_DATA, game::flow::CreateNewDataUser(MaxLevel));
}

void SceneManager::LoadUserData() {
  Progress loaded = LoadProgress(prefs(), MaxLevel);
  AllMapData = std::move(loaded.AllMapData);
  LastLevel = loaded.LastLevel;
  // The old pointer led into the list just replaced. LevelToPlay selects LastLevel when it finds
  // null here.
  CurrentMapData = nullptr;
}

void SceneManager::SaveData() { prefs().SetString(USER_DATA, BuildUserData(AllMapData)); }

void SceneManager::SavePoint() {
  if (CurrentMapData) game::flow::SavePoint(AllMapData, *CurrentMapData);
  SaveData();
}

int SceneManager::TotalStar() const { return game::flow::TotalStar(AllMapData); }

// True when the tip is to open. An absent switch gives true but is stored as FALSE, so the next
// call gives false. TipOpensAtLevelStart gives the same answer without storing anything.
bool SceneManager::IsOffTip() {
  auto& store = prefs();
  if (!store.HasKey(TIP_DATA)) {
    store.SetString(TIP_DATA, "FALSE");
    return true;
  }
  return store.GetString(TIP_DATA) == "TRUE";
}

// With an absent switch IsOffTip gives true, so the first toggle stores FALSE; the pause dialog
// had shown that switch as on.
void SceneManager::SetTip() { prefs().SetString(TIP_DATA, IsOffTip() ? "FALSE" : "TRUE"); }

// Clamps to the levels that exist: of 999, level 0 becomes 1 and level 1000 becomes 999. The
// result is null only when the list is empty; otherwise it points into AllMapData and holds until
// LoadUserData replaces the list. The new LastLevel also decides which page the level select opens
// on.
MapData* SceneManager::SelectLevel(int level) {
  if (AllMapData.empty()) return nullptr;
  const int count = static_cast<int>(AllMapData.size());
  const int clamped = std::clamp(level, 1, count);
  if (clamped != level) {
    engine::LogWarning("level " + std::to_string(level) + " does not exist; playing level " + std::to_string(clamped));
  }
  CurrentMapData = &AllMapData[static_cast<std::size_t>(clamped - 1)];
  LastLevel = CurrentMapData->Level;
  return CurrentMapData;
}

// ---- Screens and pacing -------------------------------------------------------------------------

void SceneManager::Start() {
  if (OpenLevelAtStart == 0) {
    // A resumed table is hidden again below and shows when the overlay's fill ends.
    const bool resumed = ResumeAtStart && ResumeStoredTable();
    if (LoadingController) LoadingController->ShowLoading(resumed ? SwitchScene::PlayGame : SwitchScene::Home);
  } else if (LoadingController) {
    HideScreen(LoadingController->gameObject()->GetComponent<engine::PanelGroup>());
  }
  if (HomeController) HomeController->HideHome();
  if (LevelController) LevelController->HideLevel();
  if (PlayGameController) PlayGameController->HidePlayGame();
}

// Time counts only while isShowInterstitial is false. OnHideIntertitialBanner clears the flag, and
// the count then starts again from 0.
void SceneManager::Update(float dt) {
  if (isShowInterstitial) return;
  _preTimeShowAds += dt;
  if (_preTimeShowAds >= TimeShowInterstitial) {
    _preTimeShowAds = 0;
    isShowInterstitial = true;
  }
}

void SceneManager::OpenLevelNow(int level) {
  SelectLevel(level);
  if (HomeController) HomeController->HideHome();
  if (LevelController) LevelController->HideLevel();
  if (PlayGameController) PlayGameController->InitTable();
  // After the table's set-up: a transition still under way would show its own screen.
  if (LoadingController) LoadingController->Cancel();
  if (PlayGameController) PlayGameController->ShowPlayGame();
}

void SceneManager::ShowBanner(bool) { lastBanner = true; }

// ---- The play screen's host -------------------------------------------------------------------

namespace pref = names::pref;

// Gives 0 when there are no levels. LevelMax only rises: after level 12, playing level 5 leaves it
// at 12.
int SceneManager::LevelToPlay() {
  if (!CurrentMapData) SelectLevel(LastLevel);
  if (!CurrentMapData) return 0;
  const int level = CurrentMapData->Level;
  auto& store = prefs();
  if (pref::Get(store, pref::LevelMax) < level) pref::Set(store, pref::LevelMax, level);
  return level;
}

game::board::view::TableChoices SceneManager::Choices() {
  auto& store = prefs();
  return {pref::Background(store), pref::SecondTileSet(store), pref::HighlightAtStart(store)};
}

void SceneManager::CountForRate() {
  auto& store = prefs();
  if (pref::Get(store, pref::RateData) == 0) pref::Set(store, pref::LevelRating, pref::Get(store, pref::LevelRating) + 1);
}

void SceneManager::Won(const game::board::WinOutcome& outcome) {
  if (PlayGameController && PlayGameController->Win)
    if (auto* dialog = PlayGameController->Win->GetComponent<game::flow::screens::WinGameController>())
      dialog->InitStar(outcome.stars, outcome.score, outcome.seconds);
  if (CurrentMapData) {
    // The record must change before SavePoint: CurrentMapData points into the list that is written
    // out there.
    ApplyWin(*CurrentMapData, outcome.stars, outcome.score);
    // A level opened while still locked (straight from the command line) is open once won.
    CurrentMapData->IsLock = false;
  }
  SavePoint();
  // Only once the win is stored: a kill in between leaves the table to win again.
  ForgetTable(prefs());
}

void SceneManager::OnHideIntertitialBanner() {
  lastBanner = true;
  isShowInterstitial = false;
  isLoadBanner = false;
  if (LoadToLevelScene) {
    // Cleared before the call, so one request opens the level select once.
    LoadToLevelScene = false;
    if (HomeController) HomeController->LoadLevel();
  }
}

bool SceneManager::TipOpensAtLevelStart() {
  // An absent switch opens the page at the next level start (and is stored then).
  return !prefs().HasKey(TIP_DATA) || prefs().GetString(TIP_DATA) == "TRUE";
}

}  // namespace game::flow::screens

// ---- The table in progress ---------------------------------------------------------------------

namespace game::flow::screens {

// The seed and the number of draws together fix the place in the random sequence, from which
// ResumeStoredTable goes on.
void SceneManager::KeepTable(int level, const game::board::Table& table) {
  StoreTable(prefs(), TableRecord{MaxLevel, level, random().seed(), random().draws(), table});
}

void SceneManager::LeaveTable() { ForgetTable(prefs()); }

bool SceneManager::ResumeStoredTable() {
  if (!PlayGameController) return false;
  std::optional<TableRecord> stored = LoadTable(prefs(), MaxLevel);
  if (!stored) return false;
  SelectLevel(stored->level);
  // The next deal and shuffle draw what they would have drawn.
  random().Restore(stored->seed, stored->draws);
  // Logged before the table is moved into ResumeTable, since the card count is read from it.
  engine::Log("coming back to level " + std::to_string(stored->level) + " in progress, " +
              std::to_string(game::board::CardsOnTable(stored->table)) + " cards on the table");
  PlayGameController->ResumeTable(std::move(stored->table));
  return true;
}

}  // namespace game::flow::screens
