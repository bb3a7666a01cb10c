#pragma once
// The loading overlay: it covers the screens while a timed transition runs, its bar filling
// from empty to full, and then shows the screen the transition leads to.
#include <map>
#include <memory>

#include "engine/navigation.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::flow::screens {

class LoadingController : public engine::ComponentT<LoadingController> {
 public:
  /// The screen a transition leads to.
  enum class SwitchScene : int { Home = 0, Level = 1, PlayGame = 2 };

  engine::Image* SliderBar = nullptr;  ///< the progress bar (scene)

  /// Starts a transition: 4.0 s towards the home screen, 1.0 s towards the others.
  void ShowLoading(SwitchScene switchTo);
  /// Ends it: shows the target screen, then hides the overlay.
  void HideLoading(SwitchScene switchTo);

  /// Stops the transitions under way without showing their screens, and hides the overlay.
  void Cancel();

  /// Seconds a transition to `to` lasts.
  static float Duration(SwitchScene to) { return to == SwitchScene::Home ? 4.0f : 1.0f; }

  void Awake() override;
  void Remap(const engine::CloneMap& map) override { SliderBar = map.Map(SliderBar); }

 private:
  void OnValueChange(float _value);
  engine::PanelGroup* Loading = nullptr;
  /// Each fill under way, with its transition (a new one may start before the last ends).
  struct Fill {
    int tween = 0;
    std::shared_ptr<engine::Navigation::Transition> transition;
  };
  std::map<int, Fill> underWay_;
  int serial_ = 0;
};

using SwitchScene = LoadingController::SwitchScene;

}  // namespace game::flow::screens
