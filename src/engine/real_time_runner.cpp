/*
 * Runs the pump on one dedicated thread, which sleeps until the time the pump last returned, or
 * until Wake or Stop signals it. Both flags change under the mutex, but the pump runs with it
 * released, so it may call Wake itself without deadlock.
 */
#include "engine/real_time_runner.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

struct RealTimeRunner::State {
  Pump pump;
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool woken = false;
  std::thread thread;

  void Loop() {
    std::unique_lock lock(mutex);
    while (!stop) {
      // Cleared before the pump, not after: a Wake during the run then leads straight to another
      // run instead of being lost.
      woken = false;
      lock.unlock();
      const std::optional<Clock::time_point> next = pump();
      lock.lock();
      if (stop || woken) continue;
      if (next)
        changed.wait_until(lock, *next, [&] { return stop || woken; });
      else
        changed.wait(lock, [&] { return stop || woken; });
    }
  }
};

RealTimeRunner::RealTimeRunner(Pump pump) : state_(std::make_unique<State>()) {
  state_->pump = std::move(pump);
  state_->thread = std::thread([s = state_.get()] { s->Loop(); });
}

RealTimeRunner::~RealTimeRunner() {
  Stop();
  // Stopped from inside its own pump: the thread ends once that pump returns.
  if (state_->thread.joinable()) state_->thread.detach();
}

void RealTimeRunner::Wake() {
  std::lock_guard lock(state_->mutex);
  state_->woken = true;
  state_->changed.notify_all();
}

void RealTimeRunner::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
  }
  // A thread cannot join itself.
  if (state_->thread.joinable() && state_->thread.get_id() != std::this_thread::get_id()) state_->thread.join();
}

}  // namespace engine
