// Downloaded pictures on arbitrary bytes: PNG and JPEG decoding from memory with its size limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <SDL.h>

#include "promo_image_checks.hpp"

// SDL keeps one error message buffer per thread, made at the first error: make it before the
// inputs run, so that its one allocation is not taken for a leak of the input that first fails.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_SetError("ready");
  return 0;
}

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
