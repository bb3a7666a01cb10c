/*
 * Waits before every Step, the first included; Finish runs once afterwards.
 */
#include "engine/sdl/frame_loop.hpp"

namespace engine::sdl {

void RunFrames(FrameSource& frames) {
  while (frames.Step(frames.WaitForWork())) {
  }
  frames.Finish();
}

}  // namespace engine::sdl
