#include "audio/sound_manager.hpp"

#include "engine/engine.hpp"

namespace game::audio {

SoundManager* SoundManager::instance = nullptr;

void SoundManager::Awake() {
  instance = this;
  SetInitData();
}

void SoundManager::OnDestroy() {
  // Nothing may reach a manager whose scene is gone.
  if (instance == this) instance = nullptr;
}

void SoundManager::Remap(const engine::CloneMap& map) {
  for (auto*& s : AllSound) s = map.Map(s);
  BgMusic = map.Map(BgMusic);
  ClickBtn = map.Map(ClickBtn);
}

void SoundManager::SetInitData() {
  auto& store = prefs();
  if (!store.HasKey(MUSIC_VOLUME)) store.SetFloat(MUSIC_VOLUME, 1.0f);
  if (!store.HasKey(SOUND_VOLUME)) store.SetFloat(SOUND_VOLUME, 1.0f);
  currentSound = store.GetFloat(SOUND_VOLUME, 1.0f);
  currentMusic = store.GetFloat(MUSIC_VOLUME, 1.0f);
}

void SoundManager::IsOnMusic() {
  if (!BgMusic || BgMusic->isPlaying()) return;
  BgMusic->SetVolume(currentMusic);
  BgMusic->Play();
}

void SoundManager::SoundOn(SoundIngame soundEnum) {
  const int index = static_cast<int>(soundEnum);
  if (index < 0 || index >= static_cast<int>(AllSound.size())) return;
  engine::AudioSource* source = AllSound[static_cast<std::size_t>(index)];
  if (!source) return;
  if (source->isPlaying()) source->Stop();
  source->SetVolume(currentSound);
  source->Play();
}

void SoundManager::SetMusic(float value) {
  prefs().SetFloat(MUSIC_VOLUME, value);
  currentMusic = value;
  if (BgMusic) BgMusic->SetVolume(value);
}

void SoundManager::SetSound(float value) {
  prefs().SetFloat(SOUND_VOLUME, value);
  currentSound = value;
}

void PlaySound(SoundIngame id) {
  if (SoundManager::instance) SoundManager::instance->SoundOn(id);
}

}  // namespace game::audio
