#pragma once
// Input replay and recording, for tests and bug reports: JSON lines, one event a line, each at a
// game time `t` in seconds from the start of the run.
//
//   {"t": 2.5, "tap": "SettingButton"}     the centre of the topmost shown object of that name
//   {"t": 3, "tap": [x, y]}                canvas units (origin at the centre, y up)
//   {"t": 3, "key": "Escape"}              Enter, Space, Tab, Left, Right, Up, Down, F11, a-z,
//                                          with "Ctrl+" or "Shift+" before it if held
//   {"t": 4, "wheel": -1}                  notches, positive away from the player
//   {"t": 5, "drag": [[x1, y1], [x2, y2]]} pressed at the first point, released at the last
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace app {

struct ReplayEvent {
  enum class Kind { TapName, TapAt, Back, Key, Fullscreen, Wheel, Drag };
  double t = 0;
  Kind kind = Kind::TapAt;
  std::string name;                ///< TapName
  std::vector<engine::Vec2> points;  ///< TapAt (one), Drag (two or more)
  engine::KeyPress key{};
  int notches = 0;
  std::string text;  ///< the line as written, for messages
  int line = 0;
};

/// Reads a replay: JSON lines, times from 0 to a day (86400 s) in order. A line that is not one
/// of the events above is an error naming the line and quoting its start; empty lines are
/// skipped.
std::optional<std::vector<ReplayEvent>> ReadReplay(std::istream& in, std::string& error);

/// The object a named tap lands on: the topmost one of that name that is active, inside the
/// window (the canvas, and the columns or bands beyond it), and interactable when it is a button.
/// Nullptr: none.
engine::GameObject* TapTarget(const engine::Scene& scene, std::string_view name);

/// Hands the events to the engine at their time.
class Replay {
 public:
  explicit Replay(std::vector<ReplayEvent> events) : events_(std::move(events)) {}
  /// Pushes every event due at the engine's game time (called before each frame). False, with
  /// `error` naming the event, when a named tap finds no object.
  bool Feed(engine::Engine& eng, std::string& error, int& fullscreenToggles);
  /// The time of the last event (0 with none).
  double End() const { return events_.empty() ? 0 : events_.back().t; }

 private:
  std::vector<ReplayEvent> events_;
  std::size_t next_ = 0;
};

/// Writes what the player does in the replay form, one line as it happens.
class Recorder {
 public:
  explicit Recorder(std::ostream& out) : out_(out) {}
  /// From now on, every input pushed to `eng` is written.
  void Attach(engine::Engine& eng);
  void On(const engine::Engine::InputEvent& e, double t);

 private:
  void Line(double t, const std::string& body);
  std::ostream& out_;
  std::optional<engine::Vec2> down_;
  double downAt_ = 0;
  bool moved_ = false;
};

/// The name of a key in a replay ("Escape", "Ctrl+Z", ...).
std::string KeyName(const engine::KeyPress& k);

}  // namespace app
