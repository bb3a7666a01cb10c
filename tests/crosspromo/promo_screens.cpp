// Opens the game scene in a window with the cross-promotion package talking to a promo server,
// taps the coin on the home screen after SECONDS - 1.5, and saves a screenshot (for looking at by eye; not a test).
//   promo_screens SERVER_URL OUT.png WIDTH HEIGHT [SECONDS [notap]]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "crosspromo/coin.hpp"
#include "crosspromo/crosspromo_scene.hpp"
#include "crosspromo/main.hpp"
#include "engine/engine.hpp"
#include "engine/http/curl_http.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sdl/image_decode.hpp"
#include "engine/sdl/window.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "scenes/game_scenes.hpp"
#include "whole_game.hpp"

namespace {
class TapCoinLater : public engine::ComponentT<TapCoinLater> {
 public:
  float at = 1.0f;  // set from the run length
  float t = 0.0f;
  bool done = false;
  void Update(float dt) override {
    t += dt;
    Crosspromo::Coin* coin = Crosspromo::Main::Of(services()).ZentorCoin;
    if (!done && t >= at && coin) {
      done = true;
      coin->OpenCrosslinksPanel();
    }
    if (!done) engine().RequestFrame();
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: promo_screens SERVER_URL OUT.png WIDTH HEIGHT [SECONDS]\n";
    return 2;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("promo-screens-" + std::to_string(::getpid()));
  auto prefs = engine::sqlite::SqlitePreferenceStore::OpenInFolder(data);
  engine::platform::Resources resources = engine::platform::Resources::Locate(std::string(TM_SOURCE_DIR) + "/assets");
  engine::http::CurlHttp::Options net;
  net.decode = engine::sdl::DecodeImage;
  engine::http::CurlHttp http(net);
  test_support::WholeGameSetup setup = test_support::Seeded(7);
  setup.store = prefs.get();
  test_support::WholeGame game(setup);
  engine::Engine& eng = game.eng;
  Crosspromo::Main::Deploy(eng.services, Crosspromo::DeploymentFromOptions({"--promo-server", argv[1]}));
  eng.services.http = &http;
  eng.services.readResource = [&resources](std::string_view p) { return resources.ReadText(p); };
  eng.services.device.screenWidth = std::atoi(argv[3]);
  eng.services.device.screenHeight = std::atoi(argv[4]);
  game.Load(scenes::kGameSceneName);
  if (argc <= 6 || std::string(argv[6]) != "notap") eng.scene()->root()->AddChild("TapCoinLater")->AddComponent<TapCoinLater>()->at =
        static_cast<float>((argc > 5 ? std::atof(argv[5]) : 4.0) - 1.5);

  engine::sdl::WindowOptions opt;
  opt.width = std::atoi(argv[3]);
  opt.height = std::atoi(argv[4]);
  opt.assetsRoot = resources.Root();
  opt.audio = false;
  // Scripted runs step fixed frames without sleeping; let the network keep up between them.
  opt.runSeconds = argc > 5 ? std::atof(argv[5]) : 4.0;
  opt.screenshot = argv[2];
  const int rc = engine::sdl::Run(eng, opt);
  std::filesystem::remove_all(data);
  return rc;
}
