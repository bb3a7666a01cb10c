#pragma once
// PlayGameController: owns the table of the level being played (cards, score, clock and status),
// as one plain value changed only by the table's rules. It turns taps into rule calls, sequences
// tweens, sounds and the score and clock routines around them, and has the card views and the
// heads-up display show what the table says.
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"
#include "game/board/card.hpp"
#include "game/board/table.hpp"
#include "game/board/view/play_host.hpp"

namespace game::board::view {

class CardTemplateController;
class TopObjectController;

class PlayGameController : public engine::ComponentT<PlayGameController> {
 public:
  using GameStatus = ::game::board::GameStatus;

  std::vector<engine::SpriteRef> BgPlayGame;  ///< play backgrounds (scene)
  engine::Image* BgPlay = nullptr;            ///< the play background (scene)
  engine::Image* LightIcon = nullptr;         ///< icon of the highlight-mode button (scene)
  engine::SpriteRef Block1;                   ///< card overlay and selection marker, tile set 0
  engine::SpriteRef Block2;                   ///< the same for tile set 1
  engine::SpriteRef HightLightSpr1;           ///< hint markers, tile set 0
  engine::SpriteRef HightLightSpr2;           ///< hint markers, tile set 1
  engine::SpriteRef OnLight, OffLight;        ///< LightIcon with highlight mode on and off
  engine::Text* Level = nullptr;              ///< shows the level number
  /// The numbers each new table plays by; a table keeps the ones it was set up with.
  Tuning tuning;
  engine::GameObject* Pause = nullptr;
  engine::GameObject* Win = nullptr;
  engine::GameObject* Rate = nullptr;
  engine::GameObject* Setting = nullptr;
  engine::GameObject* Tip = nullptr;
  TopObjectController* TopController = nullptr;
  engine::GameObject* FirstIndex = nullptr;  ///< its local position is the grid origin
  float StartPosX = 0, StartPosY = 0;
  float WidthPerCard = 32, HeightPerCard = 42;
  int CurrentLevel = 0;
  engine::PanelGroup* PlayGame = nullptr;  ///< the play screen's group
  int CurMaxCard = 0;
  std::vector<engine::SpriteRef> SpriteCard;   ///< faces of tile set 0 (scene)
  std::vector<engine::SpriteRef> SpriteCard1;  ///< faces of tile set 1 (scene)
  std::vector<engine::SpriteRef> MainSpriteCard;
  std::vector<engine::GameObject*> TemplateGroup;  ///< one parent per layer (scene)
  std::vector<engine::GameObject*> AllCard;  ///< the card views, index = card id

  // What the table says, for callers and tests; refreshed after every rule call. The rules never
  // read these lists and flags, so writing them changes nothing: the table is `table()`.
  std::vector<std::vector<CardTemplateController*>> CardPerLayer;
  std::vector<CardTemplateController*> AllCardTemplate;  ///< cards that found no cell
  std::vector<CardTemplateController*> AllCardTemplateHandler;
  std::vector<std::vector<int>> CardPerLayerIndex;
  engine::GameObject* TemplateCard = nullptr;
  engine::GameObject* Selected = nullptr;
  engine::GameObject* HightLight1 = nullptr;
  engine::GameObject* HightLight2 = nullptr;
  engine::GameObject* TableCard = nullptr;
  /// The game around the table (the scene manager), handed over where the scene is put together.
  PlayHost* Host = nullptr;
  std::vector<int> indexPerLayer;  ///< empty between set-ups: the layout keeps its candidates
  std::vector<std::vector<int>> Random2, Random3;
  std::vector<CardTemplateController*> FirstListCard, SecondListCard;  ///< (table)
  bool canClick = true;  ///< input unlocked: false while cards animate and during a shuffle
  int continousShuffle = 0;  ///< (table)
  std::vector<CardTemplateController*> ListCardCanClick;  ///< (table)
  bool isSelected = false;                                ///< (table)
  CardTemplateController* preSelectedCard = nullptr;      ///< (table)
  bool isAnimHightlight = false;
  int hintTween = 0;
  bool isShuffleLose = false;  ///< (table)
  bool blockDup = false;       ///< (table)

  // Set-up.
  /// Resets the table and lays the level the host hands over.
  void InitTable();
  /// Takes the level to play from the host and shows its number.
  void SetLevel();

  // Moves.
  void OnSelectCardClick(CardTemplateController* card);
  void OnBlockClick();
  void OnBgClick();
  void OnUndoClick();

  // Aids and the dead table.
  void OnHightLightClick();
  void OffHint();
  void OnHightLight();
  bool OnCheckLose() const;
  void OnShuffleClick();
  void RandomRemainCard();

  // Recomputation of free cards.
  void OnCheckBlockAllCard();
  void CheckBlockPerCard();

  // Score, clock, win.
  void StartToLoopPoint();
  void LoopTime();
  void WinGame();
  /// True while the clock counts: the status is Normal, nothing but the tip page covers the
  /// table and no other screen is shown.
  bool ClockRuns() const;

  // Screen and dialogs.
  void ShowPlayGame();
  void HidePlayGame();
  void OnPauseGameClick();
  void OnSettingClick();
  void UnPause();
  void OnShowRate(bool isShowRate);

  /// What happened on this table (the bot reports it).
  struct TableStats {
    int matches = 0;
    int shuffles = 0;  ///< shuffle requests that redistributed the pictures
    int relays = 0;
  };
  const TableStats& Stats() const { return stats_; }

  /// The table being played.
  const Table& table() const { return table_; }

  // The play state, as the table holds it.
  int CurrentPoint() const { return table_.point; }
  int CurrentTime() const { return table_.seconds; }
  GameStatus CurrentStatus() const { return table_.status; }
  bool IsHightLight() const { return table_.highlight; }
  // The numbers the table plays by.
  int MaxPoint() const { return table_.tuning.maxPoint; }
  int NormalPoint() const { return table_.tuning.normalPoint; }
  int PointPerMatch() const { return table_.tuning.pointPerMatch; }
  int HintPoint() const { return table_.tuning.hintPoint; }
  int ShufflePoint() const { return table_.tuning.shufflePoint; }

  /// For tests and tools only: puts the score at `point` (the bar follows at the next tick).
  void SetCurrentPoint(int point) { table_.point = point; }

  /// For tests only: sets up a table like InitTable, but lays exactly the given cards (layer,
  /// cell and picture of each) instead of a random layout of the current level.
  void InitTableWith(const Board& layers);

  /// Coming back to a stored table of the current level: it is laid as it was the next time the
  /// play screen shows, under the pause dialog, with the selection cleared and any deal or
  /// re-lay it was waiting for made at once.
  void ResumeTable(Table table);

  void Awake() override;
  void Start() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  void PrepareTable();
  void LoadMapData(const Board* given);
  void ClearCache();
  void InitListCard(const Board* given);
  void FilterPerLayer();
  void LayCard(int id);
  void DisappearCard(CardTemplateController* card);
  void AppearCard(CardTemplateController* card);
  void CheckBlock(bool endsShuffle);
  void Shuffle(bool endsShuffle);
  /// Has every card on the table show its record and lock state, and refreshes the lists.
  void ShowTable();
  /// Refreshes the public lists and flags from the table.
  void MirrorTable();
  /// A showing hint would mark cards whose pictures or cells are changing: hide it.
  void HideHintForNewDeal();
  CardTemplateController* View(int id) const;
  engine::Vec2 CellPosition(int position) const;
  engine::Owner Life() const;
  void ScaleTable(float to, float seconds, std::function<void()> done);
  engine::Routine PointLoop(float first);
  engine::Routine TimeLoop(float first);
  /// One of the one-second loops: its routine, when its tick falls due, and what was left of the
  /// tick while a layer covers the table.
  struct TickLoop {
    engine::RoutineHandle routine;
    double due = 0;
    std::optional<float> held;
    std::function<engine::Routine(float)> make;
  };
  void StartLoop(TickLoop& loop, float first, const std::function<engine::Routine(float)>& make);
  void StopClock();
  bool TableCovered() const;
  /// The player changed the table: from now on its changes are kept.
  void PlayerChanged();
  /// The table changed: once the change is whole, the host keeps it (only a played table).
  void KeepTable();
  void WriteKeptTable();
  void LayResumedTable();
  void OpenResumePause();
  void MakeCardViews();
  /// Highlight mode flips and the cards and the button show it; false once play is over.
  bool ApplyHighlight();
  /// A layer opened or closed: the loops are held or go on.
  void OnNavigationChanged();

  Table table_;
  std::vector<CardTemplateController*> views_;  ///< the view of each card, index = card id
  TableChoices choices_;  ///< the stored choices the table was set up with
  /// The shrink tween of each taken card until it ends (an undo of the card cancels it).
  std::unordered_map<int, int> takeTweens_;
  TickLoop point_;
  TickLoop time_;
  bool won_ = false;  ///< this table's win has run
  bool played_ = false;  ///< the player changed this table: it is kept to come back to
  int keepCall_ = 0;     ///< the pending write of the kept table
  int keptSeconds_ = 0;  ///< the clock when the table was last kept
  std::optional<Table> resume_;  ///< a stored table waiting for the play screen to show
  std::shared_ptr<int> resumePause_;  ///< while set, the laid table waits for its pause dialog
  TableStats stats_;
};

}  // namespace game::board::view
