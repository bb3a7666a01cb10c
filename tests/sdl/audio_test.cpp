// The mixer device on SDL's dummy sound driver (it mixes in real time into nothing).
#include <gtest/gtest.h>

#include "engine/sdl/mixer_audio.hpp"
#include "sdl_fixture.hpp"

using namespace engine;
using namespace sdltest;

namespace {

// Every test plays clips through a real mixer device that is opened anew on its own temporary
// folder, with a short clip, a longer one for loops and a file that only starts like a WAV. The
// tests keep the voice numbers that Play returns and use them to ask, change or stop, and 0 stands
// for no voice. The device is declared after the folder, so it is destroyed while its clips still
// exist.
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
    // Polls every 10 ms, so 3000 allows at most 300 waits. The question is asked again after the
    // loop, so a voice that ends during the last wait still counts.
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

TEST_F(MixerTest, AnOldVoiceDoesNotReachTheNewOneOnItsChannel) {
  const int first = dev->Play("sounds/loop.wav", 1.0f, false);
  dev->Stop(first);
  // Every channel is free again; the next voice may well take the same one.
  std::vector<int> next;
  // Four loops fill the four channels the device was opened with, so one of them sits where the
  // first voice was. Loops cannot run out before the checks below.
  for (int i = 0; i < 4; ++i) next.push_back(dev->Play("sounds/loop.wav", 1.0f, true));
  dev->Stop(first);
  dev->SetVolume(first, 0.0f);
  EXPECT_FALSE(dev->IsPlaying(first));
  for (int v : next) EXPECT_TRUE(dev->IsPlaying(v)) << v;
  // Five plays of the same path share one cached clip.
  EXPECT_EQ(dev->cachedClips(), 1u);
}

TEST_F(MixerTest, MoreVoicesThanChannelsGetMoreChannels) {
  std::vector<int> voices;
  // Ten loops on a device opened with four channels: none may be refused, and none may push out an
  // earlier one.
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
  // Three rounds over two bad clips make six failed plays but two lines in all, so nothing else
  // was logged either.
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_FALSE(dev->IsPlaying(0));
  dev->Stop(0);  // harmless
}
