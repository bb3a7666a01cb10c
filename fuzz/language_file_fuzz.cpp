// Language files on arbitrary bytes: the loader never crashes and every rule in
// language_file_checks.hpp holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "language_file_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fault = language_checks::CheckLanguageFile(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "language file: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
