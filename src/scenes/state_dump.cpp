/*
 * Turns the running scene into one line of JSON by joining strings. GameStateJson first gathers
 * the navigation's lists and looks up the play controller, then reads the table's values through
 * that one pointer. A null scene or a missing controller therefore still gives a complete object,
 * with "None" and zeros for the table.
 */
#include "scenes/state_dump.hpp"

#include "engine/scene.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/board/view/top_object_controller.hpp"

namespace scenes {
namespace {

// Names and roles are the game's own plain words; quotes and backslashes are escaped all the same.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // Control bytes are dropped, not escaped. Without the cast, a platform with signed char would
    // see UTF-8 bytes from 0x80 up as negative and drop them too.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string List(const std::vector<std::string>& items) {
  std::string out = "[";
  // The separator goes before each item except the first, so an empty list gives "[]".
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Quoted(items[i]);
  return out + "]";
}

const char* StatusName(game::board::GameStatus s) {
  switch (s) {
    case game::board::GameStatus::Normal: return "Normal";
    case game::board::GameStatus::Win: return "Win";
    case game::board::GameStatus::Lose: return "Lose";
    case game::board::GameStatus::Pause: return "Pause";
  }
  return "None";
}

}  // namespace

std::string GameStateJson(const engine::Scene* scene) {
  std::vector<std::string> screens, dialogs;
  bool overlay = false;
  const game::board::view::PlayGameController* play = nullptr;
  if (scene) {
    const engine::Navigation& nav = scene->navigation();
    screens = nav.Screens();
    overlay = nav.InTransition();
    for (const auto& layer : nav.Layers()) dialogs.push_back(layer.role);
    if (const engine::GameObject* o = scene->Find("PlayGame")) play = o->GetComponent<game::board::view::PlayGameController>();
  }
  int clock = 0;
  // Whole seconds: 2 minutes and 5 seconds give 125. Without a TopController the clock stays 0.
  if (play && play->TopController) clock = play->TopController->minutes * 60 + play->TopController->seconds;
  return "{\"screens\": " + List(screens) + ", \"overlay\": " + (overlay ? "true" : "false") +
         ", \"dialogs\": " + List(dialogs) + ", \"status\": \"" + (play ? StatusName(play->CurrentStatus()) : "None") +
         "\", \"level\": " + std::to_string(play ? play->CurrentLevel : 0) + ", \"clock\": " + std::to_string(clock) +
         ", \"score\": " + std::to_string(play ? play->CurrentPoint() : 0) +
         ", \"cards\": " + std::to_string(play ? game::board::CardsOnTable(play->table()) : 0) + "}";
}

}  // namespace scenes
