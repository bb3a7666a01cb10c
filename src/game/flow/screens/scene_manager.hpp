#pragma once
// SceneManager: the game scene's single top-level object. It loads the progress record when
// the scene is created, hands out the record of the level being played and writes the whole
// record back after every won level.
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "game/board/view/play_host.hpp"
#include "game/flow/map_data.hpp"
#include "game/flow/progress_record.hpp"
#include "names/pref_keys.hpp"

namespace game::board::view {
class PlayGameController;
}

namespace game::flow::screens {

class LoadingController;
class HomeController;
class LevelController;

class SceneManager : public engine::ComponentT<SceneManager>, public game::board::view::PlayHost {
 public:
  static constexpr int LevelMax = game::flow::LevelMax;  ///< number of levels
  std::vector<std::string> Tips;                          ///< tip texts (scene)
  static constexpr std::string_view USER_DATA = names::pref::UserData.name;
  static constexpr std::string_view TIP_DATA = names::pref::TipData.name;
  static constexpr std::string_view RATE_DATA = names::pref::RateData.name;
  static constexpr std::string_view LEVEL_RATING = names::pref::LevelRating.name;
  /// Where an unreadable progress record is kept before a fresh one replaces it.
  static constexpr std::string_view USER_DATA_BACKUP = names::pref::UserDataBackup.name;

  /// Record of the level being played; points into AllMapData (the same object).
  MapData* CurrentMapData = nullptr;
  std::vector<MapData> AllMapData;  ///< every level's record, level 1 first
  int MaxLevel = 999;               ///< level count in use
  int LastLevel = 0;                ///< the level the level select opens on
  float TimeShowInterstitial = 90.0f;
  float _preTimeShowAds = 0.0f;
  bool isShowInterstitial = true;
  /// The run's manager, set at creation: the one of the engine in use (nullptr when none).
  static SceneManager* instance();
  /// The manager of the run these services belong to.
  static SceneManager* instance(const engine::Services& run);
  /// The manager of the run `from` is part of (its scene's engine, else the engine in use).
  static SceneManager* instance(const engine::Component& from);
  bool isLoadBanner = false;
  game::board::view::PlayGameController* PlayGameController = nullptr;  ///< the play screen (scene)
  game::flow::screens::LoadingController* LoadingController = nullptr;  ///< the loading overlay (scene)
  game::flow::screens::HomeController* HomeController = nullptr;        ///< the home screen (scene)
  game::flow::screens::LevelController* LevelController = nullptr;      ///< the level select (scene)
  /// Non-zero: the run opens straight on this level (the scene opens it), without the overlay.
  int OpenLevelAtStart = 0;
  /// A plain start comes back to the stored table in progress, when there is one.
  bool ResumeAtStart = false;
  bool lastBanner = false;
  bool LoadToLevelScene = false;

  /// Commits CurrentMapData after a win, unlocks the next level and saves the record.
  void SavePoint();
  /// Sum of stars over every level.
  int TotalStar() const;
  int CurrentTotalStar() const { return TotalStar(); }
  /// True when the tip page is to open at level start (first asked: true once).
  bool IsOffTip();
  /// Flips the tip switch.
  void SetTip();
  /// What the tip switch says, without storing anything: whether the tip page will open at the
  /// next level start.
  bool TipOpensAtLevelStart();

  // Interstitial pacing hooks.
  void ShowBanner(bool isNormal);
  void HideBanner() {}
  void ShowIntertitialBanner() {}
  void LoadNewIntertitialBanner() {}
  void OnLoadIntertitialBannerSuccess() { isLoadBanner = true; }
  bool CanShowIntertitialBanner() const { return isLoadBanner && isShowInterstitial; }
  void OnHideIntertitialBanner();

  /// Makes `level` the current one (clamped to the levels there are) and the one the level
  /// select opens on. Returns the record.
  MapData* SelectLevel(int level);
  /// Opens `level` on the play screen at once, locked or not, with no transition: every other
  /// screen and the overlay are hidden (the command line's and the bot's direct way in).
  void OpenLevelNow(int level);

  // What the play screen asks of the game (PlayHost).
  int LevelToPlay() override;
  game::board::view::TableChoices Choices() override;
  bool TipsAtLevelStart() override { return IsOffTip(); }
  void DialogOpened() override { lastBanner = true; }
  void CountForRate() override;
  void Won(const game::board::WinOutcome& outcome) override;
  void KeepTable(int level, const game::board::Table& table) override;
  /// The player left the table (Retry, Levels): nothing is left to come back to.
  void LeaveTable();

  void Awake() override;
  /// The start-up: the overlay fills towards the home screen while the three screens hide.
  void Start() override;
  /// Counts the interstitial pacing interval.
  void Update(float dt) override;
  void OnDestroy() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  void CreateNewDataUser();
  void GetMapData() { MaxLevel = LevelMax; }
  void LoadUserData();
  void SaveData();
  /// Hands the stored table in progress to the play screen; false when there is none to lay.
  bool ResumeStoredTable();
};

}  // namespace game::flow::screens
