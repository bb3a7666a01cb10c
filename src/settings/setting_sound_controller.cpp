/*
 * Keeps the settings dialog's controls and the stored preferences in step. Each time the dialog is
 * enabled, InitUI reloads the fields and pictures from the store, and the click handlers then
 * change field, picture and store together. The sliders work in two stages: Awake hooks the knobs
 * to OnDrag, which moves only the knob and its fill, and to OnEndDrag, which turns the final
 * position into a volume. A knob's world x is the only record of its volume during a drag.
 */
#include "settings/setting_sound_controller.hpp"

#include <algorithm>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "names/navigation_names.hpp"
#include "names/pref_keys.hpp"

namespace settings {

using audio::PlaySound;
using audio::SoundIngame;
using audio::SoundManager;

namespace pref = names::pref;

namespace {
// The object's name alone picks the music path; a knob with another name is handled as the effects
// one.
bool IsMusicKnob(const engine::GameObject* slide) { return slide && slide->name == "MusicControl"; }
void SetShown(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

bool SettingSoundController::PlayShown() const {
  const engine::Scene* scene = gameObject()->scene();
  return scene && scene->navigation().Showing(names::nav::Play);
}

void SettingSoundController::Awake() {
  for (engine::GameObject* knob : {MusicKnob, SoundKnob}) {
    if (!knob) continue;
    auto* handle = knob->GetComponent<engine::DragHandle>();
    // A handle already on the knob is reused, so a second one is not stacked on it.
    if (!handle) handle = knob->AddComponent<engine::DragHandle>();
    handle->onDrag = [this, knob](engine::Vec2 p) { OnDrag(knob, p); };
    handle->onEndDrag = [this, knob](engine::Vec2) { OnEndDrag(knob); };
  }
}

void SettingSoundController::Remap(const engine::CloneMap& map) {
  // Going through the fields' addresses rewrites them in place. A new scene pointer in this class
  // has to join one of these lists, or a clone would keep pointing at the original's object.
  for (auto** img : {&BgPlay, &TileSet, &DefaultHight, &SliderMusic, &SliderSound}) *img = map.Map(*img);
  for (auto** o : {&off, &Onn, &MusicKnob, &SoundKnob}) *o = map.Map(*o);
}

void SettingSoundController::InitUI() {
  auto& store = prefs();
  CurrentPlayBg = pref::Get(store, pref::BgPlayGames);
  // A damaged index leaves the preview as it was.
  if (BgPlay && pref::IsBackground(CurrentPlayBg) && CurrentPlayBg < static_cast<int>(BgPlayGames.size()))
    BgPlay->sprite = BgPlayGames[static_cast<std::size_t>(CurrentPlayBg)];
  if (pref::SecondTileSet(store)) {
    if (TileSet) TileSet->sprite = TileSet2;
    IsSet1 = false;
  } else {
    if (TileSet) TileSet->sprite = TileSet1;
    IsSet1 = true;
  }
  // The first run stores the switch as on, before HighlightAtStart reads the store below.
  if (!pref::Has(store, pref::DefaultHight)) pref::Set(store, pref::DefaultHight, 1);

  // The controls show what is stored, not what they showed when the dialog last closed.
  isDefaultHight = pref::HighlightAtStart(store);
  ShowSwitch();
  // The sound manager's current volumes win over the stored ones, which serve only when there is
  // no manager.
  if (SoundManager* sound = SoundManager::instance(*this)) {
    SetPosSlider(MusicKnob, sound->currentMusic);
    SetPosSlider(SoundKnob, sound->currentSound);
  } else {
    SetPosSlider(MusicKnob, pref::Get(store, pref::MusicVolume));
    SetPosSlider(SoundKnob, pref::Get(store, pref::SoundVolume));
  }
}

void SettingSoundController::ShowSwitch() {
  SetShown(Onn, isDefaultHight);
  SetShown(off, !isDefaultHight);
  if (DefaultHight) DefaultHight->sprite = isDefaultHight ? On : Off;
}

void SettingSoundController::OnSwitchBg(bool isLeft) {
  PlaySound(*this, SoundIngame::Click);
  if (isLeft) {
    --CurrentPlayBg;
    // With three backgrounds, a step left from 0 gives -1 and wraps to 2; a step right from 2
    // gives 3 and wraps to 0.
    if (CurrentPlayBg < 0) CurrentPlayBg = pref::kBackgrounds - 1;
  } else {
    ++CurrentPlayBg;
    if (CurrentPlayBg > pref::kBackgrounds - 1) CurrentPlayBg = 0;
  }
  // A damaged stored index steps from where the guard of the play screen puts it.
  if (!pref::IsBackground(CurrentPlayBg)) CurrentPlayBg = 0;
  pref::Set(prefs(), pref::BgPlayGames, CurrentPlayBg);
  const auto index = static_cast<std::size_t>(CurrentPlayBg);
  if (showPlayBackground && PlayShown()) showPlayBackground(CurrentPlayBg);
  if (BgPlay && index < BgPlayGames.size()) BgPlay->sprite = BgPlayGames[index];
}

void SettingSoundController::OnTileSetClick() {
  PlaySound(*this, SoundIngame::Click);
  // IsSet1 still describes the set shown before the click, so true means changing to the second
  // set, stored as 1.
  if (IsSet1) {
    if (TileSet) TileSet->sprite = TileSet2;
    pref::Set(prefs(), pref::TileSet, 1);
  } else {
    if (TileSet) TileSet->sprite = TileSet1;
    pref::Set(prefs(), pref::TileSet, 0);
  }
  IsSet1 = !IsSet1;
}

void SettingSoundController::OnDefaultHightClick() {
  PlaySound(*this, SoundIngame::Click);
  // Stores the opposite of the current state, so this has to come before the flip; after it, the
  // old value would be written back.
  pref::Set(prefs(), pref::DefaultHight, isDefaultHight ? 0 : 1);
  isDefaultHight = !isDefaultHight;
  ShowSwitch();
}

void SettingSoundController::OnCloseClick() {
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  if (resumePlay && PlayShown()) resumePlay();
}

float SettingSoundController::GetVolume(const engine::GameObject* slide) const {
  if (!slide) return 0;
  // The inverse of SetPosSlider, and not clamped here. With the default track ends, x = 0.5309
  // lies 1.2109 along a span of 2.4218, which gives 0.5. The two ends must differ, or this divides
  // by zero.
  return (slide->WorldPosition().x - startValue) / (endValue - startValue);
}

void SettingSoundController::SetPosSlider(engine::GameObject* slide, float value) {
  if (!slide) return;
  // A value outside 0 to 1 puts the knob at the nearer end of its track.
  const float v = std::clamp(value, 0.0f, 1.0f);
  slide->SetWorldPosition({(endValue - startValue) * v + startValue, slide->WorldPosition().y});
  engine::Image* fill = IsMusicKnob(slide) ? SliderMusic : SliderSound;
  if (fill) fill->SetFill(v);
}

void SettingSoundController::OnDrag(engine::GameObject* slide, engine::Vec2 pointer) {
  if (!slide) return;
  // Only x follows the pointer, and it stops at the track's ends. std::clamp requires startValue
  // to be no greater than endValue.
  const float x = std::clamp(pointer.x, startValue, endValue);
  slide->SetWorldPosition({x, slide->WorldPosition().y});
  engine::Image* fill = IsMusicKnob(slide) ? SliderMusic : SliderSound;
  if (fill) fill->SetFill(GetVolume(slide));
}

void SettingSoundController::OnEndDrag(engine::GameObject* slide) {
  const float v = std::clamp(GetVolume(slide), 0.0f, 1.0f);
  SoundManager* sound = SoundManager::instance(*this);
  if (IsMusicKnob(slide)) {
    // With a manager, the music volume goes through SetMusic alone; the preference is written here
    // only when there is none. The effects volume below is written here in both cases.
    if (sound) sound->SetMusic(v);
    else pref::Set(prefs(), pref::MusicVolume, v);
  } else {
    pref::Set(prefs(), pref::SoundVolume, v);
    if (sound) sound->currentSound = v;
  }
}

void SettingSoundController::OnMusicKlick() { engine::Log("Music"); }

}  // namespace settings
