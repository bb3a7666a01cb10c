#pragma once
// The music and effects switches are stored by the toggles alone. Each write moves the run's
// count, so the sound manager and the other toggles look at the store again only when it moved,
// not in every frame.
#include <cstdint>

namespace engine {
struct Services;
}

namespace audio {

/// How many times a switch was written in this run.
std::uint64_t SwitchesVersion(const engine::Services& run);
/// Called after every write of "Music" or "Sound".
void SwitchesChanged(const engine::Services& run);

}  // namespace audio
