// tilematch: the game in a window by default; headless for tests, benchmarks and the bot.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AdMobWrapper/AdMobSetup.hpp"
#include "Localisation/StringsCommand.hpp"
#include "game/flow/pref_keys.hpp"
#include "startup/StartupScenes.hpp"
#include "bot/autoplay.hpp"
#include "crosspromo/Main.hpp"
#include "demo_scene.hpp"
#include "engine/engine.hpp"
#include "engine/http/curl_http.hpp"
#include "engine/sdl/image_decode.hpp"
#include "engine/log.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/instance_lock.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sqlite/prefs_command.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/flow/progress_restore.hpp"
#include "options.hpp"
#include "scenes/game_scenes.hpp"
#include "windowed.hpp"

namespace {

int RunHeadless(engine::Engine& eng, const app::Options& o) {
  // Fixed frames as fast as the CPU allows; without a length the run is ten seconds of game time.
  const double seconds = o.runSeconds.value_or(10.0);
  const double end = eng.Now() + seconds - 1e-9;
  while (eng.Now() < end && !eng.quitRequested()) eng.Frame(1.0 / 60.0);
  return 0;
}

int Run(const app::Options& o) {
  // A wrong language is a usage error: refused before anything starts or logs.
  engine::DeviceInfo device = engine::DeviceInfo::Detect();
  if (o.language && !device.ForceLanguage(*o.language)) {
    std::cerr << "tilematch: unknown language \"" << *o.language
              << "\": give a language name such as English or Russian, or a locale such as de_DE\n";
    return 2;
  }
  engine::Resources resources = engine::Resources::Locate(o.assetsDir);
  const auto dataDir = o.dataDir.value_or(engine::DefaultDataDir());
  // One game per data folder; a second copy leaves the store alone.
  const engine::InstanceLock lock = engine::InstanceLock::Acquire(dataDir);
  if (lock.state() == engine::InstanceLock::State::HeldByOther) {
    std::cerr << "tilematch: " << lock.message() << "\n";
    return 3;
  }
  if (lock.state() == engine::InstanceLock::State::Unavailable) engine::Log("Data folder: " + lock.message());
  // The window shows first; the store, the ads settings, the sound device and the first scene get
  // ready while the player already sees it.
  app::WindowedRun w;
  w.assetsRoot = resources.Root();
  w.fullscreen = o.fullscreen;
  w.runSeconds = o.runSeconds;
  w.screenshot = o.screenshot;
  w.geometryFile = dataDir / "window-geometry";
  if (!o.headless && !o.autoplay) app::ShowWindow(w);
  auto prefs = engine::SqlitePreferenceStore::OpenInFolder(dataDir);
  // One seed for the run: the rules' stream and the looks' stream both follow it.
  const std::uint32_t seed = o.seed ? *o.seed : engine::OsSeed();
  engine::Random random(seed);
  engine::Random looks(engine::CosmeticSeed(seed));

  // The ads SDK runs its own thread; the wrapper reads its settings from the packaged assets.
  std::shared_ptr<AdMobWrapper::sdk::SimulatedAdsSdk> ads;
  if (!o.demo) {
    ads = AdMobWrapper::MakeSimulatedSdk(o.extra, o.headless);
    AdMobWrapper::ConfigureFromEngine(resources, ads);
  }

  // Both outlive the engine: the scene stops its sounds when it goes. A window plays on the real
  // device, in place before the scene's components start their music.
  engine::NullAudioDevice silence;
  std::unique_ptr<engine::AudioDevice> sound;
  if (!o.headless && !o.autoplay) sound = app::OpenSound(resources.Root());
  // The network outlives the engine too: the engine forgets its requests as it goes.
  engine::CurlHttp::Options net;
  net.decode = engine::sdl::DecodeImage;
  engine::CurlHttp http(net);
  Crosspromo::Main::deployment = Crosspromo::DeploymentFromOptions(o.extra);
  engine::Engine eng;
  eng.services.http = &http;
  eng.services.prefs = prefs.get();
  eng.services.random = &random;
  eng.services.cosmetic = &looks;
  eng.services.audio = sound ? sound.get() : &silence;
  eng.services.device = {device.Language(), device.Platform(), device.ApplicationId(), device.PublisherName()};
  eng.services.readResource = [&resources](std::string_view path) { return resources.ReadText(path); };
  eng.services.openUrl = [](std::string_view url) { engine::OpenUrl(url); };

  if (o.demo) {
    eng.RegisterScene("Demo", app::BuildDemoScene);
  } else {
    scenes::GameConfig config;
    config.startLevel = o.level;
    config.options = o.extra;
    config.ads = ads;
    if (ads) config.addAdsView = [ads](engine::Scene& scene) { AdMobWrapper::AddAdOverlay(scene, ads); };
    // The consent and the splash come first: positions 0 and 1, the game after them.
    startup::RegisterStartupScenes(eng);
    scenes::RegisterGameScenes(eng, config);
  }
  // Agreeing on the command line counts as tapping "Accept" (scripts and tests start that way).
  if (o.acceptPrivacyPolicy) game::flow::pref::Set(*prefs, game::flow::pref::Accepted, 1);

  if (o.autoplay) {
    // The bot starts as a player does: through the consent (one tap) and the splash.
    if (!startup::PassStartup(eng)) {
      std::cerr << "tilematch: the bot did not get past the start-up scenes\n";
      return 1;
    }
    return bot::RunAutoplay(eng, o.autoplay->first, o.autoplay->second, std::cout,
                            o.autoplayKeys ? bot::Play::Keys : bot::Play::Taps);
  }

  eng.LoadScene(0);
  if (o.headless) return RunHeadless(eng, o);

  return app::RunWindowed(eng, w);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "prefs" && args[1] == "restore")
    return game::flow::RunRestoreCommand({args.begin() + 2, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "prefs")
    return engine::RunPrefsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "strings")
    return localisation::RunStringsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);

  const app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "tilematch: " << parsed.error << "\n(see tilematch --help)\n";
    return 2;
  }
  if (parsed.help) {
    std::cout << app::Usage();
    return 0;
  }
  if (parsed.version) {
    std::cout << "tilematch " TM_VERSION "\n";
    return 0;
  }
  if (parsed.options.headless && parsed.options.screenshot) {
    std::cerr << "tilematch: --screenshot needs the window; leave out --headless\n";
    return 2;
  }
  const int code = Run(parsed.options);
  // The scene is gone; stop the ads SDK's thread and forget the ads state before static teardown.
  AdMobWrapper::ResetAds();
  return code;
}
