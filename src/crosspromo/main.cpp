/*
 * Fills the package's static settings and converts between world, screen and local coordinates.
 * Whichever Awake runs first reads the deployment through Main::EnsureInitialised;
 * Initialise::Awake then copies the scene's values into Main, where the rest of the package reads
 * them. The canvas component registers its object in Main and picks a reference resolution by
 * orientation.
 */
#include "crosspromo/main.hpp"

#include "crosspromo/picture_budget.hpp"

#include <algorithm>
#include <cstdlib>

#include "crosspromo/reports.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"

namespace Crosspromo {

// The names go into the feed address, so changing one changes what the server is asked for.
std::string_view PlatformName(Platform p) {
  switch (p) {
    case Platform::iOS: return "iOS";
    case Platform::Android: return "Android";
    case Platform::Unknown: return "Unknown";
  }
  return "Unknown";
}

// Matches exactly, case included. The result views the name table or a literal, not the argument,
// so it may outlive the argument.
std::string_view LanguageName(std::string_view deviceLanguage) {
  for (std::string_view n : kLanguageNames)
    if (n == deviceLanguage) return n;
  return "Unknown";
}

void Main::EnsureInitialised(std::string_view deviceLanguage) {
  // The first call decides the server and language; later calls do nothing until
  // ResetForNewProcess clears the flag.
  if (initialised_) return;
  initialised_ = true;
  ServerURL = deployment.serverUrl;
  if (ServerURL.empty() || ServerURL.back() != '/') ServerURL += '/';
  systemLanguage = std::string(LanguageName(deviceLanguage));
}

void Main::ResetForNewProcess(Deployment d) {
  ResetPictureBudget();
  ServerURL.clear();
  bundleId.clear();
  platform = Platform::iOS;
  systemLanguage = "Unknown";
  ShowedInThisLaunch = false;
  enabled = false;
  debugOn = false;
  facebookButton = false;
  facebookLink.clear();
  twitterButton = false;
  twitterLink.clear();
  CrosspromoCanvas = nullptr;
  CrosslinksVertical = nullptr;
  CrosslinksHorizontal = nullptr;
  ZentorCoin = nullptr;
  ZentorCoinScreenPosition = {0, 0};
  deployment = std::move(d);
  // Lets the next EnsureInitialised read the deployment set just above.
  initialised_ = false;
}

void Debugger::Log(std::string_view Out) {
  if (Main::debugOn) engine::Log(Out);
}

void Initialise::Awake() {
  Main::EnsureInitialised(services().device.language);
  // Has to come before the platform and bundle are chosen, since both methods log through
  // Debugger, which checks this flag.
  Main::debugOn = debugOn;
  Main::enabled = crossPromoEnabled;
  // selectBundleId reads Main::platform, so the platform must be stored first.
  Main::platform = detectPlatform();
  Main::bundleId = selectBundleId();
  Main::twitterButton = twitterButton;
  Main::facebookButton = facebookButton;
  Main::facebookLink = facebookLink;
  Main::twitterLink = twitterLink;
}

void Initialise::Start() { Reports::ReportApplicationStarted(services()); }

Platform Initialise::detectPlatform() const {
  // Any device platform other than "iOS" counts as Android.
  const Platform p = services().device.platform == "iOS" ? Platform::iOS : Platform::Android;
  Debugger::Log("Platform detected:" + std::string(PlatformName(p)));
  return p;
}

std::string Initialise::selectBundleId() const {
  std::string id = Main::platform == Platform::Android ? androidBundleId
                   : Main::platform == Platform::iOS   ? iosBundleId
                                                       : std::string();
  Debugger::Log("BundleId selected:" + id);
  return id;
}

void CrosspromoCanvas::Awake() {
  Main::EnsureInitialised(services().device.language);
  Main::CrosspromoCanvas = gameObject();
  GetCurrentResolution();
}

void CrosspromoCanvas::OnDestroy() {
  // Clears the pointer only if it still refers to this object, so a canvas registered later is
  // kept.
  if (Main::CrosspromoCanvas == gameObject()) Main::CrosspromoCanvas = nullptr;
}

void CrosspromoCanvas::GetCurrentResolution() {
  auto* scaler = gameObject()->GetComponent<engine::CanvasScaler>();
  if (!scaler) scaler = gameObject()->AddComponent<engine::CanvasScaler>();
  const engine::Vec2 screen = ScreenSize(*this);
  // A square screen counts as portrait.
  scaler->referenceResolution = screen.x > screen.y ? engine::Vec2{1920, 1080} : engine::Vec2{1080, 1920};
}

engine::Vec2 ScreenSize(const engine::Component& c) {
  const auto& d = c.services().device;
  return {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
}

namespace {
struct Fit {
  float scale, left, top;
  engine::Vec2 canvas;
};
Fit FitCanvas(const engine::Component& c) {
  const engine::Vec2 screen = ScreenSize(c);
  const engine::Scene* scene = c.gameObject() ? c.gameObject()->scene() : nullptr;
  const engine::Vec2 canvas = scene ? scene->referenceResolution : engine::Vec2{720, 1280};
  // The smaller ratio lets the whole canvas fit, and the spare space is split evenly. A 1080 x
  // 2400 screen with a 720 x 1280 canvas gives scale 1.5, left 0 and top (2400 - 1920) / 2 = 240.
  const float scale = std::min(screen.x / canvas.x, screen.y / canvas.y);
  return {scale, (screen.x - canvas.x * scale) * 0.5f, (screen.y - canvas.y * scale) * 0.5f, canvas};
}
}  // namespace

// World coordinates start at the canvas centre with y upwards, screen ones at the top left with y
// downwards, hence the flipped sign. With the fit above, world (0, 0) lands on (540, 1200).
engine::Vec2 WorldToScreen(const engine::Component& c, engine::Vec2 world) {
  const Fit f = FitCanvas(c);
  return {f.left + (world.x + f.canvas.x * 0.5f) * f.scale, f.top + (f.canvas.y * 0.5f - world.y) * f.scale};
}

engine::Vec2 ScreenToLocal(const engine::Component& c, const engine::GameObject& rectObject, engine::Vec2 screen) {
  const Fit f = FitCanvas(c);
  // Undoes WorldToScreen; the result is then taken relative to the object's position and scale. A
  // zero scale is treated as 1 to avoid dividing by zero.
  const engine::Vec2 world{(screen.x - f.left) / f.scale - f.canvas.x * 0.5f,
                           f.canvas.y * 0.5f - (screen.y - f.top) / f.scale};
  const engine::Vec2 origin = rectObject.WorldPosition();
  const engine::Vec2 scale = rectObject.WorldScale();
  return {(world.x - origin.x) / (scale.x != 0 ? scale.x : 1), (world.y - origin.y) / (scale.y != 0 ? scale.y : 1)};
}

}  // namespace Crosspromo

namespace Crosspromo {

Deployment DeploymentFromOptions(const std::vector<std::string>& options) {
  Deployment d;
  if (const char* env = std::getenv("TILEMATCH_PROMO_SERVER"); env && *env) d.serverUrl = env;
  // Runs after the environment is read, so an option overrides the variable, and the last of
  // repeated options wins. An option name at the very end has no value and is ignored.
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "--promo-server") d.serverUrl = options[i + 1];
    // The lambda keeps its own copy of the text, so it does not depend on `options` staying alive.
    if (options[i] == "--referral") d.referralReceiver = [text = options[i + 1]] { return text; };
  }
  return d;
}

}  // namespace Crosspromo
