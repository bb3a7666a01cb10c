#pragma once
// The ads wrapper's own log: silent unless the run's settings switch it on.
#include <atomic>
#include <string_view>

namespace AdMobWrapper {
struct AdsState;
}

class Debugger {
 public:
  /// The log's part of a run's ads state.
  struct State {
    /// Follows the settings' `debugMode` once they are loaded; SDK threads read it too.
    std::atomic<bool> debugging{false};
  };

  /// The switch of the engine in use.
  static std::atomic<bool>& debugging();

  /// Writes `msg` to the debug log when `debugging` is on: the run's of the engine in use (none
  /// running on this thread: nothing), or the run's handed in (the SDK's handlers hold theirs).
  static void Log(std::string_view msg);
  static void Log(const AdMobWrapper::AdsState& ads, std::string_view msg);
};
