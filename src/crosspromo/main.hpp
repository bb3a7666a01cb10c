#pragma once
// The cross-promotion package's shared settings and start-up: the run's holder `Main`,
// the per-game settings object `Initialise`, the package's conditional log `Debugger`, and the
// UI root `CrosspromoCanvas`.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "crosspromo/culture_date_time.hpp"
#include "engine/math.hpp"
#include "engine/platform/device_languages.hpp"
#include "engine/object.hpp"

namespace Crosspromo {

enum class Platform : std::int32_t { iOS = 0, Android = 1, Unknown = 2 };
/// "iOS", "Android" or "Unknown", as written into URLs.
std::string_view PlatformName(Platform p);

/// The device-language names written into URLs, in the platform's numbering (0 to 42).
inline constexpr const auto& kLanguageNames = engine::platform::kDeviceLanguageNames;
/// A name from the list; anything else is "Unknown".
std::string_view LanguageName(std::string_view deviceLanguage);

class Coin;

/// What the package needs from the machine it runs on, chosen by whoever sets up the run.
struct Deployment {
  /// The feed server's base URL (ends in "/"; one is added when missing).
  std::string serverUrl = "https://crosspromo.tilematch.invalid/";
  /// Answers the install referral text on Android; the desktop stand-in answers `--referral`.
  std::function<std::string()> referralReceiver;
  /// The current local date and time (tests set the clock).
  std::function<LocalDateTime()> localNow = LocalNowFromSystem;
  /// The device culture for the show-time text.
  Culture culture = CultureFromEnvironment();
};

/// One run's settings of the package and references to its scene objects (the engine's registry
/// holds it; it dies with the engine). Main thread only.
struct MainState {
  std::string ServerURL;
  std::string bundleId;
  Platform platform = Platform::iOS;
  std::string systemLanguage = "Unknown";
  bool ShowedInThisLaunch = false;
  bool enabled = false;
  bool debugOn = false;
  bool facebookButton = false;
  std::string facebookLink;
  bool twitterButton = false;
  std::string twitterLink;
  // The scene's objects: each clears its own entry as it is destroyed, so none outlives its scene.
  engine::GameObject* CrosspromoCanvas = nullptr;
  engine::GameObject* CrosslinksVertical = nullptr;
  engine::GameObject* CrosslinksHorizontal = nullptr;
  Coin* ZentorCoin = nullptr;
  engine::Vec2 ZentorCoinScreenPosition{0, 0};

  /// Set before the first use; the first use copies the server URL and the device language.
  Deployment deployment;
  bool initialised = false;
};

/// The package's settings and scene references by their names, over the run's `MainState`.
struct Main {
  /// The state of the run `run` belongs to.
  static MainState& Of(const engine::Services& run);
  /// The state of the run of the scene `c` is in; nullptr without one (or before its first use).
  static MainState* Find(const engine::Component& c);
  /// The state of the engine in use on this thread (throws without one).
  static MainState& InUse();

  // The fields of the engine in use.
  static std::string& ServerURL() { return InUse().ServerURL; }
  static std::string& bundleId() { return InUse().bundleId; }
  static Platform& platform() { return InUse().platform; }
  static std::string& systemLanguage() { return InUse().systemLanguage; }
  static bool& ShowedInThisLaunch() { return InUse().ShowedInThisLaunch; }
  static bool& enabled() { return InUse().enabled; }
  static bool& debugOn() { return InUse().debugOn; }
  static bool& facebookButton() { return InUse().facebookButton; }
  static std::string& facebookLink() { return InUse().facebookLink; }
  static bool& twitterButton() { return InUse().twitterButton; }
  static std::string& twitterLink() { return InUse().twitterLink; }
  static engine::GameObject*& CrosspromoCanvas() { return InUse().CrosspromoCanvas; }
  static engine::GameObject*& CrosslinksVertical() { return InUse().CrosslinksVertical; }
  static engine::GameObject*& CrosslinksHorizontal() { return InUse().CrosslinksHorizontal; }
  static Coin*& ZentorCoin() { return InUse().ZentorCoin; }
  static engine::Vec2& ZentorCoinScreenPosition() { return InUse().ZentorCoinScreenPosition; }
  static Deployment& deployment() { return InUse().deployment; }

  /// What the run's package needs from the machine; set up before the scene loads (start-up, tests).
  static void Deploy(const engine::Services& run, Deployment d);
  /// The static initialisation: once per run, at the first use, with the language of then.
  static void EnsureInitialised(MainState& run, std::string_view deviceLanguage);
};

/// The package's conditional log: only while the run's `debugOn`.
struct Debugger {
  static void Log(std::string_view Out);
};

/// The per-game settings entered with the scene; copies them into `Main` at creation.
class Initialise : public engine::ComponentT<Initialise> {
 public:
  bool crossPromoEnabled = false;
  bool debugOn = false;
  std::string androidBundleId;
  std::string iosBundleId;
  bool facebookButton = true;
  std::string facebookLink = "https://www.facebook.com/tilematchstudio";
  bool twitterButton = true;
  std::string twitterLink = "https://twitter.com/tilematchstudio";

  void Awake() override;
  void Start() override;
  Platform detectPlatform() const;
  std::string selectBundleId() const;
};

/// The package's UI root: registers itself and picks the reference size by orientation.
class CrosspromoCanvas : public engine::ComponentT<CrosspromoCanvas> {
 public:
  void Awake() override;
  void OnDestroy() override;
  void GetCurrentResolution();
};

/// The screen's size in pixels (the window on the desktop).
engine::Vec2 ScreenSize(const engine::Component& c);
/// Canvas (world) position to screen pixels, top-left origin, y down, through the letterbox fit.
engine::Vec2 WorldToScreen(const engine::Component& c, engine::Vec2 world);
/// Screen pixels to the local coordinates of `rectObject`'s rectangle.
engine::Vec2 ScreenToLocal(const engine::Component& c, const engine::GameObject& rectObject, engine::Vec2 screen);

}  // namespace Crosspromo

namespace Crosspromo {
/// The deployment from the program's options: "--promo-server URL" (else TILEMATCH_PROMO_SERVER,
/// else the built-in address) and "--referral TEXT", the desktop's stand-in for the referral
/// receiver (which answers nothing without it).
Deployment DeploymentFromOptions(const std::vector<std::string>& options);
}  // namespace Crosspromo
