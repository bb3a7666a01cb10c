/*
 * Runs two separate pagers, one over the tip texts and one over the picture objects, plus a check
 * mark that follows a switch kept by SceneManager. The texts are looked up through the manager on
 * each use; without one, the text shown stays as it is. CurrentPage counts from 1, while i counts
 * from 0. InitUi returns the texts to page 1 but leaves the picture where it was.
 */
#include "game/flow/screens/tip_controller.hpp"

#include "game/flow/screens/scene_manager.hpp"

namespace game::flow::screens {

namespace {
const std::vector<std::string>* TipTexts(const engine::Component& from) {
  const SceneManager* sm = SceneManager::instance(from);
  return sm ? &sm->Tips : nullptr;
}

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void TipController::Awake() {
  const auto* tips = TipTexts(*this);
  if (TipData && tips && !tips->empty()) TipData->text = tips->front();
  // Page 1 of however many there are.
  SetInteractable(Left, false);
  SetInteractable(Right, tips && tips->size() > 1);
  PictureArrowsUi();
}

void TipController::PictureArrowsUi() {
  SetInteractable(PictLeft, i > 0);
  // The first bound keeps the next index inside the list; the second makes index 2 the last one
  // reached. OnKlickRight tests the same two, so change them together. With three pictures the
  // arrow is on at 0 and 1, off at 2.
  SetInteractable(PictRight, i + 1 < static_cast<int>(pict.size()) && i <= 1);
}

void TipController::Remap(const engine::CloneMap& map) {
  Left = map.Map(Left);
  Right = map.Map(Right);
  PictLeft = map.Map(PictLeft);
  PictRight = map.Map(PictRight);
  TipData = map.Map(TipData);
  Checker = map.Map(Checker);
  for (auto*& p : pict) p = map.Map(p);
}

void TipController::SetInteractable(engine::Button* b, bool on) {
  if (!b) return;
  b->interactable = on;
  // A button that does nothing looks so: its picture is dimmed.
  if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color.a = on ? 1.0f : 0.35f;
}

void TipController::CheckBoxUi() {
  SceneManager* sm = SceneManager::instance(*this);
  if (!Checker || !sm) return;
  Checker->color = {1, 1, 1, sm->IsOffTip() ? 0.0f : 1.0f};
}

void TipController::InitUi() {
  CurrentPage = 1;
  SetInteractable(Left, false);
  // Back on page 1 the next page is there again, however far the last opening went.
  const auto* tips = TipTexts(*this);
  SetInteractable(Right, tips && tips->size() > 1);
  CheckBoxUi();
  SetTipData();
}

void TipController::SetTipData() {
  const auto* tips = TipTexts(*this);
  if (!tips || !TipData) return;
  const int index = CurrentPage - 1;
  if (index >= 0 && index < static_cast<int>(tips->size())) TipData->text = (*tips)[static_cast<std::size_t>(index)];
}

// The page number has no range check here: the button leading past an end is switched off on
// arrival. With three tips, Right from page 2 gives 3, equal to count, and goes off.
void TipController::OnChangeTipClick(bool isLeft) {
  const auto* tips = TipTexts(*this);
  const int count = tips ? static_cast<int>(tips->size()) : 0;
  if (isLeft) {
    SetInteractable(Right, true);
    --CurrentPage;
    if (CurrentPage == 1) SetInteractable(Left, false);
  } else {
    SetInteractable(Left, true);
    ++CurrentPage;
    if (CurrentPage == count) SetInteractable(Right, false);
  }
  SetTipData();
}

void TipController::OnKlickLeft() {
  if (i <= 0 || i >= static_cast<int>(pict.size())) return;
  Show(pict[static_cast<std::size_t>(i)], false);
  --i;
  Show(pict[static_cast<std::size_t>(i)], true);
  PictureArrowsUi();
}

void TipController::OnKlickRight() {
  if (i > 1 || i + 1 >= static_cast<int>(pict.size())) return;
  // Must run before i moves, since i alone tells which picture is on.
  Show(pict[static_cast<std::size_t>(i)], false);
  ++i;
  Show(pict[static_cast<std::size_t>(i)], true);
  PictureArrowsUi();
}

void TipController::OnClickTipChecker() {
  if (SceneManager* sm = SceneManager::instance(*this)) sm->SetTip();
  CheckBoxUi();
}

void TipController::OnHideTip() { gameObject()->SetActive(false); }

}  // namespace game::flow::screens
