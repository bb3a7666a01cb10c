#include "engine/audio.hpp"

#include "engine/engine.hpp"

namespace engine {
namespace {
AudioDevice* Device(const Component& c) {
  Engine* e = c.loadedEngine();
  return e ? e->services.audio : nullptr;
}
}  // namespace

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
  if (it->second.loop || Now() < it->second.end) return true;
  voices_.erase(it);
  return false;
}

void AudioSource::Play() {
  AudioDevice* dev = Device(*this);
  if (!dev || clip.empty()) return;
  if (voice_) dev->Stop(voice_);
  voice_ = dev->Play(clip, volume, loop);
}

void AudioSource::Stop() {
  AudioDevice* dev = Device(*this);
  if (dev && voice_) dev->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioDevice* dev = Device(*this);
  return dev && voice_ && dev->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  AudioDevice* dev = Device(*this);
  if (dev && voice_) dev->SetVolume(voice_, v);
}

}  // namespace engine
