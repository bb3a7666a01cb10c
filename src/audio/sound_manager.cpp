/*
 * Plays effects and background music, obeying two on/off switches and two volumes from the stored
 * preferences. Awake registers the manager and reads the volumes, and Start begins the music.
 * Update then compares the switches and the device serial with those of the previous frame and
 * stops or restarts sound accordingly. The switches are cached and read again only when the run's
 * shared version count has moved.
 */
#include "audio/sound_manager.hpp"

#include "audio/switches.hpp"

#include "engine/engine.hpp"
#include "engine/run_one.hpp"

namespace audio {

using Run = engine::RunsOne<SoundManager>;

SoundManager* SoundManager::instance() { return Run::InUse(); }
SoundManager* SoundManager::instance(const engine::Services& run) { return Run::Of(run); }
SoundManager* SoundManager::instance(const engine::Component& from) { return Run::Of(from); }

void SoundManager::Awake() {
  Run::Set(*this);
  SetInitData();
}

void SoundManager::OnDestroy() {
  // Nothing may reach a manager whose scene is gone.
  Run::Clear(*this);
}

// switches_ is not mapped: it points at the run's count, not at an object of the scene.
void SoundManager::Remap(const engine::CloneMap& map) {
  for (auto*& s : AllSound) s = map.Map(s);
  BgMusic = map.Map(BgMusic);
  ClickBtn = map.Map(ClickBtn);
}

void SoundManager::SetInitData() {
  auto& store = prefs();
  // Testing for the key first keeps a stored volume of 0 from being replaced by 1.
  if (!store.HasKey(MUSIC_VOLUME)) store.SetFloat(MUSIC_VOLUME, 1.0f);
  if (!store.HasKey(SOUND_VOLUME)) store.SetFloat(SOUND_VOLUME, 1.0f);
  currentSound = store.GetFloat(SOUND_VOLUME, 1.0f);
  currentMusic = store.GetFloat(MUSIC_VOLUME, 1.0f);
}

// The switches are the player's: "off" means silence, whatever the two volumes say. They are
// read from the store again only after a toggle wrote one.
void SoundManager::ReadSwitches() {
  if (!switches_) switches_ = &SwitchesOf(services());
  // switchesSeen_ starts at the largest 64-bit value while the count starts at 0, so the first
  // call does read the store.
  if (switchesSeen_ == switches_->version) return;
  switchesSeen_ = switches_->version;
  musicSwitch_ = names::pref::Get(prefs(), names::pref::Music) == 1;
  soundSwitch_ = names::pref::Get(prefs(), names::pref::Sound) == 1;
}
bool SoundManager::MusicSwitchedOff() {
  ReadSwitches();
  return musicSwitch_;
}
bool SoundManager::SoundSwitchedOff() {
  ReadSwitches();
  return soundSwitch_;
}

std::uint64_t SoundManager::DeviceSerial() const {
  const engine::AudioDevice* dev = services().audio;
  return dev ? dev->serial() : 0;
}

void SoundManager::Start() {
  musicOff_ = MusicSwitchedOff();
  soundOff_ = SoundSwitchedOff();
  device_ = DeviceSerial();
  IsOnMusic();
}

void SoundManager::Update(float) {
  const bool musicOff = MusicSwitchedOff();
  const bool soundOff = SoundSwitchedOff();
  const std::uint64_t device = DeviceSerial();
  // Music is checked in every frame while its switch is off, so playback begun elsewhere is
  // stopped too. Restarting happens only on a change; music that ended by itself is left alone.
  if (musicOff) {
    if (BgMusic && BgMusic->isPlaying()) BgMusic->Stop();
  } else if (musicOff_ || device != device_) {
    // Switched back on, or a device that plays took the place of the one the music started on.
    IsOnMusic();
  }
  // Acting on the change alone is enough for effects, because SoundOn refuses to start one while
  // the switch is off.
  if (soundOff && !soundOff_)
    for (engine::AudioSource* source : AllSound)
      if (source && source->isPlaying()) source->Stop();
  musicOff_ = musicOff;
  soundOff_ = soundOff;
  device_ = device;
}

// The isPlaying test makes repeated calls harmless: music already running does not jump back to
// its start.
void SoundManager::IsOnMusic() {
  if (!BgMusic || BgMusic->isPlaying() || MusicSwitchedOff()) return;
  BgMusic->SetVolume(currentMusic);
  BgMusic->Play();
}

void SoundManager::SoundOn(SoundIngame soundEnum) {
  const int index = static_cast<int>(soundEnum);
  // The range is checked on the signed value, before the cast to size_t. With nine sources, 8
  // plays and 9 is ignored.
  if (index < 0 || index >= static_cast<int>(AllSound.size()) || SoundSwitchedOff()) return;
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

void PlaySound(const engine::Component& from, SoundIngame id) {
  if (SoundManager* sound = SoundManager::instance(from)) sound->SoundOn(id);
}

}  // namespace audio
