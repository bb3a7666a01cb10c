#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth.h"

namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int16_t Sample(const std::vector<std::uint8_t>& b, std::size_t i) {
    return static_cast<std::int16_t>(U16(b, 44 + 2 * i));
}

TEST(GenAudio, WavHeaderDescribesTheDataAndSamplesAreClamped) {
    genaudio::Clip clip;
    clip.rate = 22050;
    clip.samples = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f};
    const auto b = genaudio::EncodeWav(clip);

    ASSERT_EQ(b.size(), 44u + 2 * clip.samples.size());
    EXPECT_EQ(0, std::memcmp(b.data(), "RIFF", 4));
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(0, std::memcmp(b.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1);  // PCM
    EXPECT_EQ(U16(b, 22), 1);  // mono
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(U32(b, 28), 44100u);
    EXPECT_EQ(U16(b, 32), 2);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(0, std::memcmp(b.data() + 36, "data", 4));
    EXPECT_EQ(U32(b, 40), 2 * clip.samples.size());

    EXPECT_EQ(Sample(b, 0), 0);
    EXPECT_EQ(Sample(b, 1), 16384);
    EXPECT_EQ(Sample(b, 2), -16384);
    EXPECT_EQ(Sample(b, 3), 32767);   // no wrap-around to negative
    EXPECT_EQ(Sample(b, 4), -32767);
}

// A loop that does not join up clicks once per pass. Across the seam the wave must bend no
// more sharply than it does inside the music: the second difference at the joint is compared
// with the largest ones found elsewhere.
TEST(GenAudio, MusicLoopJoinsWithoutAJump) {
    const auto music = genaudio::MakeMusicLoop();
    const auto& s = music.samples;
    const std::size_t n = s.size();
    ASSERT_GT(n, static_cast<std::size_t>(30 * music.rate));
    ASSERT_LT(n, static_cast<std::size_t>(60 * music.rate));

    auto bend = [&](std::size_t i) {  // at sample i, wrapping at the ends as a looping player does
        return std::fabs(s[(i + 1) % n] - 2.0f * s[i] + s[(i + n - 1) % n]);
    };
    std::vector<float> inside;
    for (std::size_t i = 1; i + 1 < n; ++i) inside.push_back(bend(i));
    const std::size_t at = inside.size() - inside.size() / 1000;
    std::nth_element(inside.begin(), inside.begin() + static_cast<long>(at), inside.end());
    const float sharp = inside[at];
    EXPECT_LE(bend(n - 1), sharp);
    EXPECT_LE(bend(0), sharp);
    EXPECT_GT(std::fabs(s[0]) + std::fabs(s[1]), 0.0f);  // the seam is not silence
}

// Effects start and end at rest (no click), peak below full scale, and are short.
TEST(GenAudio, EffectsAreShortAndStartAndEndQuietly) {
    const auto fx = genaudio::MakeEffects();
    ASSERT_EQ(fx.size(), 9u);
    for (const auto& f : fx) {
        SCOPED_TRACE(f.file);
        const auto& s = f.clip.samples;
        ASSERT_FALSE(s.empty());
        EXPECT_LT(s.size(), static_cast<std::size_t>(2 * f.clip.rate));
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LT(peak, 0.99f);
    }
}

}  // namespace
