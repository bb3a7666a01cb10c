#include "audio/sound_controller.hpp"

#include "audio/switches.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "names/pref_keys.hpp"

namespace audio {
namespace {
constexpr std::string_view kMusic = names::pref::Music.name;
constexpr std::string_view kSound = names::pref::Sound.name;

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

Switches& SwitchesOf(const engine::Services& services) { return services.registry.Get<Switches>(); }

Switches& SoundController::switches() {
  if (!switches_) switches_ = &SwitchesOf(services());
  return *switches_;
}

void SoundController::Remap(const engine::CloneMap& map) {
  for (auto** p : {&soundOnn, &musicOnn, &soundOff, &musicOff, &sound, &music}) *p = map.Map(*p);
}

void SoundController::Start() {
  auto& store = prefs();
  // Only the music flag is tested: a store without it gets both flags fresh.
  if (!store.HasKey(kMusic)) {
    store.SetInt(kMusic, 0);
    store.SetInt(kSound, 0);
    ++switches().version;
  }
  seen_ = switches().version;
  s = store.GetInt(kSound, 0);
  m = store.GetInt(kMusic, 0);
  ShowSound();
  ShowMusic();
}

void SoundController::ShowSound() {
  Show(soundOff, s == 1);
  Show(soundOnn, s != 1);
  Show(sound, s != 1);
}

void SoundController::ShowMusic() {
  Show(musicOff, m == 1);
  Show(musicOnn, m != 1);
  Show(music, m != 1);
}

void SoundController::Update(float) {
  // The stored switches, as of the run's last write.
  if (seen_ == switches().version) return;
  seen_ = switches().version;
  auto& store = prefs();
  const int lastS = s, lastM = m;
  s = store.GetInt(kSound, 0);
  m = store.GetInt(kMusic, 0);
  // The home screen and the pause dialog each have a pair: one switched on the other (or while
  // this one was hidden) must not leave this one showing the old state.
  if (s != lastS) ShowSound();
  if (m != lastM) ShowMusic();
}

void SoundController::MusicControll() {
  engine::Log("MusicKlick");
  if (m != 0) {
    Show(musicOff, false);
    Show(musicOnn, true);
    Show(music, true);
    prefs().SetInt(kMusic, 0);
    ++switches().version;
  } else {
    Show(musicOff, true);
    Show(musicOnn, false);
    Show(music, false);
    prefs().SetInt(kMusic, 1);
    ++switches().version;
  }
}

void SoundController::SoundControll() {
  engine::Log("SoundKlick");
  if (s == 1) {
    Show(soundOff, false);
    Show(soundOnn, true);
    Show(sound, true);
    prefs().SetInt(kSound, 0);
    ++switches().version;
  } else if (s == 0) {
    Show(soundOff, true);
    Show(soundOnn, false);
    Show(sound, false);
    prefs().SetInt(kSound, 1);
    ++switches().version;
  }
}

}  // namespace audio
