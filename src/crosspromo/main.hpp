#pragma once
// The cross-promotion package's shared settings and start-up: the process-wide holder `Main`,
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

/// Process-wide settings of the package and references to its scene objects.
struct Main {
  static inline std::string ServerURL;
  static inline std::string bundleId;
  static inline Platform platform = Platform::iOS;
  static inline std::string systemLanguage = "Unknown";
  static inline bool ShowedInThisLaunch = false;
  static inline bool enabled = false;
  static inline bool debugOn = false;
  static inline bool facebookButton = false;
  static inline std::string facebookLink;
  static inline bool twitterButton = false;
  static inline std::string twitterLink;
  static inline engine::GameObject* CrosspromoCanvas = nullptr;
  static inline engine::GameObject* CrosslinksVertical = nullptr;
  static inline engine::GameObject* CrosslinksHorizontal = nullptr;
  static inline Coin* ZentorCoin = nullptr;
  static inline engine::Vec2 ZentorCoinScreenPosition{0, 0};

  /// Set before the first use; the first use copies the server URL and the device language.
  static inline Deployment deployment;
  /// The static initialisation: once per process, at the first use, with the language of then.
  static void EnsureInitialised(std::string_view deviceLanguage);
  /// Back to the state of a fresh process (tests start each run from here).
  static void ResetForNewProcess(Deployment d = {});

 private:
  static inline bool initialised_ = false;
};

/// The package's conditional log: only while `Main::debugOn`.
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
