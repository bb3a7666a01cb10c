#pragma once
// The tip page over the play screen: tip texts paged with two buttons, a row of picture pages
// with two more, the check box of the tip switch and a close button. It does not pause the game.
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::flow::screens {

class TipController : public engine::ComponentT<TipController> {
 public:
  engine::Button* Left = nullptr;         ///< previous text page (scene)
  engine::Button* Right = nullptr;        ///< next text page (scene)
  engine::Text* TipData = nullptr;        ///< the tip text shown (scene)
  engine::Image* Checker = nullptr;       ///< the check mark: ticked = the page does not open by itself
  std::vector<engine::GameObject*> pict;  ///< the picture pages, one switched on (scene)
  engine::Button* PictLeft = nullptr;     ///< previous picture page (scene; optional)
  engine::Button* PictRight = nullptr;    ///< next picture page (scene; optional)

  void InitUi();
  void OnChangeTipClick(bool isLeft);
  void OnKlickLeft();
  void OnKlickRight();
  void OnClickTipChecker();
  void OnHideTip();

  int currentPage() const { return CurrentPage; }
  int picture() const { return i; }

  void Awake() override;
  void OnEnable() override {
    CheckBoxUi();
    PictureArrowsUi();
  }
  void Remap(const engine::CloneMap& map) override;

 private:
  void SetTipData();
  void CheckBoxUi();
  /// The picture arrows take no taps, and look so, at the first and the last picture.
  void PictureArrowsUi();
  void SetInteractable(engine::Button* b, bool on);
  int CurrentPage = 1;
  int i = 0;
};

}  // namespace game::flow::screens
