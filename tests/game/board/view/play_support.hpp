#pragma once
// The real game scene, headless (the whole-game fixture), on the play screen: a seed and a
// preference store chosen by the test. Hand-made tables are laid through the controller's test
// entry.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/preferences.hpp"
#include "engine/ui.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/board/view/top_object_controller.hpp"
#include "game/flow/screens/win_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/game_scenes.hpp"
#include "counting_store.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace play_test {

using game::board::Board;
using game::board::CardBase;
using game::board::view::CardTemplateController;
using game::board::GameStatus;
using game::board::view::PlayGameController;
using game::flow::screens::SceneManager;

constexpr double kFrame = test_support::WholeGame::kFrame;

using test_support::CountingStore;

using test_support::ReadAsset;

/// One card of a hand-made table: picture and cell.
struct At {
  int picture;
  int cell;
};
/// Layers bottom first.
inline Board Table(std::initializer_list<std::initializer_list<At>> layers) {
  Board b;
  int layer = 0;
  for (const auto& l : layers) {
    b.emplace_back();
    for (const At& a : l) {
      CardBase c;
      c.CardIndex = a.picture;
      c.CardLayer = layer;
      c.Position = a.cell;
      b.back().push_back(c);
    }
    ++layer;
  }
  return b;
}

/// The views of the table's cards `ids`, in that order.
inline std::vector<CardTemplateController*> ViewsOf(const PlayGameController* play, const std::vector<int>& ids) {
  std::vector<CardTemplateController*> out;
  for (int id : ids) out.push_back(play->View(id));
  return out;
}

class Game : public test_support::WholeGame {
 public:
  /// With `resume`, a plain start comes back to the table stored in progress, as a player's does.
  explicit Game(std::optional<int> level = 1, std::uint32_t seed = 7, engine::PreferenceStore* store = nullptr,
                bool resume = false)
      : WholeGame(Setup(level, seed, store, resume)) {
    // The tip page opens at the first level start and would cover the table these tests tap.
    if (!prefs().HasKey("TIP_DATA")) prefs().SetString("TIP_DATA", "FALSE");
    Start();
    play = eng.scene()->Find("PlayGame")->GetComponent<PlayGameController>();
  }

  /// Lays a hand-made table; the score stands still unless a test wants the drain.
  void Lay(const Board& b, bool drain = false) {
    if (!drain) play->tuning.normalPoint = 0;
    play->InitTableWith(b);
    eng.Frame(kFrame);
  }
  CardTemplateController* Card(int id) { return play->AllCard.at(static_cast<std::size_t>(id))->GetComponent<CardTemplateController>(); }
  /// A tap at the card's centre, through the scene's hit test.
  void TapCard(int id) {
    const engine::Rect r = play->AllCard.at(static_cast<std::size_t>(id))->WorldRect();
    eng.TapAt({r.x, r.y});
    eng.Frame(kFrame);
  }
  void Tap(std::string_view name) {
    eng.Tap(name);
    eng.Frame(kFrame);
  }
  int CardsOnTable() const {
    int n = 0;
    for (const auto& l : play->table().layers) n += static_cast<int>(l.size());
    return n;
  }
  std::multiset<int> PicturesOnTable() const {
    std::multiset<int> out;
    for (const auto& l : play->table().layers)
      for (const auto* c : ViewsOf(play, l)) out.insert(c->CurrentCard.CardIndex);
    return out;
  }
  SceneManager& manager() { return *screens(); }

  PlayGameController* play = nullptr;

 private:
  static test_support::WholeGameSetup Setup(std::optional<int> level, std::uint32_t seed, engine::PreferenceStore* store,
                                            bool resume) {
    test_support::WholeGameSetup s;
    s.seed = seed;
    s.store = store;
    s.game.startLevel = level;
    s.game.resumeTable = resume;
    return s;
  }
};

/// Captures the debug log while it lives.
class LogLines {
 public:
  LogLines() {
    previous_ = engine::SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogLines() { engine::SetLogSink(previous_); }
  std::vector<std::string> lines;

 private:
  engine::LogSink previous_;
};

/// A folder removed with the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-play-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace play_test
