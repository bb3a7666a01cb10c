// Music and effects on a device that plays: SDL's disk driver writes what the mixer hears to a
// file, so silence and sound can be told apart sample by sample.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace {

namespace fs = std::filesystem;
using audio::SoundIngame;
using audio::SoundManager;

constexpr std::size_t kBytesPerSecond = 44100 * 2;  // the mixer's rate, 16-bit mono

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// Byte offset of the first sample that is not silence at or after `from`, if any.
std::optional<std::size_t> FirstSound(const std::string& pcm, std::size_t from = 0, std::size_t to = std::string::npos) {
  for (std::size_t i = from; i < pcm.size() && i < to; ++i)
    if (pcm[i] != 0) return i;
  return std::nullopt;
}

/// The game scene on a device of the test's choosing (none: a silent one).
struct GameOn : test_support::WholeGame {
  explicit GameOn(engine::AudioDevice* device, std::optional<int> level = std::nullopt)
      : WholeGame(Setup(device, level)) {}
  /// Frames on the real clock, so the mixer plays meanwhile.
  void RunReal(double seconds) {
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
    while (SDL_GetTicks64() < end) {
      eng.Frame(1.0 / 60.0);
      SDL_Delay(16);
    }
  }
  SoundManager& manager() { return *sound(); }

 private:
  static test_support::WholeGameSetup Setup(engine::AudioDevice* device, std::optional<int> level) {
    test_support::WholeGameSetup s;
    s.audio = device;
    s.game.startLevel = level;
    return s;
  }
};

class DiskSound : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out().c_str(), 1);
    mixer_ = engine::sdl::MixerAudioDevice::Open(fs::path(TM_SOURCE_DIR) / "assets");
    ASSERT_NE(mixer_, nullptr);
  }
  void TearDown() override { mixer_.reset(); }
  fs::path out() const { return dir_.path() / "sound.raw"; }
  /// What the device wrote; closing it flushes everything, and the game plays on in silence.
  std::string Recorded(GameOn& game) {
    game.eng.services.audio = &game.audio;
    mixer_.reset();
    return Slurp(out());
  }
  std::size_t RecordedSoFar() const {
    std::error_code ec;
    const auto n = fs::file_size(out(), ec);
    return ec ? 0 : static_cast<std::size_t>(n);
  }

  test_support::TempDir dir_;
  std::unique_ptr<engine::sdl::MixerAudioDevice> mixer_;
};

TEST_F(DiskSound, TheMusicStartsAtTheStoredVolumeOnTheDeviceInPlaceBeforeTheScene) {
  GameOn game(mixer_.get());
  game.store.SetFloat("MUSIC_VOLUME", 0.25f);
  game.Start();
  const std::size_t startedAt = RecordedSoFar();
  engine::AudioSource* music = game.manager().BgMusic;
  ASSERT_TRUE(music->isPlaying());
  EXPECT_EQ(mixer_->VolumeOf(music->voice()), 0.25f);
  game.RunReal(0.5);
  const std::string pcm = Recorded(game);
  ASSERT_GT(pcm.size(), startedAt + kBytesPerSecond / 4);
  // The device wrote silence while the scene was built; the music follows within a moment.
  const auto first = FirstSound(pcm);
  ASSERT_TRUE(first) << "half a second of the game scene, all silence";
  EXPECT_LT(*first, startedAt + kBytesPerSecond / 4);
}

// The scene started on the silent device, the real one came afterwards: the music moves over,
// and nothing asked of the music reaches the effect that got the same voice number there.
TEST_F(DiskSound, MusicStartedOnTheSilentDeviceMovesToTheRealOneAndSharesNoVoice) {
  GameOn game(nullptr);
  game.Start();
  SoundManager& sm = game.manager();
  engine::AudioSource* music = sm.BgMusic;
  ASSERT_TRUE(music->isPlaying());  // on the silent device

  game.eng.services.audio = mixer_.get();
  sm.SoundOn(SoundIngame::Click);
  engine::AudioSource* click = sm.AllSound[static_cast<std::size_t>(SoundIngame::Click)];
  const int clickVoice = click->voice();
  ASSERT_GT(clickVoice, 0);
  EXPECT_FALSE(music->isPlaying()) << "the music answers for the click's voice";
  EXPECT_EQ(music->voice(), 0);
  sm.SetMusic(0.25f);
  EXPECT_EQ(mixer_->VolumeOf(clickVoice), 1.0f) << "the music's volume reached the click";
  music->Stop();
  EXPECT_TRUE(mixer_->IsPlaying(clickVoice)) << "stopping the music stopped the click";

  game.eng.Frame(1.0 / 60.0);
  ASSERT_TRUE(music->isPlaying()) << "the music did not start on the device that plays";
  EXPECT_NE(music->voice(), clickVoice);
  EXPECT_EQ(mixer_->VolumeOf(music->voice()), 0.25f);
}

// The switches are the player's: music off on the home screen is silence on the device, on
// again is music again, and the two volumes stay what they were.
TEST_F(DiskSound, TheHomeScreensSwitchesSilenceMusicAndEffectsOnTheDeviceAndLeaveTheVolumes) {
  GameOn game(mixer_.get());
  game.Start();
  SoundManager& sm = game.manager();
  game.eng.RunFor(4.1);  // the loading overlay, then the home screen
  game.RunReal(0.4);

  ASSERT_TRUE(game.eng.Tap("MusicToggle"));
  game.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(game.store.GetInt("Music", -1), 1);
  EXPECT_FALSE(sm.BgMusic->isPlaying());
  const std::size_t offAt = RecordedSoFar();
  game.RunReal(1.0);
  const std::size_t onAt = RecordedSoFar();
  // With nothing to play the device rests: it writes nothing, not even silence, beyond what
  // was on its way when the music stopped.
  EXPECT_TRUE(mixer_->resting());
  EXPECT_LT(onAt - offAt, kBytesPerSecond / 4) << "the device kept mixing with the music off";

  ASSERT_TRUE(game.eng.Tap("MusicToggle"));
  game.RunReal(0.5);
  EXPECT_EQ(game.store.GetInt("Music", -1), 0);
  EXPECT_TRUE(sm.BgMusic->isPlaying());

  ASSERT_TRUE(game.eng.Tap("SoundToggle"));
  game.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(game.store.GetInt("Sound", -1), 1);
  sm.SoundOn(SoundIngame::Click);
  EXPECT_FALSE(sm.AllSound[static_cast<std::size_t>(SoundIngame::Click)]->isPlaying());
  EXPECT_FLOAT_EQ(game.store.GetFloat("MUSIC_VOLUME", -1), 1.0f);
  EXPECT_FLOAT_EQ(game.store.GetFloat("SOUND_VOLUME", -1), 1.0f);

  const std::string pcm = Recorded(game);
  ASSERT_TRUE(FirstSound(pcm, 0, offAt)) << "no music before the switch";
  EXPECT_TRUE(FirstSound(pcm, onAt + kBytesPerSecond / 4)) << "no music after it was switched on again";
}

// From rest, an effect is heard in the first buffers the device writes again, starting from
// silence: no late start, and no stale buffer replayed as a click.
TEST_F(DiskSound, AnEffectWakesTheRestingDeviceAndStartsInItsFirstBuffers) {
  GameOn game(mixer_.get());
  game.store.SetInt("Music", 1);
  game.Start();
  game.RunReal(0.3);
  ASSERT_TRUE(mixer_->resting()) << "music off and no effect, yet the device mixes";
  const std::size_t restAt = RecordedSoFar();
  game.RunReal(0.5);
  EXPECT_EQ(RecordedSoFar(), restAt) << "the resting device wrote";

  game.manager().SoundOn(SoundIngame::Click);
  EXPECT_FALSE(mixer_->resting());
  game.RunReal(0.5);
  EXPECT_TRUE(mixer_->resting()) << "the device did not rest again after the click";
  const std::string pcm = Recorded(game);
  if (restAt >= 4) {  // (a device that rested from the start wrote nothing before)
    EXPECT_EQ(pcm.substr(restAt - 4, 4), std::string(4, '\0')) << "the device did not go to rest in silence";
  }
  const auto first = FirstSound(pcm, restAt);
  ASSERT_TRUE(first) << "the click never reached the device";
  constexpr std::size_t kBuffer = engine::sdl::MixerAudioDevice::kBufferFrames * 4;
  // Up to two buffers, and what the driver's file buffer held back when the device went to rest.
  EXPECT_LT(*first - restAt, 2 * kBuffer + BUFSIZ) << "the click started late";
  const auto sample = [&](std::size_t at) { return static_cast<std::int16_t>((pcm[at] & 0xff) | (pcm[at + 1] << 8)); };
  EXPECT_LT(std::abs(sample(*first & ~std::size_t{1})), 4000) << "the first sound after rest is a jump";
}

// The pause dialog's pair and the home screen's pair are one switch: flipped in the pause
// dialog, the music stops and the home screen shows it off.
TEST(SceneToggles, ThePauseDialogsMusicSwitchStopsTheMusicAndTheHomePairFollows) {
  GameOn game(nullptr, 1);
  game.store.SetString("TIP_DATA", "FALSE");
  game.Start();
  SoundManager& sm = game.manager();
  ASSERT_TRUE(sm.BgMusic->isPlaying());
  ASSERT_TRUE(game.eng.Tap("PauseButton"));
  game.eng.Frame(1.0 / 60.0);
  engine::GameObject* pause = game.eng.scene()->root()->FindDeep("Pause");
  ASSERT_TRUE(pause && pause->activeInHierarchy());
  engine::GameObject* pauseMusic = pause->FindDeep("MusicToggle");
  ASSERT_NE(pauseMusic, nullptr);
  const engine::Rect r = pauseMusic->WorldRect();
  game.eng.TapAt({r.x, r.y});
  game.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(game.store.GetInt("Music", -1), 1);
  EXPECT_FALSE(sm.BgMusic->isPlaying());
  EXPECT_FALSE(pauseMusic->FindDeep("On")->activeSelf());
  EXPECT_TRUE(pauseMusic->FindDeep("Off")->activeSelf());
  engine::GameObject* homeMusic = game.eng.scene()->root()->FindDeep("Home")->FindDeep("MusicToggle");
  ASSERT_NE(homeMusic, nullptr);
  EXPECT_FALSE(homeMusic->FindDeep("On")->activeSelf()) << "the home pair still shows the music on";
  EXPECT_TRUE(homeMusic->FindDeep("Off")->activeSelf());
}

// The whole program, in a window on the offscreen driver, for a couple of real seconds.
struct ProgramRun {
  int code = -1;
  std::string pcm;
};

// Runs the game in a window until its sound device has written `seconds` of sound, then ends it
// as a player closing the session would. Counting what the device wrote, rather than wall time,
// keeps a slow start (a loaded machine, a sanitizer build) from cutting the recording short.
// A device with nothing to play rests and writes nothing: with `restSeconds` the run also ends
// that long after the game scene has come up.
ProgramRun RunProgramFor(const fs::path& dir, double seconds, std::optional<double> restSeconds = std::nullopt) {
  const fs::path raw = dir / "sound.raw";
  const std::string cmd = "exec env TILEMATCH_LOG=debug SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string() +
                          " " + TM_TILEMATCH + " --accept-privacy-policy --data-dir " + dir.string() + " > " +
                          (dir / "log").string() + " 2>&1";
  ProgramRun r;
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return r;
  const auto wanted = static_cast<std::uintmax_t>(seconds * kBytesPerSecond);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  bool ended = false;
  std::optional<std::chrono::steady_clock::time_point> sceneUp;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;  // it stopped on its own: the recording is what it is
      break;
    }
    std::error_code ec;
    if (fs::file_size(raw, ec) >= wanted && !ec) break;
    if (restSeconds && !sceneUp && Slurp(dir / "log").find("Progress:") != std::string::npos)
      sceneUp = std::chrono::steady_clock::now();  // the game scene has read the progress
    if (sceneUp && std::chrono::steady_clock::now() - *sceneUp > std::chrono::duration<double>(*restSeconds)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.pcm = Slurp(raw);
  return r;
}

TEST(ProgramSound, TheGameInAWindowPlaysMusicFromItsFirstSecondToTheHomeScreenUnlessSwitchedOff) {
  // One second of splash, then the game scene and its music: four seconds of loading overlay,
  // then the home screen.
  test_support::TempDir on;
  ProgramRun played = RunProgramFor(on.path(), 6.5);
  ASSERT_EQ(played.code, 0) << Slurp(on.path() / "log");
  ASSERT_GT(played.pcm.size(), 6 * kBytesPerSecond) << "the run was too short to judge";
  EXPECT_TRUE(FirstSound(played.pcm, 0, 3 * kBytesPerSecond)) << "the first seconds of the game scene were silent";
  EXPECT_TRUE(FirstSound(played.pcm, 5 * kBytesPerSecond + kBytesPerSecond / 2)) << "silence on the home screen";

  test_support::TempDir off;
  engine::sqlite::SqlitePreferenceStore::OpenInFolder(off.path())->SetInt("Music", 1);
  ProgramRun quiet = RunProgramFor(off.path(), 6.5, 5.0);
  ASSERT_EQ(quiet.code, 0) << Slurp(off.path() / "log");
  ASSERT_NE(Slurp(off.path() / "log").find("Progress:"), std::string::npos) << "the game scene never came up";
  const auto sound = FirstSound(quiet.pcm);
  EXPECT_FALSE(sound) << "sound at byte " << *sound << " with the music switched off";
  // Five seconds of the game scene with nothing to play: the device rested instead of mixing.
  EXPECT_LT(quiet.pcm.size(), kBytesPerSecond) << "the device mixed silence with the music off";
}

}  // namespace
