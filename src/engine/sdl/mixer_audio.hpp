#pragma once
// Sound through SDL2_mixer: each Play takes a free mixer channel; effects are decoded once per
// path into the device's format, the music is streamed from its file. While nothing sounds the
// mixing thread is held still, so a quiet game costs no wake-ups.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::sdl {

class MixerAudioDevice final : public AudioDevice {
 public:
  /// Frames the device mixes at a time: about 35 ms, short enough that a tap is heard at once,
  /// long enough that playing music wakes the mixing thread less than 30 times a second.
  static constexpr int kBufferFrames = 1536;

  /// Opens SDL's audio device and the mixer. Null (after one log line) when there is no device.
  static std::unique_ptr<MixerAudioDevice> Open(std::filesystem::path assetsRoot, int channels = 16);
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  /// Plays `clip` (relative to the assets folder) at `volume` 0..1; 0 when it cannot play.
  int Play(const std::string& clip, float volume, bool loop) override;
  /// Streams `clip` from its file as the one music voice (a new one replaces the old).
  int PlayStream(const std::string& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void SetVolume(int voice, float volume) override;
  /// Once a frame: holds the mixing thread when nothing sounds.
  void FollowClock(const Timeline* clock) override;
  /// Stops every voice.
  void StopAll();
  /// Holds the mixing thread if no effect and no music sounds; the next Play lets it go on.
  void Settle();

  /// Effects decoded so far (each path once; the music is streamed, never decoded whole).
  std::size_t cachedClips() const { return chunks_.size(); }
  int channels() const { return static_cast<int>(voiceOn_.size()); }
  /// The volume 0..1 the mixer applies to `voice` (nullopt: the voice is not on a channel).
  std::optional<float> VolumeOf(int voice) const;
  /// True while the mixing thread is held (nothing sounds).
  bool resting() const { return held_; }
  /// The rate and format the mixer runs at.
  int rate() const { return rate_; }

 private:
  MixerAudioDevice(std::filesystem::path root, int channels);
  Mix_Chunk* Chunk(const std::string& clip);
  int FreeChannel();
  int ChannelOf(int voice) const;
  void Wake();

  std::filesystem::path root_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> missing_;
  std::vector<int> voiceOn_;  // per channel: the voice last started there
  int nextVoice_ = 1;
  Mix_Music* music_ = nullptr;  // the stream the music voice plays
  std::string musicClip_;
  int musicVoice_ = 0;
  bool musicLoops_ = false;
  std::uint32_t device_ = 0;    // the mixer's device, 0 when it cannot be told
  bool held_ = false;
  int rate_ = 0;
};

}  // namespace engine::sdl
