// Takes the game to one of its screens headless, then shows that screen in a real window and
// saves a screenshot of it (or, with --stay, keeps the window open for an idle measurement).
//   tm_screens_shots STATE FILE [--stay]
// STATE: overlay, home, home-wait, quit, levels, levels-middle, clock, play, win, pause, tip, settings, about,
// and with a promo server (TM_SHOTS_PROMO=its URL): panel (the more-games panel, its icons in),
// push (the campaign window over home, its icon in).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "crosspromo/coin.hpp"
#include "crosspromo/cross_links.hpp"
#include "crosspromo/main.hpp"
#include "engine/http/curl_http.hpp"
#include "engine/sdl/image_decode.hpp"
#include "engine/engine.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sdl/viewport.hpp"
#include "engine/sdl/window.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/game_scenes.hpp"
#include "whole_game.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string Progress(int unlocked, int stars) {
  // Stars vary from level to level so a page shows every count.
  std::string s;
  for (int level = 1; level <= 999; ++level) {
    const bool open = level <= unlocked, won = level < unlocked;
    const int st = won ? 1 + (level * stars) % 3 : 0;
    s += "+" + std::string(open ? "1" : "0") + "-" + std::to_string(st) + "-" + std::to_string(won ? 3000 + st * 900 : 0);
  }
  return s;
}

void Tap(engine::Engine& eng, std::string_view name) {
  if (!eng.Tap(name)) std::cerr << "shots: no object " << name << "\n";
  eng.Frame(kFrame);
}

// Runs frames, giving the network real time between them, until `done` or ten seconds passed.
bool RunUntil(engine::Engine& eng, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    eng.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool HasPicture(engine::GameObject* o) {
  const auto* img = o ? o->GetComponent<engine::Image>() : nullptr;
  return img && img->sprite && img->sprite->bitmap;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tm_screens_shots STATE FILE [--stay]\n";
    return 2;
  }
  const std::string state = argv[1], file = argv[2];
  const bool stay = argc > 3 && std::string(argv[3]) == "--stay";

  engine::platform::Resources resources = engine::platform::Resources::Locate(std::filesystem::path(TM_SOURCE_DIR) / "assets");
  engine::MemoryPreferenceStore store;
  if (state != "tip") store.SetString("TIP_DATA", "FALSE");
  if (state == "levels-middle") store.SetString("USER_DATA", Progress(500, 2));
  std::unique_ptr<engine::http::CurlHttp> http;  // outlives the engine, whose routines may still wait on it
  test_support::WholeGameSetup setup = test_support::Seeded(3);
  setup.looksSeed = 4;
  setup.store = &store;
  test_support::WholeGame run(setup);
  engine::Engine& eng = run.eng;
  eng.services.readResource = [&resources](std::string_view path) { return resources.ReadText(path); };
  // TM_SHOTS_LANGUAGE=Arabic shows the screens in that language.
  if (const char* lang = std::getenv("TM_SHOTS_LANGUAGE"); lang && *lang) eng.services.device.language = lang;
  if (const char* promo = std::getenv("TM_SHOTS_PROMO"); promo && *promo) {
    engine::http::CurlHttp::Options net;
    net.decode = engine::sdl::DecodeImage;
    http = std::make_unique<engine::http::CurlHttp>(net);
    eng.services.http = http.get();
    Crosspromo::Main::Deploy(eng.services, Crosspromo::DeploymentFromOptions({"--promo-server", promo}));
  }

  scenes::GameConfig& config = run.config;
  if (state == "win" || state == "pause" || state == "tip" || state == "clock" || state == "play") config.startLevel = 5;
  // TM_SHOTS_LEVEL=25 plays that level instead (above 20 a table may lie on four layers).
  if (const char* level = std::getenv("TM_SHOTS_LEVEL"); level && *level && config.startLevel)
    config.startLevel = std::clamp(std::atoi(level), 1, 999);
  run.Start();

  if (state == "overlay") {
    eng.RunFor(1.0);
  } else if (state == "home") {
    eng.RunFor(4.1);
  } else if (state == "home-wait") {
    eng.RunFor(4.1);
    Tap(eng, "PlayButton");
    eng.RunFor(0.4);
  } else if (state == "quit") {
    eng.RunFor(4.1);
    Tap(eng, "QuitButton");
    eng.RunFor(0.3);
  } else if (state == "clock") {
    eng.RunFor(1.0 + 65.0);  // the overlay, then a minute and five seconds of play
  } else if (state == "panel") {
    eng.RunFor(4.1);
    auto* panel = Crosspromo::Main::CrosslinksVertical() ? Crosspromo::Main::CrosslinksVertical()->GetComponent<Crosspromo::CrossLinks>()
                                                          : nullptr;
    if (!panel || !Crosspromo::Main::ZentorCoin()) {
      std::cerr << "shots: no more-games panel\n";
      return 1;
    }
    Crosspromo::Main::ZentorCoin()->OpenCrosslinksPanel();
    const bool in = RunUntil(eng, [panel] {
      if (!panel->AppsContainer || panel->AppsContainer->children().empty()) return false;
      for (auto& entry : panel->AppsContainer->children())
        if (!HasPicture(entry->FindDeep("AppIcon"))) return false;
      return true;
    });
    if (!in) std::cerr << "shots: the games did not arrive\n";
    eng.RunFor(0.5);
  } else if (state == "push") {
    const bool in = RunUntil(eng, [&eng] {
      engine::GameObject* w = eng.scene()->Find("PushPanel");
      return eng.Now() > 4.2 && w && w->activeInHierarchy() && HasPicture(w->FindDeep("AppIcon"));
    });
    if (!in) std::cerr << "shots: no campaign window\n";
  } else if (state == "levels" || state == "levels-middle") {
    eng.RunFor(4.1);
    Tap(eng, "PlayButton");
    eng.RunFor(3.1);
  } else if (state == "settings" || state == "about") {
    eng.RunFor(4.1);
    Tap(eng, "SettingButtonHome");
    if (state == "about") Tap(eng, "AboutButton");
  } else if (state == "pause") {
    eng.RunFor(1.0);
    Tap(eng, "PauseButton");
  } else if (state == "tip") {
    eng.RunFor(0.5);
  } else if (state == "play") {
    eng.RunFor(1.5);
    // TM_SHOTS_LAYERS=N deals the level again until its table lies on N layers.
    if (const char* want = std::getenv("TM_SHOTS_LAYERS"); want && *want) {
      auto* play = run.screens()->PlayGameController;
      const auto layers = [play] {
        int n = 0;
        for (const auto& layer : play->table().layers) n += layer.empty() ? 0 : 1;
        return n;
      };
      for (int deal = 0; deal < 100 && layers() != std::atoi(want); ++deal) play->InitTable();
      if (layers() != std::atoi(want)) std::cerr << "shots: no table on " << want << " layers\n";
      eng.RunFor(1.5);
    }
  } else if (state == "win") {
    // Clears the table pair by pair through the rules' own hint.
    auto* play = run.screens()->PlayGameController;
    while (play->CurrentStatus() != game::board::GameStatus::Win && eng.Now() < 600) {
      if (!play->canClick) {
        eng.Frame(kFrame);
        continue;
      }
      play->SetCurrentPoint(4000);  // two stars, whatever the drain took meanwhile
      std::vector<game::board::view::CardTemplateController*> cards;
      for (int id : play->table().freeCards) cards.push_back(play->View(id));
      bool tapped = false;
      for (std::size_t i = 0; i < cards.size() && !tapped; ++i)
        for (std::size_t j = i + 1; j < cards.size() && !tapped; ++j)
          if (cards[i]->CurrentCard.CardIndex == cards[j]->CurrentCard.CardIndex) {
            play->OnSelectCardClick(cards[i]);
            play->OnSelectCardClick(cards[j]);
            tapped = true;
          }
      eng.Frame(kFrame);
    }
    eng.RunFor(2.0);
  } else {
    std::cerr << "shots: unknown state " << state << "\n";
    return 2;
  }

  engine::sdl::WindowOptions w;
  w.width = 540;
  w.height = 960;
  // TM_SHOTS_SIZE=1280x720 takes the picture in a window of that shape.
  if (const char* size = std::getenv("TM_SHOTS_SIZE"); size && *size) {
    int sw = 0, sh = 0;
    if (std::sscanf(size, "%dx%d", &sw, &sh) == 2 && sw > 0 && sh > 0) w.width = sw, w.height = sh;
  }
  // The play screen says how large its cards come out in that window.
  if (state == "play") {
    const auto view = engine::sdl::Viewport::Fit(eng.scene()->referenceResolution, w.width, w.height);
    eng.scene()->visibleSize = view.Visible();
    eng.scene()->pointsPerUnit = view.PointsPerUnit();
    eng.Frame(0);
    float cw = 0, ch = 0;
    for (engine::GameObject* card : run.screens()->PlayGameController->AllCard)
      if (card->activeInHierarchy()) {
        const auto r = view.ToPixels(card->WorldRect());
        cw = std::max(cw, r.w), ch = std::max(ch, r.h);
      }
    std::fprintf(stderr, "shots: cards %.1f x %.1f px\n", cw, ch);
  }
  w.assetsRoot = resources.Root();
  w.audio = false;
  if (!stay) {
    w.runSeconds = 0.05;
    w.screenshot = file;
  }
  return engine::sdl::Run(eng, w);
}
