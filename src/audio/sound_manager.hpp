#pragma once
// The one player of the game's effects and music, at the two stored volumes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "names/pref_keys.hpp"

namespace audio {

struct Switches;

class SoundManager : public engine::ComponentT<SoundManager> {
 public:
  /// Effect identifiers; each is also the index of its source in AllSound.
  enum class SoundIngame : int {
    FlipCard = 0,
    MatchCard = 1,
    MatchJoker = 2,
    AddStar = 3,
    OpenPopup = 4,
    NoMatch = 5,
    Win = 6,
    Lose = 7,
    Click = 8,
  };

  /// One source per effect, in SoundIngame order (scene).
  std::vector<engine::AudioSource*> AllSound;
  float currentSound = 1.0f;  ///< effects volume
  float currentMusic = 1.0f;  ///< music volume
  std::string MUSIC_VOLUME{names::pref::MusicVolume.name};
  std::string SOUND_VOLUME{names::pref::SoundVolume.name};
  engine::AudioSource* BgMusic = nullptr;   ///< background music (scene)
  engine::AudioSource* ClickBtn = nullptr;  ///< scene; clicks go through AllSound
  /// The run's manager, set at creation: the one of the engine in use (nullptr when none).
  static SoundManager* instance();
  /// The manager of the run these services belong to.
  static SoundManager* instance(const engine::Services& run);
  /// The manager of the run `from` is part of (its scene's engine, else the engine in use).
  static SoundManager* instance(const engine::Component& from);

  /// Plays one effect at the effects volume; a repeat restarts it. Unknown ids play nothing, and
  /// nothing plays while the effects switch ("Sound") is off.
  void SoundOn(SoundIngame soundEnum);
  /// Stores and applies a new music volume; the music keeps playing.
  void SetMusic(float value);
  /// Stores a new effects volume for the effects played from now on.
  void SetSound(float value);
  /// Starts the background music unless it already plays or the music switch ("Music") is off.
  void IsOnMusic();
  /// Reads the stored volumes, storing 1.0 for any that is absent.
  void SetInitData();

  void Awake() override;
  void Start() override;
  /// Follows the two switches (music stopped and restarted, effects cut) and a new sound device.
  void Update(float dt) override;
  void OnDestroy() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  void ReadSwitches();
  bool MusicSwitchedOff();
  bool SoundSwitchedOff();
  std::uint64_t switchesSeen_ = ~std::uint64_t{0};  // the switches' version last read
  Switches* switches_ = nullptr;  // the run's, found at first use
  bool musicSwitch_ = false;    // "Music" is 1
  bool soundSwitch_ = false;    // "Sound" is 1
  std::uint64_t DeviceSerial() const;
  bool musicOff_ = false;       // the music switch as of the last frame
  bool soundOff_ = false;       // the effects switch as of the last frame
  std::uint64_t device_ = 0;    // the sound device the music was last started for
};

using SoundIngame = SoundManager::SoundIngame;

/// Plays an effect through the manager of `from`'s run when there is one (headless parts of
/// tests may run without a sound manager).
void PlaySound(const engine::Component& from, SoundIngame id);

}  // namespace audio
