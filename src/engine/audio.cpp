#include "engine/audio.hpp"

#include "engine/engine.hpp"

namespace engine {
namespace {
double GameNow() { return Engine::HasCurrent() ? Engine::Current().Now() : 0.0; }
AudioDevice* Device() { return Engine::HasCurrent() ? Engine::Current().services.audio : nullptr; }
}  // namespace

int NullAudioDevice::Play(const std::string& clip, float, bool loop) {
  played.push_back(clip);
  const int id = next_++;
  voices_[id] = {GameNow() + clipSeconds, loop};
  return id;
}

void NullAudioDevice::Stop(int voice) { voices_.erase(voice); }

bool NullAudioDevice::IsPlaying(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  if (it->second.loop || GameNow() < it->second.end) return true;
  voices_.erase(it);
  return false;
}

void AudioSource::Play() {
  AudioDevice* dev = Device();
  if (!dev || clip.empty()) return;
  if (voice_) dev->Stop(voice_);
  voice_ = dev->Play(clip, volume, loop);
}

void AudioSource::Stop() {
  AudioDevice* dev = Device();
  if (dev && voice_) dev->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioDevice* dev = Device();
  return dev && voice_ && dev->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  AudioDevice* dev = Device();
  if (dev && voice_) dev->SetVolume(voice_, v);
}

}  // namespace engine
