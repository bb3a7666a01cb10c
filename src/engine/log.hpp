#pragma once
// The debug log: one line per call to standard error, or to a sink that tests install.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

/// Writes one line to the debug log.
void Log(std::string_view line);
/// Replaces the sink (empty: back to standard error). Returns the previous sink.
LogSink SetLogSink(LogSink sink);

}  // namespace engine
