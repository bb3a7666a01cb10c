/*
 * Keeps the package's settings for one run in a MainState taken from the engine's registry, and
 * fills it as the scene wakes. Initialise and CrosspromoCanvas both call EnsureInitialised first,
 * so either may wake before the other. Deploy has to come before that, since the server address is
 * copied only once. The rest converts between canvas and screen coordinates and reads the
 * deployment from the program's options.
 */
#include "crosspromo/main.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "crosspromo/reports.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"

namespace Crosspromo {

std::string_view PlatformName(Platform p) {
  switch (p) {
    case Platform::iOS: return "iOS";
    case Platform::Android: return "Android";
    case Platform::Unknown: return "Unknown";
  }
  // Reached only by a value outside the enumeration, such as a number cast to Platform.
  return "Unknown";
}

// The match is exact, case included. The returned view points into the constant list and not into
// the argument, so it stays valid after the caller's string is gone.
std::string_view LanguageName(std::string_view deviceLanguage) {
  for (std::string_view n : kLanguageNames)
    if (n == deviceLanguage) return n;
  return "Unknown";
}

MainState& Main::Of(const engine::Services& run) { return run.registry.Get<MainState>(); }

// Looks the state up without creating it, which suits teardown: a component being destroyed must
// not bring a new state to life.
MainState* Main::Find(const engine::Component& c) {
  const engine::Engine* e = c.loadedEngine();
  return e ? e->services.registry.Find<MainState>() : nullptr;
}

MainState& Main::InUse() {
  const engine::Engine* e = engine::Engine::InUse();
  if (!e) throw std::logic_error("the cross-promotion package is used with no engine running");
  return Of(e->services);
}

void Main::Deploy(const engine::Services& run, Deployment d) { Of(run).deployment = std::move(d); }

void Main::EnsureInitialised(MainState& run, std::string_view deviceLanguage) {
  if (run.initialised) return;
  // Later calls change nothing, so a server address deployed after this point has no effect on
  // ServerURL.
  run.initialised = true;
  run.ServerURL = run.deployment.serverUrl;
  // The empty test comes first because back() on an empty string is undefined; an empty address
  // becomes "/".
  if (run.ServerURL.empty() || run.ServerURL.back() != '/') run.ServerURL += '/';
  run.systemLanguage = std::string(LanguageName(deviceLanguage));
}

void Debugger::Log(std::string_view Out) {
  // Before the run's first use of the package its debugOn is still false.
  const engine::Engine* e = engine::Engine::InUse();
  const MainState* run = e ? e->services.registry.Find<MainState>() : nullptr;
  if (run && run->debugOn) engine::Log(Out);
}

// The order matters: debugOn is set before the two detection calls so that their log lines appear,
// and platform before selectBundleId, which reads it back from the run.
void Initialise::Awake() {
  MainState& run = Main::Of(services());
  Main::EnsureInitialised(run, services().device.language);
  run.debugOn = debugOn;
  run.enabled = crossPromoEnabled;
  run.platform = detectPlatform();
  run.bundleId = selectBundleId();
  run.twitterButton = twitterButton;
  run.facebookButton = facebookButton;
  run.facebookLink = facebookLink;
  run.twitterLink = twitterLink;
}

void Initialise::Start() { Reports::ReportApplicationStarted(services()); }

Platform Initialise::detectPlatform() const {
  // Every device that is not iOS counts as Android, the desktop included.
  const Platform p = services().device.platform == "iOS" ? Platform::iOS : Platform::Android;
  Debugger::Log("Platform detected:" + std::string(PlatformName(p)));
  return p;
}

std::string Initialise::selectBundleId() const {
  const Platform platform = Main::Of(services()).platform;
  std::string id = platform == Platform::Android ? androidBundleId
                   : platform == Platform::iOS   ? iosBundleId
                                                       : std::string();
  Debugger::Log("BundleId selected:" + id);
  return id;
}

void CrosspromoCanvas::Awake() {
  MainState& run = Main::Of(services());
  Main::EnsureInitialised(run, services().device.language);
  run.CrosspromoCanvas = gameObject();
  GetCurrentResolution();
}

void CrosspromoCanvas::OnDestroy() {
  // The entry is cleared only while it still names this object, so a canvas that registered later
  // keeps its place.
  if (MainState* run = Main::Find(*this); run && run->CrosspromoCanvas == gameObject()) run->CrosspromoCanvas = nullptr;
}

void CrosspromoCanvas::GetCurrentResolution() {
  auto* scaler = gameObject()->GetComponent<engine::CanvasScaler>();
  if (!scaler) scaler = gameObject()->AddComponent<engine::CanvasScaler>();
  const engine::Vec2 screen = ScreenSize(*this);
  // A square screen takes the portrait size, as the test is strict.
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
  const float scale = std::min(screen.x / canvas.x, screen.y / canvas.y);
  return {scale, (screen.x - canvas.x * scale) * 0.5f, (screen.y - canvas.y * scale) * 0.5f, canvas};
}
}  // namespace

// World coordinates have their origin at the canvas centre with y up, hence the half-canvas shift
// and the flipped y. With the numbers above, world (0, 0) gives 656.25 + 360 * 0.84375 = 960 and
// 640 * 0.84375 = 540, the middle of the screen.
engine::Vec2 WorldToScreen(const engine::Component& c, engine::Vec2 world) {
  const Fit f = FitCanvas(c);
  return {f.left + (world.x + f.canvas.x * 0.5f) * f.scale, f.top + (f.canvas.y * 0.5f - world.y) * f.scale};
}

engine::Vec2 ScreenToLocal(const engine::Component& c, const engine::GameObject& rectObject, engine::Vec2 screen) {
  const Fit f = FitCanvas(c);
  const engine::Vec2 world{(screen.x - f.left) / f.scale - f.canvas.x * 0.5f,
                           f.canvas.y * 0.5f - (screen.y - f.top) / f.scale};
  const engine::Vec2 origin = rectObject.WorldPosition();
  const engine::Vec2 scale = rectObject.WorldScale();
  // A scale of zero is replaced by 1 to avoid dividing by zero when the object is shrunk to
  // nothing.
  return {(world.x - origin.x) / (scale.x != 0 ? scale.x : 1), (world.y - origin.y) / (scale.y != 0 ? scale.y : 1)};
}

}  // namespace Crosspromo

namespace Crosspromo {

Deployment DeploymentFromOptions(const std::vector<std::string>& options) {
  Deployment d;
  if (const char* env = std::getenv("TILEMATCH_PROMO_SERVER"); env && *env) d.serverUrl = env;
  // The bound leaves out the last option, so a name without a value after it is ignored. Options
  // are read after the environment and override it; of a repeated option the last one counts.
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "--promo-server") d.serverUrl = options[i + 1];
    if (options[i] == "--referral") d.referralReceiver = [text = options[i + 1]] { return text; };
  }
  return d;
}

}  // namespace Crosspromo
