#pragma once
// What the game shows at a moment, as one JSON object: the screens shown, whether a transition
// runs, the layers open (bottom to top), and the table's status, level, clock, score and the
// cards on it. Written when a run ends (--state), so that a replayed run can be checked like a
// test.
#include <string>

namespace engine {
class Scene;
}

namespace scenes {

/// {"screens": [...], "overlay": false, "dialogs": [...], "status": "Normal", "level": 3,
///  "clock": 12, "score": 5990, "cards": 40}. A scene that is not the game's (the consent, the
/// splash) has no screens, no layers and no table: status "None", level, clock, score and cards 0.
std::string GameStateJson(const engine::Scene* scene);

}  // namespace scenes
