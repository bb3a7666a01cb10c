#pragma once
#include "engine/scene.hpp"

namespace app {
/// The engine's own check scene: a picture, a text and a button that tints when tapped.
void BuildDemoScene(engine::Scene& scene);
}  // namespace app
