#pragma once
// The settings dialog: two volume sliders, the play background (three, stepped with
// wrap-around), the tile set (two), the automatic highlight switch and close. Every choice is
// stored at once; there is no cancel.
#include <functional>
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace settings {

class SettingSoundController : public engine::ComponentT<SettingSoundController> {
 public:
  engine::SpriteRef On, Off;               ///< the switch's pictures (scene)
  engine::SpriteRef TileSet1, TileSet2;    ///< previews of tile sets 0 and 1 (scene)
  std::vector<engine::SpriteRef> BgPlayGames;  ///< previews of the three backgrounds (scene)
  engine::Image* BgPlay = nullptr;         ///< the background preview (scene)
  engine::Image* TileSet = nullptr;        ///< the tile-set preview (scene)
  engine::Image* DefaultHight = nullptr;   ///< the auto-highlight switch (scene)
  int CurrentPlayBg = 0;
  bool IsSet1 = true;
  bool isAutoZoom = false;
  bool isDefaultHight = false;
  engine::Image* SliderMusic = nullptr;    ///< fill of the music slider (scene)
  engine::Image* SliderSound = nullptr;    ///< fill of the effects slider (scene)
  int s = 0, m = 0;
  engine::GameObject* off = nullptr;       ///< shown while the switch is off (scene)
  engine::GameObject* Onn = nullptr;       ///< shown while it is on (scene)
  /// World x of a track's right end (volume 1) and left end (volume 0); the scene sets its own.
  float endValue = 1.741791f;
  float startValue = -0.6800003f;
  engine::GameObject* MusicKnob = nullptr;  ///< the knob named "MusicControl" (scene)
  engine::GameObject* SoundKnob = nullptr;  ///< the effects knob (scene)
  /// The play screen's part, handed over where the scene is put together: its background
  /// changes behind the dialog (to the index chosen), and it resumes when the dialog closes over
  /// it. Each runs only while the play screen is the screen shown.
  std::function<void(int)> showPlayBackground;
  std::function<void()> resumePlay;

  /// Runs each time the dialog is shown.
  void InitUI();
  void OnSwitchBg(bool isLeft);
  void OnTileSetClick();
  void OnDefaultHightClick();
  void OnCloseClick();
  /// A drag of a knob moved to canvas point `pointer`: the knob and its fill follow.
  void OnDrag(engine::GameObject* slide, engine::Vec2 pointer);
  /// The drag ended: the knob's volume takes effect and is stored.
  void OnEndDrag(engine::GameObject* slide);
  float GetVolume(const engine::GameObject* slide) const;
  void SetPosSlider(engine::GameObject* slide, float value);
  void OnMusicKlick();

  void Awake() override;
  void OnEnable() override { InitUI(); }
  void Remap(const engine::CloneMap& map) override;

 private:
  void ShowSwitch();
  /// The play screen is the screen shown.
  bool PlayShown() const;
};

}  // namespace settings
