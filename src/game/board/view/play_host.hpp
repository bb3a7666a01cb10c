#pragma once
// What the play screen asks of the game around it. The table knows nothing of the screens,
// the progress record or the store's keys: the scene hands it a host (the scene manager) when it
// is put together, and the table calls it at these moments.
#include "game/board/score.hpp"
#include "game/board/table.hpp"

namespace game::board::view {

/// The stored choices a table starts with.
struct TableChoices {
  int background = 0;     ///< index of the play background (may be out of range in a damaged store)
  bool tileSet1 = false;  ///< the second tile set
  bool highlight = false; ///< tables start in highlight mode
};

class PlayHost {
 public:
  virtual ~PlayHost() = default;
  /// The level to lay now: the current record's (the level select's, when none is current yet);
  /// 0 when there is no record at all. Raises the highest level ever set up.
  virtual int LevelToPlay() = 0;
  /// The stored choices for the next table.
  virtual TableChoices Choices() = 0;
  /// True when the tip page opens at this level start (the first ask stores the answer).
  virtual bool TipsAtLevelStart() = 0;
  /// A dialog opened over the table (pause or settings).
  virtual void DialogOpened() = 0;
  /// A level start or a win counts towards the rate question.
  virtual void CountForRate() = 0;
  /// The table was won: the record keeps the better stars, the next level opens, the record is
  /// saved and the win dialog shows the outcome.
  virtual void Won(const WinOutcome& outcome) = 0;
  /// The table of `level` changed as it was played: the host keeps it to come back to.
  virtual void KeepTable(int /*level*/, const Table& /*table*/) {}
};

}  // namespace game::board::view
