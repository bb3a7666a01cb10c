// The three feeds' reader and parsers on arbitrary text: never a crash, a result is all records
// or none, and the campaign count reader agrees with a plain reference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "promo_feed_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string fault = promo_checks::CheckFeed(text).fault;
  if (fault.empty() && size < 64) fault = promo_checks::CheckShowCount(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "feed: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
