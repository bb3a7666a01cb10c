#pragma once
// Progress records as the tests write them.
#include <string>

namespace record_text {

/// `record` with the entry of `level` replaced by `entry` ("+1-2-300").
inline std::string WithEntry(const std::string& record, int level, const std::string& entry) {
  std::size_t at = 0;
  for (int k = 0; k < level; ++k) at = record.find('+', at) + 1;
  const std::size_t end = record.find('+', at);
  return record.substr(0, at - 1) + entry + (end == std::string::npos ? "" : record.substr(end));
}

}  // namespace record_text
