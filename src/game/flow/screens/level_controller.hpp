#pragma once
// The level select: 999 levels on pages of 15, turned one at a time by a sideways drag (or the
// mouse wheel and the arrow keys). Three page containers of 15 pooled buttons serve every page:
// the one that falls off one side moves to the other and is refilled.
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "game/flow/map_data.hpp"

namespace game::flow::screens {

/// One level button: digits, stars and the lock cover.
class TemplateLevelController : public engine::ComponentT<TemplateLevelController> {
 public:
  std::vector<engine::SpriteRef> LevelNumber;  ///< digit pictures, entry d shows d (scene)
  std::vector<engine::Image*> LevelName;       ///< digit slots, left to right (scene)
  std::vector<engine::Image*> StarNum;         ///< the three stars (scene)
  engine::Image* BgLevel = nullptr;            ///< the lock cover (scene)
  /// Width of one digit slot; the digits in use are centred on the button.
  float DigitWidth = 36;

  void InitData(const MapData& currentData);
  void OnThisLevelClick();
  const MapData& data() const { return CurrentData; }

  void Awake() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  MapData CurrentData;
};

class LevelController : public engine::ComponentT<LevelController> {
 public:
  static constexpr int LevelPerPage = 15;
  static constexpr float kPageWidth = 720;
  static constexpr engine::Vec2 kRest{0, 150};  ///< rest position of the dragged content
  static constexpr float kTurnSeconds = 0.2f;
  static constexpr float kTurnDistance = 50;     ///< a drag must end beyond this to turn a page

  engine::GameObject* PosScroll = nullptr;       ///< parent of the page indicators (scene)
  engine::GameObject* TemplatePos = nullptr;     ///< template of one indicator (scene)
  std::vector<engine::Image*> TemplatePosList;   ///< one indicator per page, made at start
  engine::SpriteRef CurrentPos;                  ///< indicator of the shown page
  engine::SpriteRef NormalPos;                   ///< indicator of the other pages
  engine::GameObject* TemplateLevel = nullptr;   ///< template of one level button (scene)
  std::vector<engine::GameObject*> Pages;        ///< the three page containers (scene)
  std::vector<engine::PanelGroup*> CanvasPage;   ///< their groups, same order (scene)
  engine::ScrollView* ScrollRect = nullptr;      ///< the drag component (scene)
  engine::GameObject* ScrollView = nullptr;      ///< the dragged content (scene)
  std::vector<std::vector<TemplateLevelController*>> PoolListController;
  engine::Text* StarText = nullptr;              ///< "{0} / {1}" (scene)
  engine::Text* PageText = nullptr;              ///< "page / pages"; optional (scene)
  engine::GameObject* Promo = nullptr;           ///< cross-promotion object of the home screen; optional
  engine::GameObject* Banner = nullptr;          ///< the banner ad, on while the screen shows; optional
  // Where the pool places its buttons in a container (what a grid layout would do), and the
  // step between page indicators.
  int GridColumns = 3;
  engine::Vec2 GridFirst{-210, 200};   ///< the first button's place in its container
  engine::Vec2 GridStep{210, -170};    ///< from one column, and one row, to the next
  float IndicatorStep = 10;
  /// How many page indicators show, those of the pages nearest the current one (a row of 67
  /// would be a dotted line); 0: every page's.
  int VisibleIndicators = 0;

  void ShowLevel();
  void HideLevel();
  void OnBackClick();
  void OnEndDrag();
  void SetDataPerPage(int poolPage, int curPage);

  int currentPageShown() const { return currentPage; }
  int pages() const { return maxPage; }
  /// True while a page turn moves the content.
  bool turning() const { return ScrollRect && !ScrollRect->enabled; }

  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;

 private:
  void InstanceObjectPool();
  void InitLevel();
  void InitScrollPos();
  void ResetUi();
  void MoveScroll(bool isRight);
  void OnMoveLeftComplete();
  void OnMoveRightComplete();
  /// Starts the 0.2 s move towards the next (true) or previous page, if there is one.
  bool Turn(bool next);
  void SetIndicator(int page, const engine::SpriteRef& sprite);
  /// Shows the indicators of the pages round the current one, centred, and hides the rest.
  void ShowNearbyIndicators();
  void SetContainerShown(int poolPage, bool shown);
  void ShowPageText();

  engine::PanelGroup* Level = nullptr;
  int currentPage = 0;
  int maxPage = 0;
  int queuedTurns_ = 0;  ///< wheel notches and key presses not yet turned (+ next, - previous)
};

}  // namespace game::flow::screens
