#pragma once
// The music and effects switches are stored by the toggles alone. Each write moves the run's
// count, so the sound manager and the other toggles look at the store again only when it moved,
// not in every frame.
#include <cstdint>

namespace engine {
struct Services;
}

namespace audio {

/// How many times a switch was written in one run; read and written on the run's thread.
struct Switches {
  std::uint64_t version = 0;
};

/// The run's count, kept by its engine (it outlives the scenes of the run).
Switches& SwitchesOf(const engine::Services& services);

}  // namespace audio
