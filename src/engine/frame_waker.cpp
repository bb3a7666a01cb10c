#include "engine/frame_waker.hpp"

#include <mutex>

namespace engine {
namespace {
// The process's one window is the one to wake, whichever thread finished work; hence a mutex.
std::mutex g_mutex;
std::function<void()> g_waker;
}  // namespace

void WakeFrames() {
  // Held while the waker runs, so a window that takes its waker back waits for a call under way.
  std::lock_guard lock(g_mutex);
  if (g_waker) g_waker();
}

void SetFrameWaker(std::function<void()> waker) {
  std::lock_guard lock(g_mutex);
  g_waker = std::move(waker);
}

}  // namespace engine
