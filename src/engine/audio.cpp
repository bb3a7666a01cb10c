/*
 * Plays clips through the engine's current audio device, and supplies a stand-alone device that
 * records clip names and times voices by a clock. An AudioSource keeps its voice number with the
 * serial of the device that issued it; later calls use that number only while the current device
 * has the same serial, since another device may use the same number for a different voice.
 */
#include "engine/audio.hpp"

#include <atomic>

#include "engine/engine.hpp"

namespace engine {
namespace {
// Serials tell devices apart across the whole process (a device may move between runs), so the
// count is the process's; atomic, as engines on other threads make devices too.
std::atomic<std::uint64_t> g_nextDevice{1};
}  // namespace

AudioDevice::AudioDevice() : serial_(g_nextDevice.fetch_add(1)) {}

double NullAudioDevice::Now() const { return clock_ ? clock_->Now() : 0.0; }

int NullAudioDevice::Play(const std::string& clip, float, bool loop) {
  played.push_back(clip);
  const int id = next_++;
  voices_[id] = {Now() + clipSeconds, loop};
  return id;
}

void NullAudioDevice::Stop(int voice) { voices_.erase(voice); }

bool NullAudioDevice::IsPlaying(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  // With clipSeconds at 0.5, an unlooped voice begun at 2.0 has ended once Now() reaches 2.5.
  if (it->second.loop || Now() < it->second.end) return true;
  voices_.erase(it);
  return false;
}

AudioDevice* AudioSource::Device() const {
  Engine* e = loadedEngine();
  return e ? e->services.audio : nullptr;
}

AudioDevice* AudioSource::VoiceDevice() const {
  AudioDevice* dev = Device();
  return dev && voice_ && dev->serial() == voiceDevice_ ? dev : nullptr;
}

void AudioSource::Play() {
  AudioDevice* dev = Device();
  if (!dev || clip.empty()) return;
  // Comes after the early return, so an empty clip leaves the current voice playing.
  if (AudioDevice* old = VoiceDevice()) old->Stop(voice_);
  voice_ = stream ? dev->PlayStream(clip, volume, loop) : dev->Play(clip, volume, loop);
  voiceDevice_ = dev->serial();
}

void AudioSource::Stop() {
  if (AudioDevice* dev = VoiceDevice()) dev->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioDevice* dev = VoiceDevice();
  return dev && dev->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (AudioDevice* dev = VoiceDevice()) dev->SetVolume(voice_, v);
}

}  // namespace engine
