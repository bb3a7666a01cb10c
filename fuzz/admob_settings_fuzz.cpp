// The ads settings reader on arbitrary bytes: it must never crash, read out of bounds or
// allocate without bound, and whatever it accepts must survive our writer unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "AdMobWrapper/nrbf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto first = AdMobWrapper::nrbf::Read(std::span(data, size));
  if (!first.ok()) {
    if (first.error().offset > size) __builtin_trap();
    return 0;
  }
  const auto bytes = AdMobWrapper::nrbf::Write(first.value());
  auto second = AdMobWrapper::nrbf::Read(bytes);
  if (!second.ok() || !(second.value() == first.value())) __builtin_trap();
  return 0;
}
