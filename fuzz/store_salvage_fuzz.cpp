// Any bytes as the preference store file: opening it (salvaging a damaged one) must never crash
// or hang, and every rule in store_salvage_checks.hpp must hold.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "store_salvage_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path base = [] {
    std::string tmpl = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/tm-salvage-XXXXXX");
    if (!mkdtemp(tmpl.data())) __builtin_trap();
    return std::filesystem::path(tmpl);
  }();
  const std::filesystem::path dir = base / "d";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string fault =
      store_checks::CheckStoreFile(std::string(reinterpret_cast<const char*>(data), size), dir);
  if (!fault.empty()) {
    std::fprintf(stderr, "store: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
