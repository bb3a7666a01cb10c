// The mixer device on SDL's dummy sound driver (it mixes in real time into nothing).
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/sdl/mixer_audio.hpp"
#include "sdl_fixture.hpp"

using namespace engine;
using namespace sdltest;

namespace {

struct MixerTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<sdl::MixerAudioDevice> dev;
  void SetUp() override {
    UseHeadlessDrivers();
    dir.Write("sounds/blip.wav", Wav(0.05));
    dir.Write("sounds/loop.wav", Wav(0.3));
    dir.Write("sounds/broken.wav", "RIFF....WAVEnot really");
    dev = sdl::MixerAudioDevice::Open(dir.path, 4);
    ASSERT_NE(dev, nullptr);
  }
  /// Waits (real time, bounded) until `voice` is done.
  bool EndsWithin(int voice, int ms) {
    for (int t = 0; t < ms && dev->IsPlaying(voice); t += 10) SDL_Delay(10);
    return !dev->IsPlaying(voice);
  }
};

}  // namespace

TEST_F(MixerTest, ClipsPlayToTheirEndAndLoopsUntilStopped) {
  const int blip = dev->Play("sounds/blip.wav", 0.5f, false);
  const int music = dev->Play("sounds/loop.wav", 1.0f, true);
  ASSERT_GT(blip, 0);
  ASSERT_GT(music, 0);
  EXPECT_NE(blip, music);
  EXPECT_TRUE(dev->IsPlaying(blip));
  EXPECT_TRUE(EndsWithin(blip, 3000));
  SDL_Delay(400);  // longer than the clip: a loop goes round
  EXPECT_TRUE(dev->IsPlaying(music));
  dev->SetVolume(music, 0.2f);
  dev->Stop(music);
  EXPECT_FALSE(dev->IsPlaying(music));
}

// The music is streamed from its file: it loops past its end, answers for its own voice only, and
// never becomes a decoded clip.
TEST_F(MixerTest, StreamedMusicLoopsTakesItsVolumeAndHoldsNoDecodedClip) {
  const int blip = dev->Play("sounds/blip.wav", 1.0f, false);
  const int music = dev->PlayStream("sounds/loop.wav", 0.5f, true);
  ASSERT_GT(music, 0);
  EXPECT_NE(music, blip);
  EXPECT_EQ(dev->VolumeOf(music), 64.0f / 128.0f);
  dev->SetVolume(music, 0.25f);
  EXPECT_EQ(dev->VolumeOf(music), 0.25f);
  EXPECT_EQ(dev->VolumeOf(blip), 1.0f) << "the music's volume reached the effect";
  SDL_Delay(400);  // longer than the clip: a loop goes round
  EXPECT_TRUE(dev->IsPlaying(music));
  EXPECT_EQ(dev->cachedClips(), 1u) << "only the effect is held decoded";
  dev->Stop(blip);
  EXPECT_TRUE(dev->IsPlaying(music)) << "stopping an effect stopped the music";
  // Played again, the stream starts over on a new voice; the old one answers for nothing.
  const int again = dev->PlayStream("sounds/loop.wav", 1.0f, true);
  EXPECT_FALSE(dev->IsPlaying(music));
  dev->Stop(music);
  EXPECT_TRUE(dev->IsPlaying(again));
  const int once = dev->PlayStream("sounds/blip.wav", 1.0f, false);
  EXPECT_FALSE(dev->IsPlaying(again));
  EXPECT_TRUE(EndsWithin(once, 3000)) << "a stream that does not loop ends";
  LogCapture log;
  EXPECT_EQ(dev->PlayStream("sounds/broken.wav", 1.0f, true), 0);
  EXPECT_EQ(dev->PlayStream("sounds/broken.wav", 1.0f, true), 0);
  EXPECT_EQ(log.Count("sounds/broken.wav"), 1);
}

// With nothing sounding the device rests; any effect or the music wakes it, and it rests again
// at the first frame after the last one ends or is stopped.
TEST_F(MixerTest, TheDeviceRestsWhileNothingSoundsAndWakesForTheNextSound) {
  EXPECT_TRUE(dev->resting()) << "opened with nothing to play";
  struct Case {
    const char* what;
    bool stream;
    bool stop;  // stopped rather than played to its end
    bool loop = false;
  };
  for (const Case& c : {Case{"an effect played out", false, false}, Case{"an effect stopped", false, true},
                        Case{"music stopped", true, true}, Case{"music played out", true, false},
                        Case{"looping music stopped", true, true, true}}) {
    SCOPED_TRACE(c.what);
    const int v = c.stream ? dev->PlayStream("sounds/blip.wav", 1.0f, c.loop) : dev->Play("sounds/blip.wav", 1.0f, c.loop);
    ASSERT_GT(v, 0);
    EXPECT_FALSE(dev->resting());
    dev->FollowClock(nullptr);
    EXPECT_FALSE(dev->resting()) << "rested while the sound plays";
    if (c.stop) dev->Stop(v);
    EXPECT_TRUE(EndsWithin(v, 3000));
    dev->FollowClock(nullptr);
    EXPECT_TRUE(dev->resting());
  }
}

TEST_F(MixerTest, AnOldVoiceDoesNotReachTheNewOneOnItsChannel) {
  const int first = dev->Play("sounds/loop.wav", 1.0f, false);
  dev->Stop(first);
  // Every channel is free again; the next voice may well take the same one.
  std::vector<int> next;
  for (int i = 0; i < 4; ++i) next.push_back(dev->Play("sounds/loop.wav", 1.0f, true));
  dev->Stop(first);
  dev->SetVolume(first, 0.0f);
  EXPECT_FALSE(dev->IsPlaying(first));
  for (int v : next) EXPECT_TRUE(dev->IsPlaying(v)) << v;
  EXPECT_EQ(dev->cachedClips(), 1u);
}

TEST_F(MixerTest, MoreVoicesThanChannelsGetMoreChannels) {
  std::vector<int> voices;
  for (int i = 0; i < 10; ++i) voices.push_back(dev->Play("sounds/loop.wav", 0.1f, true));
  for (int v : voices) EXPECT_GT(v, 0);
  EXPECT_GE(dev->channels(), 10);
  for (int v : voices) EXPECT_TRUE(dev->IsPlaying(v));
  dev->StopAll();
  for (int v : voices) EXPECT_FALSE(dev->IsPlaying(v));
}

TEST_F(MixerTest, MissingAndBrokenClipsLogOneLineAndReturnNoVoice) {
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dev->Play("sounds/none.wav", 1.0f, false), 0);
    EXPECT_EQ(dev->Play("sounds/broken.wav", 1.0f, false), 0);
  }
  EXPECT_EQ(log.Count("sounds/none.wav"), 1);
  EXPECT_EQ(log.Count("sounds/broken.wav"), 1);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_FALSE(dev->IsPlaying(0));
  dev->Stop(0);  // harmless
}

// A package that carries its sounds as Ogg Vorbis (the page's) keeps the clips' WAV names: an
// effect and the music are read from the ".ogg" beside the missing WAV; a WAV that is there wins.
TEST_F(MixerTest, AClipPackedAsOggPlaysUnderItsWavName) {
  std::ifstream in(std::string(TM_SOURCE_DIR) + "/tests/engine/sdl/data/tone.ogg", std::ios::binary);
  const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(ogg.size(), 1000u);
  dir.Write("sounds/packed.ogg", ogg);
  dir.Write("sounds/blip.ogg", "OggS but not a sound");
  LogCapture log;
  const int effect = dev->Play("sounds/packed.wav", 1.0f, false);
  ASSERT_GT(effect, 0);
  EXPECT_TRUE(EndsWithin(effect, 3000));
  const int music = dev->PlayStream("sounds/packed.wav", 1.0f, true);
  ASSERT_GT(music, 0);
  SDL_Delay(400);  // longer than the clip: a loop goes round
  EXPECT_TRUE(dev->IsPlaying(music));
  EXPECT_GT(dev->Play("sounds/blip.wav", 1.0f, false), 0) << "the WAV beside a broken Ogg was not the one read";
  EXPECT_GT(dev->Play("sounds/packed.ogg", 1.0f, false), 0) << "a clip named as Ogg plays as it is";
  EXPECT_TRUE(log.lines.empty()) << log.lines.size() << " lines logged, the first: " << (log.lines.empty() ? "" : log.lines.front());
}

// The game's sounds come in the mixer's own format: anything else is converted in every buffer
// while the music streams (a resampler running for as long as the music is on).
TEST(MixerFormat, TheGamesSoundsMatchTheMixersRateAndChannels) {
  UseHeadlessDrivers();
  auto dev = sdl::MixerAudioDevice::Open(TM_SOURCE_DIR "/assets", 4);
  ASSERT_NE(dev, nullptr);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  EXPECT_EQ(rate, dev->rate());
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(TM_SOURCE_DIR "/assets/sounds")) {
    if (e.path().extension() != ".wav") continue;
    ++seen;
    std::ifstream in(e.path(), std::ios::binary);
    unsigned char h[44] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(h), sizeof h)) << e.path();
    const int fileChannels = h[22] | (h[23] << 8);
    const int fileRate = h[24] | (h[25] << 8) | (h[26] << 16) | (h[27] << 24);
    EXPECT_EQ(fileChannels, channels) << e.path();
    EXPECT_EQ(fileRate, rate) << e.path();
  }
  EXPECT_GE(seen, 10) << "the game's sounds were not found";
}
