#pragma once
// How work that finishes away from the frames (an ad loaded on the ads SDK's thread, a finished
// request on the network's) gets a sleeping window to run the frame that raises it, without the
// window waking on a timer to look. One per process, as the loop that sleeps is.
#include <functional>

namespace engine {

/// Asks for a frame soon; safe from any thread, and a no-op while nothing runs frames on a wait.
void WakeFrames();
/// Who answers WakeFrames: the window loop while it runs, or the fetch helper's loop, which
/// delivers its requests' results (empty: nobody). Main thread only.
void SetFrameWaker(std::function<void()> waker);

}  // namespace engine
