#pragma once
// Audio: the device interface the front end implements, and the audio-source component.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "engine/object.hpp"

namespace engine {

class Timeline;

/// What plays sound. The desktop front end mixes through SDL2_mixer; headless runs use
/// NullAudioDevice, which keeps time so "is playing" stays meaningful.
class AudioDevice {
 public:
  AudioDevice();
  virtual ~AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  /// Unique for the process: voice ids mean something only on the device that handed them out,
  /// so a source that outlives a change of device must not reach another owner's voice.
  std::uint64_t serial() const { return serial_; }
  /// Starts `clip` (a resource path) on a new voice; returns a voice id (0: could not play).
  virtual int Play(const std::string& clip, float volume, bool loop) = 0;
  /// Like Play, for a long clip read from its file as it plays (the music) rather than held
  /// in memory whole; a device that holds nothing plays it as any other clip.
  virtual int PlayStream(const std::string& clip, float volume, bool loop) { return Play(clip, volume, loop); }
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  /// The engine hands over its game clock every frame: the silent device keeps its voices' time
  /// on it, a mixing device lets its thread rest when nothing sounds.
  virtual void FollowClock(const Timeline* /*clock*/) {}

 private:
  std::uint64_t serial_;
};

/// Plays nothing; a voice lasts `clipSeconds` (loops last until stopped).
class NullAudioDevice final : public AudioDevice {
 public:
  double clipSeconds = 0.5;
  int Play(const std::string& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void SetVolume(int, float) override {}
  void FollowClock(const Timeline* clock) override { clock_ = clock; }
  /// Every clip started, in order (for tests).
  std::vector<std::string> played;

 private:
  struct Voice {
    double end;
    bool loop;
  };
  double Now() const;
  std::map<int, Voice> voices_;
  int next_ = 1;
  const Timeline* clock_ = nullptr;
};

class AudioSource : public ComponentT<AudioSource> {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  /// Streamed from its file as it plays (music), not decoded whole.
  bool stream = false;
  /// Plays the clip from its start (a clip already playing on this source restarts).
  void Play();
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  /// The voice this source plays on the run's device (0: none there).
  int voice() const { return VoiceDevice() ? voice_ : 0; }
  void Awake() override {
    if (playOnAwake) Play();
  }
  void OnDestroy() override { Stop(); }
  AudioSource() = default;
  AudioSource(const AudioSource& o) : ComponentT<AudioSource>(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake), stream(o.stream) {}

 private:
  /// The run's device, and it only when the current voice was started there.
  AudioDevice* Device() const;
  AudioDevice* VoiceDevice() const;
  int voice_ = 0;
  std::uint64_t voiceDevice_ = 0;  // serial of the device that gave out voice_
};

}  // namespace engine
