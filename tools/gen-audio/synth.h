// The game's sound effects and music loop, synthesised from a few oscillators so that the
// sounds are ours and can be rebuilt from source at any time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace genaudio {

/// Mono samples in -1..1 at a fixed rate.
struct Clip {
    int rate = 44100;
    std::vector<float> samples;
};

/// One clip to write: its file name and its samples.
struct NamedClip {
    std::string file;
    Clip clip;
};

/// The nine effects, in the order of the sound manager's effect list (flip, match, joker,
/// star, popup, no match, win, lose, click).
std::vector<NamedClip> MakeEffects();

/// The background music: a calm loop whose last sample runs on into its first.
Clip MakeMusicLoop();

/// Scales a clip so its loudest sample reaches `peak` (0..1).
void Normalise(Clip& clip, float peak);

/// A 16-bit PCM mono WAV file image of the clip (samples clamped to the 16-bit range).
std::vector<std::uint8_t> EncodeWav(const Clip& clip);

}  // namespace genaudio
