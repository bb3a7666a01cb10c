// The ads settings tool's JSON reader on arbitrary text: it must never crash or hang, and what it
// accepts must survive its own writer and the settings file unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "settings_json_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto outcome = settings_json_checks::CheckSettingsJsonText(text);
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "settings JSON: %s\n", outcome.fault.c_str());
    __builtin_trap();
  }
  return 0;
}
