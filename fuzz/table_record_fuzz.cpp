// The stored table in progress on arbitrary text: reading it must never crash, and every rule in
// table_record_checks.hpp must hold, whatever the store gave back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "table_record_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fault = table_checks::CheckTableRecordText(text);
  if (!fault.empty()) {
    std::fprintf(stderr, "table record: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
