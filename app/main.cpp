// tilematch: the game in a window by default; headless for tests, benchmarks and the bot.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "demo_scene.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sqlite/prefs_command.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "options.hpp"
#include "windowed.hpp"
#if TM_HAVE_SCENES
#include "scenes/game_scenes.hpp"
#endif
#if TM_HAVE_BOT
#include "bot/autoplay.hpp"
#endif

namespace {

int RunHeadless(engine::Engine& eng, const app::Options& o) {
  // Fixed frames as fast as the CPU allows; without a length the run is ten seconds of game time.
  const double seconds = o.runSeconds.value_or(10.0);
  const double end = eng.Now() + seconds - 1e-9;
  while (eng.Now() < end && !eng.quitRequested()) eng.Frame(1.0 / 60.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "prefs")
    return engine::RunPrefsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);

  const app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "tilematch: " << parsed.error << "\n(see tilematch --help)\n";
    return 2;
  }
  if (parsed.help) {
    std::cout << app::Usage();
    return 0;
  }
  const app::Options& o = parsed.options;
  if (o.headless && o.screenshot) {
    std::cerr << "tilematch: --screenshot needs the window; leave out --headless\n";
    return 2;
  }

  engine::Resources resources = engine::Resources::Locate(o.assetsDir);
  const auto dataDir = o.dataDir.value_or(engine::DefaultDataDir());
  auto prefs = engine::SqlitePreferenceStore::OpenInFolder(dataDir);
  engine::Random random(o.seed);
  engine::DeviceInfo device = engine::DeviceInfo::Detect();
  if (o.language && !device.ForceLanguage(*o.language)) {
    std::cerr << "tilematch: unknown language: " << *o.language << "\n";
    return 2;
  }

  engine::NullAudioDevice silence;  // outlives the engine: the scene stops its sounds when it goes
  engine::Engine eng;
  eng.services.prefs = prefs.get();
  eng.services.random = &random;
  eng.services.audio = &silence;  // the window replaces it with the mixer
  eng.services.device = {device.Language(), device.Platform(), device.ApplicationId(), device.PublisherName()};
  eng.services.readResource = [&resources](std::string_view path) { return resources.ReadText(path); };
  eng.services.openUrl = [](std::string_view url) { engine::OpenUrl(url); };

  bool game = !o.demo;
#if TM_HAVE_SCENES
  if (game) {
    scenes::GameConfig config;
    config.startLevel = o.level;
    config.options = o.extra;
    scenes::RegisterGameScenes(eng, config);
  }
#else
  game = false;
#endif
  if (!game) eng.RegisterScene("Demo", app::BuildDemoScene);

  if (o.autoplay) {
#if TM_HAVE_BOT
    return bot::RunAutoplay(eng, o.autoplay->first, o.autoplay->second, std::cout);
#else
    std::cerr << "tilematch: this build has no bot\n";
    return 2;
#endif
  }

  eng.LoadScene(0);
  if (o.headless) return RunHeadless(eng, o);

  app::WindowedRun w;
  w.assetsRoot = resources.Root();
  w.fullscreen = o.fullscreen;
  w.runSeconds = o.runSeconds;
  w.screenshot = o.screenshot;
  return app::RunWindowed(eng, w);
}
