// The fetch helper's socket on arbitrary bytes, as either end reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "fetch_stream_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto out = fetch_checks::CheckStream(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!out.fault.empty()) {
    std::fprintf(stderr, "fetch stream: %s\n", out.fault.c_str());
    __builtin_trap();
  }
  return 0;
}
