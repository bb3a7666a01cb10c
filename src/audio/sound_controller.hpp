#pragma once
// The music and effects on/off buttons: each stores its flag and shows its indicators.
#include <cstdint>

#include "engine/object.hpp"

namespace audio {

struct Switches;

class SoundController : public engine::ComponentT<SoundController> {
 public:
  engine::GameObject* soundOnn = nullptr;  ///< shown while effects are on
  engine::GameObject* musicOnn = nullptr;  ///< shown while music is on
  engine::GameObject* soundOff = nullptr;  ///< shown while effects are off
  engine::GameObject* musicOff = nullptr;  ///< shown while music is off
  engine::GameObject* sound = nullptr;     ///< further object shown only while effects are on
  engine::GameObject* music = nullptr;     ///< further object shown only while music is on
  int s = 0;  ///< "Sound" as last read: 0 on, 1 off
  int m = 0;  ///< "Music" as last read: 0 on, 1 off

  /// Flips music on or off.
  void MusicControll();
  /// Flips effects on or off.
  void SoundControll();

  void Start() override;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;

 private:
  void ShowSound();  // the effects indicators for s
  void ShowMusic();  // the music indicators for m
  std::uint64_t seen_ = ~std::uint64_t{0};  // the switches' version s and m were read at
  Switches& switches();
  Switches* switches_ = nullptr;  // the run's, found at first use
};

}  // namespace audio
