#pragma once
// Where work on real time runs away from the frames (the simulated ads SDK's events): a thread of
// its own on the desktop; in a page, which has no threads, the browser's timers between frames.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

class RealTimeRunner {
 public:
  using Clock = std::chrono::steady_clock;
  /// Runs what is due and says when the next work falls due (nullopt: nothing is waiting).
  using Pump = std::function<std::optional<Clock::time_point>()>;

  explicit RealTimeRunner(Pump pump);
  /// Stops, as Stop() does.
  ~RealTimeRunner();
  RealTimeRunner(const RealTimeRunner&) = delete;
  RealTimeRunner& operator=(const RealTimeRunner&) = delete;

  /// New work was queued: the pump runs again soon.
  void Wake();
  /// No pump runs after the one under way; waits for that one unless called from inside it.
  void Stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace engine
