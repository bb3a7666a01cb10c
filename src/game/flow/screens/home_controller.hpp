#pragma once
// The home screen and its two questions: quit the game, and rate it in the store.
#include <string>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"

namespace game::flow::screens {

class HomeController : public engine::ComponentT<HomeController> {
 public:
  engine::GameObject* Loading = nullptr;       ///< the waiting indicator of the play button (scene)
  engine::GameObject* Cross = nullptr;         ///< cross-promotion object on the home screen; optional
  engine::GameObject* PopupSetting = nullptr;  ///< the settings dialog (scene)
  engine::GameObject* QuitGame = nullptr;      ///< the quit dialog (scene)
  /// The studio's social page, a web link (a setting of the build).
  std::string SocialPageUrl = "https://tilematch.example.org/community";

  void OnPlayClick();
  void OnSettingClick();
  void OnQuitGameClick();
  void OnRateClick();
  void OnMoreGameClick();
  void OnShareClick();
  void OnFacebookClick();

  void ShowHome();
  void HideHome();
  /// Hides the home screen and shows the level select at once, without the overlay.
  void LoadLevel();

  /// True while the play button's wait runs (taps on play are ignored meanwhile).
  bool waiting() const { return waiting_; }

  void Awake() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  engine::Routine ShowADs();
  engine::PanelGroup* Home = nullptr;
  bool waiting_ = false;
};

class QuitGameController : public engine::ComponentT<QuitGameController> {
 public:
  engine::GameObject* a = nullptr;  ///< the dialog's root (scene)

  void OnNoClick();
  /// Quits the program; progress is already stored (every change is written at once).
  void OnYesClick();
  void OnMoreGameClick();

  void Remap(const engine::CloneMap& map) override { a = map.Map(a); }
};

class RateGameController : public engine::ComponentT<RateGameController> {
 public:
  void OnRateNow();
  void OnRemindMeLater();
  void DontAskAgain();

  /// Counted steps (level starts and wins) after which the win dialog asks for a rating.
  static constexpr int kAskAfter = 10;
  /// Whether the question is due: counting is on and enough steps were counted.
  static bool IsDue(engine::PreferenceStore& prefs);
};

/// "market://details?id=<application>": this game's page in the store.
std::string StorePageUrl(const engine::Component& c);
/// "market://search?id=<publisher>": the store's search for the publisher's games.
std::string PublisherSearchUrl(const engine::Component& c);

}  // namespace game::flow::screens
