#include "bot/autoplay.hpp"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/board/blocking.hpp"
#include "game/board/score.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/game_scenes.hpp"

namespace bot {
namespace {

using game::board::CardTemplateController;
using game::board::GameStatus;
using game::board::PlayGameController;
using game::flow::SceneManager;

constexpr double kFrame = 1.0 / 60.0;

PlayGameController* Controller(engine::Engine& eng) {
  if (!eng.scene() || eng.scene()->name() != scenes::kGameSceneName) {
    eng.LoadScene(scenes::kGameSceneName);
    eng.Frame(kFrame);
  }
  engine::GameObject* screen = eng.scene() ? eng.scene()->Find("PlayGame") : nullptr;
  return screen ? screen->GetComponent<PlayGameController>() : nullptr;
}

void TapCard(engine::Engine& eng, CardTemplateController* card) {
  const engine::Rect r = card->gameObject()->WorldRect();
  eng.TapAt({r.x, r.y});
  eng.Frame(kFrame);
}

}  // namespace

LevelResult PlayLevel(engine::Engine& eng, int level, double maxGameSeconds) {
  LevelResult result;
  result.level = level;
  PlayGameController* play = Controller(eng);
  SceneManager* sm = SceneManager::instance;
  if (!play || !sm) return result;
  sm->SelectLevel(level);
  play->InitTable();
  play->ShowPlayGame();

  const double giveUp = eng.Now() + maxGameSeconds;
  while (play->CurrentStatus != GameStatus::Win && eng.Now() < giveUp) {
    // A move waits for the table to take taps; shuffles and re-lays run on their own.
    if (!play->canClick || play->CurrentStatus != GameStatus::Normal) {
      eng.Frame(kFrame);
      continue;
    }
    std::vector<int> pictures;
    for (const CardTemplateController* c : play->ListCardCanClick) pictures.push_back(c->CurrentCard.CardIndex);
    const auto pair = game::board::FindHintPair(pictures);
    if (!pair) {
      eng.Frame(kFrame);
      continue;
    }
    CardTemplateController* a = play->ListCardCanClick[static_cast<std::size_t>(pair->first)];
    CardTemplateController* b = play->ListCardCanClick[static_cast<std::size_t>(pair->second)];
    TapCard(eng, a);
    TapCard(eng, b);
  }
  // The win's own frame work (dialog, save) is done within the frame that cleared the table.
  const auto& stats = play->Stats();
  result.cleared = play->CurrentStatus == GameStatus::Win;
  result.pairs = stats.matches;
  result.shuffles = stats.shuffles;
  result.relays = stats.relays;
  result.score = play->CurrentPoint;
  result.stars = game::board::StarCount(play->CurrentPoint, play->MaxPoint);
  result.gameSeconds = play->CurrentTime;
  return result;
}

std::string ResultLine(const LevelResult& r) {
  std::ostringstream s;
  s << "{\"level\":" << r.level << ",\"cleared\":" << (r.cleared ? "true" : "false") << ",\"pairs\":" << r.pairs
    << ",\"shuffles\":" << r.shuffles << ",\"relays\":" << r.relays << ",\"score\":" << r.score
    << ",\"stars\":" << r.stars << ",\"game_seconds\":" << r.gameSeconds << "}";
  return s.str();
}

int RunAutoplay(engine::Engine& eng, int first, int last, std::ostream& out) {
  if (first > last) std::swap(first, last);
  int levels = 0, cleared = 0;
  long long pairs = 0, shuffles = 0, relays = 0, seconds = 0, stars = 0;
  int stuck = 0;
  for (int level = first; level <= last; ++level) {
    const LevelResult r = PlayLevel(eng, level);
    out << ResultLine(r) << "\n";
    ++levels;
    cleared += r.cleared ? 1 : 0;
    stuck += r.cleared ? 0 : 1;
    pairs += r.pairs;
    shuffles += r.shuffles;
    relays += r.relays;
    seconds += r.gameSeconds;
    stars += r.stars;
  }
  out << "{\"levels\":" << levels << ",\"cleared\":" << cleared << ",\"stuck\":" << stuck << ",\"pairs\":" << pairs
      << ",\"shuffles\":" << shuffles << ",\"relays\":" << relays << ",\"stars\":" << stars
      << ",\"game_seconds\":" << seconds << "}" << std::endl;
  return cleared == levels ? 0 : 1;
}

}  // namespace bot
