#pragma once
// The ads wrapper's own log: silent unless the settings switch it on.
#include <atomic>
#include <string_view>

class Debugger {
 public:
  /// Follows the settings' `debugMode` once they are loaded; SDK threads read it too.
  static inline std::atomic<bool> debugging{false};

  /// Writes `msg` to the debug log when `debugging` is on.
  static void Log(std::string_view msg);
};
