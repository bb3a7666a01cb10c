#pragma once
// Sound through SDL2_mixer: each Play takes a free mixer channel; clips are decoded once per path.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.hpp"

struct Mix_Chunk;

namespace engine::sdl {

class MixerAudioDevice final : public AudioDevice {
 public:
  /// Opens SDL's audio device and the mixer. Null (after one log line) when there is no device.
  static std::unique_ptr<MixerAudioDevice> Open(std::filesystem::path assetsRoot, int channels = 16);
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  /// Plays `clip` (relative to the assets folder) at `volume` 0..1; 0 when it cannot play.
  int Play(const std::string& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void SetVolume(int voice, float volume) override;
  /// Stops every voice.
  void StopAll();

  /// Clips decoded so far (each path once).
  std::size_t cachedClips() const { return chunks_.size(); }
  int channels() const { return static_cast<int>(voiceOn_.size()); }
  /// The volume 0..1 the mixer applies to `voice` (nullopt: the voice is not on a channel).
  std::optional<float> VolumeOf(int voice) const;

 private:
  MixerAudioDevice(std::filesystem::path root, int channels);
  Mix_Chunk* Chunk(const std::string& clip);
  int FreeChannel();
  int ChannelOf(int voice) const;

  std::filesystem::path root_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> missing_;
  std::vector<int> voiceOn_;  // per channel: the voice last started there
  int nextVoice_ = 1;
};

}  // namespace engine::sdl
