#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace genaudio {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;
// Everything at the mixer's own rate: the music streams for as long as it is on, and at another
// rate it would be resampled in every buffer the mixer fills.
constexpr int kFxRate = 44100;
constexpr int kMusicRate = 44100;

// A fixed noise source: every build of the generator makes the same files.
class Noise {
public:
    float Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(static_cast<double>(state_ >> 40) / 8388608.0 - 1.0);
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Short linear attack, exponential decay: the shape of a struck or plucked note.
double Strike(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds into `out` at `start` seconds; with `wrap` the tail runs on from the start of the
// buffer, which is what a looping player hears.
template <typename Voice>
void Add(std::vector<float>& out, int rate, double start, double length, bool wrap, Voice voice) {
    const auto first = static_cast<long>(std::lround(start * rate));
    const auto count = static_cast<long>(std::lround(length * rate));
    const auto size = static_cast<long>(out.size());
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (wrap) {
            at %= size;
        } else if (at >= size) {
            break;
        }
        out[static_cast<std::size_t>(at)] += static_cast<float>(voice(static_cast<double>(i) / rate));
    }
}

// A bell: a sine with two inharmonic partials that die away faster than the fundamental.
auto Bell(double freq, double decay, double amp) {
    return [=](double t) {
        const double env = Strike(t, 0.002, decay);
        return amp * env *
               (std::sin(kTau * freq * t) + 0.35 * std::exp(-t / (decay * 0.4)) * std::sin(kTau * freq * 2.76 * t) +
                0.15 * std::exp(-t / (decay * 0.25)) * std::sin(kTau * freq * 5.4 * t));
    };
}

// A soft brass-like tone: a few harmonics that brighten with the attack.
auto Horn(double freq, double length, double amp) {
    return [=](double t) {
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, std::max(0.0, (length - t) / 0.12));
        const double bright = 0.5 + 0.5 * std::exp(-t / 0.15);
        double s = std::sin(kTau * freq * t);
        s += 0.5 * bright * std::sin(kTau * 2 * freq * t);
        s += 0.25 * bright * std::sin(kTau * 3 * freq * t);
        s += 0.12 * bright * std::sin(kTau * 4 * freq * t);
        return amp * env * s / 1.9;
    };
}

Clip Blank(double seconds, int rate = kFxRate) {
    Clip c;
    c.rate = rate;
    c.samples.assign(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0f);
    return c;
}

// A quiet fade at both ends so no effect starts or stops on a click.
void Fade(Clip& clip, double in, double out) {
    const auto n = clip.samples.size();
    const auto fin = static_cast<std::size_t>(in * clip.rate);
    const auto fout = static_cast<std::size_t>(out * clip.rate);
    for (std::size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < fin) g = static_cast<double>(i) / static_cast<double>(fin);
        if (n - 1 - i < fout) g = std::min(g, static_cast<double>(n - 1 - i) / static_cast<double>(fout));
        clip.samples[i] = static_cast<float>(clip.samples[i] * g);
    }
}

// Flip: a soft card tick, a puff of filtered noise over a low knock.
Clip FlipCard() {
    Clip c = Blank(0.09);
    Noise noise;
    float low = 0.0f;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate;
        low += 0.35f * (noise.Next() - low);
        const double knock = std::sin(kTau * (320.0 - 900.0 * t) * t) * Strike(t, 0.001, 0.018);
        c.samples[i] = static_cast<float>(0.6 * low * Strike(t, 0.0005, 0.012) + 0.7 * knock);
    }
    Fade(c, 0.0005, 0.02);
    return c;
}

// Match: a bright rising chime of two notes.
Clip MatchCard() {
    Clip c = Blank(0.7);
    Add(c.samples, c.rate, 0.0, 0.7, false, Bell(Midi(88), 0.22, 0.6));   // E6
    Add(c.samples, c.rate, 0.09, 0.61, false, Bell(Midi(95), 0.28, 0.6));  // B6
    Fade(c, 0.001, 0.08);
    return c;
}

// Joker match: the chime run up a major arpeggio.
Clip MatchJoker() {
    Clip c = Blank(0.9);
    const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k) {
        Add(c.samples, c.rate, 0.07 * k, 0.9 - 0.07 * k, false, Bell(Midi(notes[k]), 0.25, 0.45));
    }
    Fade(c, 0.001, 0.1);
    return c;
}

// Star: a sparkle, a quick upward sweep with glittering high pings.
Clip AddStar() {
    Clip c = Blank(0.65);
    Add(c.samples, c.rate, 0.0, 0.3, false, [](double t) {
        const double f = 900.0 + 2200.0 * t;  // rises as it plays
        return 0.35 * Strike(t, 0.01, 0.09) * std::sin(kTau * f * t);
    });
    const double pings[] = {96, 98, 101, 100, 103, 102};  // partials stay below Nyquist
    for (int k = 0; k < 6; ++k) {
        Add(c.samples, c.rate, 0.04 + 0.055 * k, 0.35, false, Bell(Midi(pings[k]), 0.07, 0.25));
    }
    Fade(c, 0.001, 0.1);
    return c;
}

// Popup: a soft rising blip.
Clip OpenPopup() {
    Clip c = Blank(0.2);
    double phase = 0.0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate;
        phase += kTau * (380.0 + 1600.0 * t) / c.rate;
        const double env = std::sin(std::numbers::pi * std::min(1.0, t / 0.2));
        c.samples[i] = static_cast<float>(0.6 * env * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
    Fade(c, 0.002, 0.02);
    return c;
}

// No match: a low dull buzz, two detuned tones with their edges rounded off.
Clip NoMatch() {
    Clip c = Blank(0.32);
    double p1 = 0.0, p2 = 0.0;
    float low = 0.0f;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate;
        p1 += kTau * (118.0 - 20.0 * t) / c.rate;
        p2 += kTau * (124.0 - 22.0 * t) / c.rate;
        double s = 0.0;
        for (int h = 1; h <= 9; h += 2) s += (std::sin(h * p1) + std::sin(h * p2)) / h;  // square-ish
        low += 0.08f * (static_cast<float>(s) - low);                                   // dulled
        const double env = std::min(1.0, t / 0.01) * std::min(1.0, (0.32 - t) / 0.12);
        c.samples[i] = static_cast<float>(env * low);
    }
    Fade(c, 0.002, 0.03);
    return c;
}

// Win: a short fanfare, three quick notes up to a held major chord.
Clip Win() {
    Clip c = Blank(1.7);
    const double run[] = {72, 76, 79};  // C5 E5 G5
    for (int k = 0; k < 3; ++k) Add(c.samples, c.rate, 0.13 * k, 0.14, false, Horn(Midi(run[k]), 0.14, 0.5));
    const double chord[] = {72, 76, 79, 84};
    for (double n : chord) Add(c.samples, c.rate, 0.42, 1.2, false, Horn(Midi(n), 1.2, 0.3));
    Add(c.samples, c.rate, 0.42, 1.25, false, Bell(Midi(96), 0.4, 0.25));
    Fade(c, 0.002, 0.2);
    return c;
}

// Lose: a gentle falling line.
Clip Lose() {
    Clip c = Blank(1.4);
    const double line[] = {67, 66, 65, 64};  // G4 F#4 F4 E4
    for (int k = 0; k < 4; ++k) {
        const double len = k == 3 ? 0.7 : 0.25;
        Add(c.samples, c.rate, 0.24 * k, len, false, Horn(Midi(line[k]), len, 0.55));
    }
    Fade(c, 0.002, 0.15);
    return c;
}

// Click: a crisp, short pop for buttons, higher and drier than the card flip.
Clip Click() {
    Clip c = Blank(0.06);
    double phase = 0.0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate;
        phase += kTau * (1700.0 - 9000.0 * t) / c.rate;
        c.samples[i] = static_cast<float>(Strike(t, 0.0008, 0.011) * std::sin(phase));
    }
    Fade(c, 0.0005, 0.01);
    return c;
}

}  // namespace

std::vector<NamedClip> MakeEffects() {
    // Peaks set by ear for even loudness: dense, low sounds (buzz, blip, falling line) carry
    // more energy at the same peak than the bright chimes, so they peak lower.
    struct Made {
        const char* file;
        Clip clip;
        float peak;
    };
    Made made[] = {
        {"flip_card.wav", FlipCard(), 0.7f}, {"match_card.wav", MatchCard(), 0.7f},
        {"match_joker.wav", MatchJoker(), 0.7f}, {"add_star.wav", AddStar(), 0.7f},
        {"open_popup.wav", OpenPopup(), 0.5f}, {"no_match.wav", NoMatch(), 0.5f},
        {"win.wav", Win(), 0.7f}, {"lose.wav", Lose(), 0.55f},
        {"click.wav", Click(), 0.7f},
    };
    std::vector<NamedClip> fx;
    for (auto& m : made) {
        Normalise(m.clip, m.peak);
        fx.push_back({m.file, std::move(m.clip)});
    }
    return fx;
}

Clip MakeMusicLoop() {
    // 16 bars of 4/4 at 84 beats a minute, C - Am - F - G four times: a little under 46 s.
    constexpr double kBeat = 60.0 / 84.0;
    constexpr int kBars = 16;
    Clip c = Blank(kBars * 4 * kBeat, kMusicRate);
    auto& s = c.samples;

    const int roots[4] = {48, 45, 41, 43};  // C3 A2 F2 G2
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // Melody: one note a beat (0 = rest), a different phrase for each pass of the progression.
    const int melody[4][16] = {
        {76, 0, 74, 72, 72, 0, 71, 69, 69, 0, 72, 77, 74, 0, 0, 0},
        {76, 77, 79, 0, 76, 0, 72, 0, 77, 76, 74, 72, 71, 0, 74, 0},
        {72, 0, 76, 0, 69, 0, 72, 0, 65, 69, 72, 0, 71, 72, 74, 0},
        {79, 0, 76, 72, 76, 0, 72, 69, 72, 0, 69, 65, 67, 0, 0, 0},
    };

    for (int bar = 0; bar < kBars; ++bar) {
        const int ch = bar % 4;
        const double t0 = bar * 4 * kBeat;
        // Pad: the chord held through the bar, slow in and out, overlapping into the next bar.
        for (int n : chords[ch]) {
            const double f = Midi(n);
            Add(s, c.rate, t0, 4 * kBeat + 1.0, true, [=](double t) {
                const double env = std::min(1.0, t / 0.8) * std::min(1.0, std::max(0.0, (4 * kBeat + 1.0 - t) / 1.2));
                return 0.05 * env * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t + 0.5 * std::sin(kTau * 0.3 * t)));
            });
        }
        // Bass on beats 1 and 3.
        for (int b : {0, 2}) {
            const double f = Midi(roots[ch]);
            Add(s, c.rate, t0 + b * kBeat, 2 * kBeat, true,
                [=](double t) { return 0.14 * Strike(t, 0.01, 0.6) * std::sin(kTau * f * t); });
        }
        // Plucked arpeggio in eighths.
        for (int e = 0; e < 8; ++e) {
            const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            const double f = Midi(chords[ch][pattern[e]] + 12);
            Add(s, c.rate, t0 + e * kBeat / 2, 1.2, true, [=](double t) {
                const double env = Strike(t, 0.004, 0.25);
                return 0.05 * env * (std::sin(kTau * f * t) + 0.3 * std::exp(-t / 0.08) * std::sin(kTau * 2 * f * t));
            });
        }
        // Melody: a soft bell voice.
        const int phrase = bar / 4;
        for (int b = 0; b < 4; ++b) {
            const int n = melody[phrase][(bar % 4) * 4 + b];
            if (n == 0) continue;
            Add(s, c.rate, t0 + b * kBeat, 2.0, true, Bell(Midi(n), 0.5, 0.09));
        }
    }
    // Music sits under the effects: well below their 0.7 peak.
    Normalise(c, 0.32f);
    return c;
}

void Normalise(Clip& clip, float peak) {
    float top = 0.0f;
    for (float v : clip.samples) top = std::max(top, std::fabs(v));
    if (top <= 0.0f) return;
    const float k = peak / top;
    for (float& v : clip.samples) v *= k;
}

std::vector<std::uint8_t> EncodeWav(const Clip& clip) {
    const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto rate = static_cast<std::uint32_t>(clip.rate);
    tag("RIFF");
    u32(36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes a second
    u16(2);         // bytes a frame
    u16(16);        // bits a sample
    tag("data");
    u32(data_bytes);
    for (float v : clip.samples) {
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

}  // namespace genaudio
