#include "bot/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui.hpp"
#include "game/board/blocking.hpp"
#include "game/board/score.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "engine/log.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/game_scenes.hpp"

namespace bot {
namespace {

using game::board::view::CardTemplateController;
using game::board::GameStatus;
using game::board::view::PlayGameController;
using game::flow::screens::LevelController;
using game::flow::MapData;
using game::flow::screens::SceneManager;
using game::flow::screens::TemplateLevelController;

constexpr double kFrame = 1.0 / 60.0;

PlayGameController* Controller(engine::Engine& eng) {
  if (!eng.scene() || eng.scene()->name() != scenes::kGameSceneName) {
    eng.LoadScene(scenes::kGameSceneName);
    eng.Frame(kFrame);
  }
  engine::GameObject* screen = eng.scene() ? eng.scene()->Find("PlayGame") : nullptr;
  return screen ? screen->GetComponent<PlayGameController>() : nullptr;
}

// The scene manager of this engine's scene (a test may run two games side by side).
SceneManager* Manager(engine::Engine& eng) {
  engine::GameObject* o = eng.scene() ? eng.scene()->Find("SceneManager") : nullptr;
  return o ? o->GetComponent<SceneManager>() : nullptr;
}

void TapCard(engine::Engine& eng, CardTemplateController* card) {
  const engine::Rect r = card->gameObject()->WorldRect();
  eng.TapAt({r.x, r.y});
  eng.Frame(kFrame);
}

engine::Button* Ringed(engine::Engine& eng) { return eng.scene() ? eng.focus().Shown(*eng.scene()) : nullptr; }

// One key press as the window would deliver it, then a frame; counts a ring on a locked card.
void Press(engine::Engine& eng, PlayGameController* play, engine::Key key, LevelResult& result) {
  engine::KeyPress k;
  k.key = key;
  eng.PushKey(k);
  eng.Frame(kFrame);
  ++result.keys;
  if (engine::Button* b = Ringed(eng))
    if (auto* card = b->gameObject()->GetComponent<CardTemplateController>();
        card && std::find(play->table().freeCards.begin(), play->table().freeCards.end(), card->CurrentCard.Id) ==
                    play->table().freeCards.end())
      ++result.ringOnLocked;
}

// Moves the ring onto `card` with the arrows, the way a player steers towards it; Tab through
// everything as a last resort. Then Enter takes it.
void KeyCard(engine::Engine& eng, PlayGameController* play, CardTemplateController* card, LevelResult& result) {
  auto* target = card->gameObject()->GetComponent<engine::Button>();
  const engine::Rect to = card->gameObject()->WorldRect();
  for (int i = 0; i < 40 && Ringed(eng) != target; ++i) {
    engine::Button* at = Ringed(eng);
    if (!at) {
      Press(eng, play, engine::Key::Down, result);  // shows the ring
      continue;
    }
    const engine::Rect from = at->gameObject()->WorldRect();
    const float dx = to.x - from.x, dy = to.y - from.y;
    Press(eng, play,
          std::fabs(dx) > std::fabs(dy) ? (dx > 0 ? engine::Key::Right : engine::Key::Left)
                                        : (dy > 0 ? engine::Key::Up : engine::Key::Down),
          result);
  }
  for (int i = 0; i < 400 && Ringed(eng) != target; ++i) Press(eng, play, engine::Key::Tab, result);
  Press(eng, play, engine::Key::Enter, result);
}

// Taps away whatever covers the table or the dialog the bot wants: a shown ad (its close
// button), the rate question ("later"), the tip page ("OK"). True when it tapped something.
bool ClearObstacles(engine::Engine& eng) {
  engine::Scene* scene = eng.scene();
  if (!scene) return false;
  // These objects live as long as their scene; looking them up anew every frame was a quarter
  // of a bot run. The root's life token tells when the scene (or the engine) is another one.
  struct Cover {
    const char* cover;
    const char* button;
  };
  static constexpr Cover kCovers[] = {{"AdOverlayPanel", "AdOverlayClose"}, {"Rate", "RateLater"}, {"Tip", "TipClose"}};
  // One per engine: bots on two engines (or threads) each keep their own.
  struct Covers {
    engine::GameObject* root = nullptr;
    std::weak_ptr<const void> life;
    engine::GameObject* found[std::size(kCovers)][2] = {};
    std::weak_ptr<const void> alive[std::size(kCovers)][2];
  };
  Covers& cache = eng.services.registry.Get<Covers>();
  if (cache.root != scene->root() || cache.life.expired()) {
    cache.root = scene->root();
    cache.life = scene->root()->LifeToken();
    for (std::size_t i = 0; i < std::size(kCovers); ++i)
      for (int k = 0; k < 2; ++k) {
        engine::GameObject* o = scene->Find(k == 0 ? kCovers[i].cover : kCovers[i].button);
        cache.found[i][k] = o;
        cache.alive[i][k] = o ? o->LifeToken() : std::weak_ptr<const void>{};
      }
  }
  auto shown = [&](std::size_t i, int k) {
    return cache.found[i][k] && !cache.alive[i][k].expired() && cache.found[i][k]->activeInHierarchy();
  };
  for (std::size_t i = 0; i < std::size(kCovers); ++i) {
    if (!shown(i, 0)) continue;
    engine::GameObject* b = cache.found[i][1];
    if (!shown(i, 1)) continue;  // a rewarded ad's countdown: wait
    const engine::Rect r = b->WorldRect();
    eng.TapAt({r.x, r.y});
    eng.Frame(kFrame);
    return true;
  }
  return false;
}

// Runs frames (clearing what covers the game) until `done` holds or `seconds` of game time pass.
template <class Pred>
bool RunUntil(engine::Engine& eng, Pred done, double seconds) {
  const double end = eng.Now() + seconds;
  while (!done()) {
    if (eng.Now() >= end) return false;
    if (!ClearObstacles(eng)) eng.Frame(kFrame);
  }
  return true;
}

// Plays the table on the play screen to the end by tapping the first free pair each move.
LevelResult PlayTable(engine::Engine& eng, PlayGameController* play, int level, double maxGameSeconds, Play mode) {
  LevelResult result;
  result.level = level;
  result.play = mode;
  const double giveUp = eng.Now() + maxGameSeconds;
  while (play->CurrentStatus() != GameStatus::Win && eng.Now() < giveUp) {
    if (ClearObstacles(eng)) continue;
    // A move waits for the table to take taps; shuffles and re-lays run on their own.
    if (!play->canClick || play->CurrentStatus() != GameStatus::Normal) {
      eng.Frame(kFrame);
      continue;
    }
    std::vector<int> pictures;
    const std::vector<int>& free = play->table().freeCards;
    for (int id : free) pictures.push_back(play->View(id)->CurrentCard.CardIndex);
    const auto pair = game::board::FindHintPair(pictures);
    if (!pair) {
      eng.Frame(kFrame);
      continue;
    }
    CardTemplateController* a = play->View(free[static_cast<std::size_t>(pair->first)]);
    CardTemplateController* b = play->View(free[static_cast<std::size_t>(pair->second)]);
    if (mode == Play::Keys) {
      KeyCard(eng, play, a, result);
      KeyCard(eng, play, b, result);
    } else {
      TapCard(eng, a);
      TapCard(eng, b);
    }
  }
  // The win's own frame work (dialog, save) is done within the frame that cleared the table.
  const auto& stats = play->Stats();
  result.cleared = play->CurrentStatus() == GameStatus::Win;
  result.pairs = stats.matches;
  result.shuffles = stats.shuffles;
  result.relays = stats.relays;
  const game::board::WinOutcome outcome = game::board::Won(play->table());
  result.score = outcome.score;
  result.stars = outcome.stars;
  result.gameSeconds = outcome.seconds;
  return result;
}

bool Shown(const engine::PanelGroup* g) { return g && g->alpha == 1.0f; }

// A sideways drag across the level select's middle, through the scene's pointer routing.
void Drag(engine::Engine& eng, float dx) {
  const engine::Vec2 from{dx < 0 ? 200.0f : -200.0f, 100};
  eng.PushPointerDown(from);
  for (int i = 1; i <= 4; ++i) eng.PushPointerMove({from.x + dx * static_cast<float>(i) / 4, from.y});
  eng.PushPointerUp({from.x + dx, from.y});
  eng.Frame(kFrame);
}

// From the level select, on whatever page it opened, to level `level`'s button, and a tap on it.
bool ChooseLevel(engine::Engine& eng, LevelController* select, int level) {
  const int page = (level - 1) / LevelController::LevelPerPage + 1;
  for (int guard = 0; select->currentPageShown() != page && guard < 200; ++guard) {
    Drag(eng, select->currentPageShown() < page ? -160.0f : 160.0f);
    RunUntil(eng, [&] { return !select->turning(); }, 5.0);
  }
  if (select->currentPageShown() != page) return false;
  for (engine::GameObject* container : select->Pages) {
    if (!container || container->localPosition.x != 0) continue;
    for (auto& child : container->children()) {
      auto* button = child->GetComponent<TemplateLevelController>();
      if (!button || button->data().Level != level) continue;
      const engine::Rect r = child->WorldRect();
      eng.TapAt({r.x, r.y});
      eng.Frame(kFrame);
      return true;
    }
  }
  return false;
}

}  // namespace

LevelResult PlayLevel(engine::Engine& eng, int level, double maxGameSeconds, Play mode) {
  PlayGameController* play = Controller(eng);
  SceneManager* sm = Manager(eng);
  if (!play || !sm) return LevelResult{level};
  sm->OpenLevelNow(level);
  return PlayTable(eng, play, level, maxGameSeconds, mode);
}

std::string ResultLine(const LevelResult& r) {
  std::ostringstream s;
  s << "{\"level\":" << r.level << ",\"cleared\":" << (r.cleared ? "true" : "false") << ",\"pairs\":" << r.pairs
    << ",\"shuffles\":" << r.shuffles << ",\"relays\":" << r.relays << ",\"score\":" << r.score
    << ",\"stars\":" << r.stars << ",\"game_seconds\":" << r.gameSeconds;
  if (r.play == Play::Keys) s << ",\"keys\":" << r.keys << ",\"ring_on_locked\":" << r.ringOnLocked;
  s << "}";
  return s.str();
}

int RunAutoplay(engine::Engine& eng, int first, int last, std::ostream& out, Play mode) {
  if (first > last) std::swap(first, last);
  int levels = 0, cleared = 0;
  long long pairs = 0, shuffles = 0, relays = 0, seconds = 0, stars = 0;
  int stuck = 0;
  long long keys = 0, ringOnLocked = 0;

  // In through the front door: the overlay, home, "play", the level select, the level's button.
  PlayGameController* play = Controller(eng);
  SceneManager* sm = Manager(eng);
  if (!play || !sm || !sm->HomeController || !sm->LevelController) return 1;
  auto* homeGroup = sm->HomeController->gameObject()->GetComponent<engine::PanelGroup>();
  auto* levelGroup = sm->LevelController->gameObject()->GetComponent<engine::PanelGroup>();
  const auto playShown = [&] { return Shown(play->PlayGame); };
  bool entered = RunUntil(eng, [&] { return Shown(homeGroup); }, 10.0);
  if (entered) {
    eng.Tap("PlayButton");
    entered = RunUntil(eng, [&] { return Shown(levelGroup); }, 10.0);
  }
  const MapData* firstRecord =
      first >= 1 && first <= static_cast<int>(sm->AllMapData.size()) ? &sm->AllMapData[static_cast<std::size_t>(first - 1)] : nullptr;
  if (entered && firstRecord && !firstRecord->IsLock) {
    entered = ChooseLevel(eng, sm->LevelController, first) && RunUntil(eng, playShown, 10.0);
  } else {
    engine::Log("bot: level " + std::to_string(first) + " is locked on the level select; opening it directly");
    entered = false;
  }
  if (!entered) sm->OpenLevelNow(first);

  for (int level = first; level <= last; ++level) {
    const LevelResult r = PlayTable(eng, play, level, 3600.0, mode);
    out << ResultLine(r) << "\n";
    ++levels;
    cleared += r.cleared ? 1 : 0;
    stuck += r.cleared ? 0 : 1;
    pairs += r.pairs;
    shuffles += r.shuffles;
    relays += r.relays;
    seconds += r.gameSeconds;
    stars += r.stars;
    keys += r.keys;
    ringOnLocked += r.ringOnLocked;
    if (level == last) break;
    // On by the win dialog's "next": the wait, the overlay, the next table.
    bool next = false;
    if (r.cleared && play->Win && RunUntil(eng, [&] { return play->Win->activeInHierarchy(); }, 5.0)) {
      RunUntil(eng, [&] { return !ClearObstacles(eng); }, 5.0);
      eng.Tap("Next");
      next = RunUntil(eng, [&] { return playShown() && play->CurrentLevel == level + 1; }, 10.0);
    }
    if (!next) {
      engine::Log("bot: level " + std::to_string(level + 1) + " opened directly");
      sm->OpenLevelNow(level + 1);
    }
  }
  out << "{\"levels\":" << levels << ",\"cleared\":" << cleared << ",\"stuck\":" << stuck << ",\"pairs\":" << pairs
      << ",\"shuffles\":" << shuffles << ",\"relays\":" << relays << ",\"stars\":" << stars
      << ",\"game_seconds\":" << seconds;
  if (mode == Play::Keys) out << ",\"keys\":" << keys << ",\"ring_on_locked\":" << ringOnLocked;
  out << "}" << std::endl;
  return cleared == levels && ringOnLocked == 0 ? 0 : 1;
}

}  // namespace bot
