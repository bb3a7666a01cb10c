#pragma once
// Progress of one level.

namespace game::flow {

struct MapData {
  int Level = 0;      ///< level number, 1-based: position in the list plus one
  int Star = 0;       ///< best stars earned, 0 to 3
  int Score = 0;      ///< the score of the win that earned Star
  bool IsLock = true; ///< the level cannot be chosen yet

  MapData() = default;
  /// The lock digit is stored as 1 for an unlocked level; 0 locks it, anything else unlocks.
  MapData(int _level, int _isLock, int _star, int _score)
      : Level(_level), Star(_star), Score(_score), IsLock(_isLock == 0) {}

  friend bool operator==(const MapData&, const MapData&) = default;
};

}  // namespace game::flow
