// Downloaded pictures on arbitrary bytes: PNG and JPEG decoding from memory with its size limit,
// shrinking large pictures as they are decoded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "promo_image_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool decoded = false;
  const std::string fault =
      promo_checks::CheckImage(std::string_view(reinterpret_cast<const char*>(data), size), decoded);
  if (!fault.empty()) {
    std::fprintf(stderr, "picture: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
