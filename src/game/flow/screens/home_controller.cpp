#include "game/flow/screens/home_controller.hpp"

#include "AdMobWrapper/admob_interstitial.hpp"
#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "game/flow/screens/screen.hpp"

namespace game::flow::screens {

using audio::PlaySound;
using audio::SoundIngame;

std::string StorePageUrl(const engine::Component& c) {
  return "market://details?id=" + c.services().device.applicationId;
}

std::string PublisherSearchUrl(const engine::Component& c) {
  return "market://search?id=" + c.services().device.publisherName;
}

namespace {
bool Open(const engine::Component& c, const std::string& url) {
  return c.services().openUrl && c.services().openUrl(url);
}
}  // namespace

void HomeController::Awake() { Home = gameObject()->GetComponent<engine::PanelGroup>(); }

void HomeController::Remap(const engine::CloneMap& map) {
  Loading = map.Map(Loading);
  Cross = map.Map(Cross);
  PopupSetting = map.Map(PopupSetting);
  QuitGame = map.Map(QuitGame);
}

void HomeController::OnPlayClick() {
  // A second tap while the wait runs would start a second wait and open the level select twice.
  if (waiting_) return;
  waiting_ = true;
  SetShown(Cross, false);
  AdMobWrapper::AdMobInterstitial::ShowById(0);
  SetShown(Loading, true);
  tweens().Start(ShowADs(), gameObject()->LifeToken());
  PlaySound(*this, SoundIngame::Click);
}

engine::Routine HomeController::ShowADs() {
  // The wait leads to another screen: a transition until the level select shows.
  const engine::Navigation::Transition wait = gameObject()->scene()->navigation().BeginTransition();
  co_await engine::WaitSeconds{1.5f};
  AdMobWrapper::AdMobInterstitial::ShowById(0);
  co_await engine::WaitSeconds{1.5f};
  SetShown(Loading, false);
  waiting_ = false;
  LoadLevel();
}

// While the wait after Play runs the screen is on its way out: a dialog opened on it now would be
// left behind on the hidden screen.
void HomeController::OnSettingClick() {
  if (waiting_) return;
  SetShown(PopupSetting, true);
  PlaySound(*this, SoundIngame::Click);
}

void HomeController::OnQuitGameClick() {
  if (waiting_) return;
  SetShown(QuitGame, true);
  PlaySound(*this, SoundIngame::Click);
  if (SceneManager* sm = SceneManager::instance(*this)) sm->lastBanner = true;
}

void HomeController::OnRateClick() {
  PlaySound(*this, SoundIngame::Click);
  Open(*this, StorePageUrl(*this));
}

void HomeController::OnMoreGameClick() {
  PlaySound(*this, SoundIngame::Click);
  Open(*this, PublisherSearchUrl(*this));
}

void HomeController::OnShareClick() { PlaySound(*this, SoundIngame::Click); }

void HomeController::OnFacebookClick() {
  Open(*this, SocialPageUrl);
  PlaySound(*this, SoundIngame::Click);
}

void HomeController::ShowHome() { ShowScreen(Home, names::nav::Home); }
void HomeController::HideHome() { HideScreen(Home, names::nav::Home); }

void HomeController::LoadLevel() {
  HideHome();
  SceneManager* sm = SceneManager::instance(*this);
  if (sm && sm->LevelController) sm->LevelController->ShowLevel();
}

// ---- Quit -----------------------------------------------------------------------------------

void QuitGameController::OnNoClick() {
  if (SceneManager* sm = SceneManager::instance(*this)) sm->lastBanner = true;
  SetShown(a, false);
}

void QuitGameController::OnYesClick() { engine().Quit(); }

void QuitGameController::OnMoreGameClick() { Open(*this, PublisherSearchUrl(*this)); }

// ---- Rate -----------------------------------------------------------------------------------

bool RateGameController::IsDue(engine::PreferenceStore& prefs) {
  return prefs.GetInt(SceneManager::RATE_DATA, 0) == 0 && prefs.GetInt(SceneManager::LEVEL_RATING, 0) >= kAskAfter;
}

void RateGameController::OnRateNow() {
  // Asked never again only once the player saw the page: a desktop that could open nothing asks
  // again at the next count.
  if (Open(*this, StorePageUrl(*this))) prefs().SetInt(SceneManager::RATE_DATA, 1);
  gameObject()->SetActive(false);
}

void RateGameController::OnRemindMeLater() {
  prefs().SetInt(SceneManager::RATE_DATA, 0);
  prefs().SetInt(SceneManager::LEVEL_RATING, 0);
  gameObject()->SetActive(false);
}

void RateGameController::DontAskAgain() {
  prefs().SetInt(SceneManager::RATE_DATA, 1);
  gameObject()->SetActive(false);
}

}  // namespace game::flow::screens
