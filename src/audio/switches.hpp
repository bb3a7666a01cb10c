#pragma once
// The music and effects switches are stored by the toggles alone. Each write moves this count,
// so the sound manager and the other toggles look at the store again only when it moved, not in
// every frame.
#include <cstdint>

namespace audio {

/// How many times a switch was written in this process.
std::uint64_t SwitchesVersion();
/// Called after every write of "Music" or "Sound".
void SwitchesChanged();

}  // namespace audio
