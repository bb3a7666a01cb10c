#pragma once
// Builders of the screens and dialogs around the table: the loading overlay, the home screen
// with its quit dialog, the level select, the settings dialog, and the dialogs over the play
// screen (tip page, pause, win, rate). Each adds its objects under `parent` and wires them.
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/widgets.hpp"

namespace game::board::view {
class PlayGameController;
}

namespace game::flow::screens {
class HomeController;
class LevelController;
class LoadingController;
}

namespace scenes {

/// The overlay that covers the screens during a transition, with its filling bar.
game::flow::screens::LoadingController* BuildLoadingOverlay(engine::GameObject* parent);

/// The home screen and its quit dialog; `settings` is the settings dialog it opens.
game::flow::screens::HomeController* BuildHomeScreen(engine::GameObject* parent, engine::GameObject* settings);

/// The level select with its 45 pooled buttons; with `banner`, the banner ad at its bottom edge.
game::flow::screens::LevelController* BuildLevelScreen(engine::GameObject* parent, bool banner);

/// The settings dialog, over whichever screen opened it. Starts switched off.
engine::GameObject* BuildSettingsDialog(engine::GameObject* parent);
/// The About dialog (name, version, licence, credits), opened from the settings dialog.
engine::GameObject* BuildAboutDialog(engine::GameObject* parent);

/// The dialogs of the play screen: tip page, pause, win and rate, wired to `play`.
void BuildPlayDialogs(engine::GameObject* playScreen, game::board::view::PlayGameController* play);

/// The tip texts, in page order: key and English text of each.
std::vector<engine::widgets::Caption> TipTexts();

}  // namespace scenes
