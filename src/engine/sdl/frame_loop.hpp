#pragma once
// Who runs the window's frames: a loop that sleeps between them on the desktop; the browser's
// animation frames and timers in a page, where nothing may block.
#include "engine/math.hpp"

namespace engine {
class Engine;
}

namespace engine::sdl {

/// A window's run, one frame at a time.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  /// Seconds until the next frame is wanted if no input comes (0: at once).
  virtual double WantedWait() = 0;
  /// Sleeps until a frame is wanted or input arrives; returns the planned frame length.
  virtual double WaitForWork() = 0;
  /// Takes the pending input and runs one frame `planned` seconds after the last; false when the
  /// run is over.
  virtual bool Step(double planned) = 0;
  /// After the last frame.
  virtual void Finish() = 0;
  /// What the page's scripts read: the engine, and where a canvas point is in window points.
  virtual Engine& engine() = 0;
  virtual Vec2 CanvasToPoint(Vec2 p) = 0;
};

/// Desktop: runs the frames here and returns when the run is over. In a page: hands them to the
/// browser and does not return; the caller's state lives on for the page's lifetime.
void RunFrames(FrameSource& frames);

}  // namespace engine::sdl
