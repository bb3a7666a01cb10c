/*
 * Runs the pump from at most one pending browser timeout, set again after each run for the time
 * the pump returned. If it returned nothing, no timeout is pending until Wake sets one.
 */
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/real_time_runner.hpp"

namespace engine {

struct RealTimeRunner::State {
  Pump pump;
  bool stop = false;
  bool pumping = false;
  long timer = 0;

  void CancelTimer() {
    if (timer) emscripten_clear_timeout(timer);
    timer = 0;
  }
  void At(Clock::time_point when) {
    CancelTimer();
    // Work overdue by 5 ms gives max(0, -5) = 0, never a negative delay.
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(when - Clock::now()).count());
    timer = emscripten_set_timeout(&State::OnTimer, ms, this);
  }
  static void OnTimer(void* p) {
    auto* s = static_cast<State*>(p);
    // This timeout has fired, so CancelTimer must not clear its id later.
    s->timer = 0;
    if (s->stop) return;
    s->pumping = true;
    const std::optional<Clock::time_point> next = s->pump();
    s->pumping = false;
    if (!s->stop && next && !s->timer) s->At(*next);
  }
};

RealTimeRunner::RealTimeRunner(Pump pump) : state_(std::make_unique<State>()) { state_->pump = std::move(pump); }

RealTimeRunner::~RealTimeRunner() { Stop(); }

void RealTimeRunner::Wake() {
  // Called from inside the pump, the pump's own answer sets the next timer.
  if (state_->stop || state_->pumping) return;
  state_->At(Clock::now());
}

void RealTimeRunner::Stop() {
  state_->stop = true;
  state_->CancelTimer();
}

}  // namespace engine
