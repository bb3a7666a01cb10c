#pragma once
// How work that finishes away from the frames (an ad loaded on the ads SDK's thread) gets a
// sleeping window to run the frame that raises it, without the window waking on a timer to look.
#include <functional>

namespace engine {

/// Asks for a frame soon; safe from any thread, and a no-op while nothing runs frames on a wait.
void WakeFrames();
/// Who answers WakeFrames: the window loop while it runs (empty: nobody). Main thread only.
void SetFrameWaker(std::function<void()> waker);

}  // namespace engine
