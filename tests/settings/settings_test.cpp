// The settings dialog through the real game scene: backgrounds with wrap-around, the volume
// sliders dragged by the pointer, the tile set and highlight switches, and what it shows on
// opening.
#include <gtest/gtest.h>

#include "screens_support.hpp"

namespace screens_test {
namespace {

// Drags a knob from its centre to canvas x `to`, through the pointer routing.
void DragKnob(Game& g, std::string_view knob, float to) {
  // The rectangle's x and y are its centre. It is read anew on each call, so a second drag starts
  // where the first one left the knob.
  const engine::Rect r = g.Find(knob)->WorldRect();
  g.eng.PushPointerDown({r.x, r.y});
  // The pointer travels in two steps and 30 units above the knob's centre, so the drag has to
  // follow x alone.
  g.eng.PushPointerMove({(r.x + to) / 2, r.y + 30});
  g.eng.PushPointerMove({to, r.y + 30});  // the knob keeps its height
  g.eng.PushPointerUp({to, r.y + 30});
  // One frame comes after all four pushes, so a caller can check the result as soon as this
  // returns.
  g.eng.Frame(kFrame);
}

SettingSoundController* OpenFromHome(Game& g) {
  // Home takes taps only once the start-up overlay is over, a little more than four seconds after
  // the start.
  g.Run(4.05);
  g.Tap("SettingButtonHome");
  return g.Get<SettingSoundController>("Setting");
}

TEST(Settings, BackgroundsWrapAroundAndFromHomeOnlyThePreviewChanges) {
  Game g(TipSeen);
  auto* s = OpenFromHome(g);
  ASSERT_TRUE(g.Active("Setting"));
  // Taken before any press, to show at the end that the table behind kept its picture.
  const engine::SpriteRef tableBg = g.play->BgPlay->sprite;
  struct Step {
    const char* button;
    int index;
  };
  // The index starts at 0 and there are three backgrounds: left wraps to 2, right wraps back to 0,
  // then 1, 2 and round to 0 again. Both ends are crossed, the upper one twice.
  for (const Step st : {Step{"BgLeft", 2}, Step{"BgRight", 0}, Step{"BgRight", 1}, Step{"BgRight", 2}, Step{"BgRight", 0}}) {
    g.Tap(st.button);
    // The fallback of -1 is no valid index, so a press that stores nothing fails here.
    EXPECT_EQ(g.store.GetInt("BgPlayGames", -1), st.index) << st.button;
    EXPECT_EQ(s->BgPlay->sprite, s->BgPlayGames[static_cast<std::size_t>(st.index)]);
  }
  EXPECT_EQ(g.play->BgPlay->sprite, tableBg);
  g.Tap("SettingsClose");
  EXPECT_FALSE(g.Active("Setting"));
}

TEST(Settings, FromALevelTheBackgroundChangesBehindAndCloseResumes) {
  Game g(TipSeen, 4);
  g.Tap("SettingButton");
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  g.Tap("BgRight");
  // One step right from index 0, and this time the table itself changes, because the dialog was
  // opened from a level.
  EXPECT_EQ(g.play->BgPlay->sprite, g.play->BgPlayGame[1]);
  const int time = g.play->CurrentTime();
  g.Run(2.0);
  EXPECT_LE(g.play->CurrentTime(), time + 1);  // paused: at most the tick under way
  g.Tap("SettingsClose");
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
  const int resumed = g.play->CurrentTime();
  g.Run(3.0);
  // Three seconds of running add exactly three to the clock, so the pause neither lost a tick nor
  // left a second one running.
  EXPECT_EQ(g.play->CurrentTime(), resumed + 3);
}

TEST(Settings, SlidersStopAtTheirEndsAndOnlyTheDraggedVolumeIsStored) {
  Game g(TipSeen);
  auto* s = OpenFromHome(g);
  auto* sound = audio::SoundManager::instance(g.eng.services);
  const int soundWrites = g.store.Writes("SOUND_VOLUME");
  struct Case {
    float to;
    float volume;
  };
  const float half = (s->startValue + s->endValue) / 2;
  for (const Case c : {Case{s->endValue + 300, 1.0f}, Case{s->startValue - 300, 0.0f}, Case{s->startValue, 0.0f},
                       Case{half, 0.5f}}) {
    DragKnob(g, "MusicControl", c.to);
    EXPECT_NEAR(g.store.GetFloat("MUSIC_VOLUME", -1), c.volume, 1e-5f) << c.to;
    EXPECT_NEAR(sound->currentMusic, c.volume, 1e-5f);
    EXPECT_NEAR(s->SliderMusic->fillAmount, c.volume, 1e-5f);
    EXPECT_NEAR(g.Find("MusicControl")->WorldPosition().x, std::clamp(c.to, s->startValue, s->endValue), 1e-3f);
  }
  EXPECT_EQ(g.store.GetFloat("MUSIC_VOLUME", -1), 0.5f);
  EXPECT_EQ(g.store.Writes("SOUND_VOLUME"), soundWrites);
  EXPECT_FLOAT_EQ(sound->currentSound, 1.0f);

  // The effects slider: its key and the effects volume, the music stays where it was.
  const int musicWrites = g.store.Writes("MUSIC_VOLUME");
  DragKnob(g, "SoundControl", s->startValue + (s->endValue - s->startValue) * 0.25f);
  EXPECT_NEAR(g.store.GetFloat("SOUND_VOLUME"), 0.25f, 1e-5f);
  EXPECT_NEAR(sound->currentSound, 0.25f, 1e-5f);
  EXPECT_EQ(g.store.Writes("MUSIC_VOLUME"), musicWrites);
  EXPECT_NEAR(sound->currentMusic, 0.5f, 1e-5f);
}

// In an 800 x 600 window the dialog grows to stay legible: the knobs still span their tracks as
// drawn, shown volumes and dragged ones alike.
TEST(Settings, InASmallWindowTheGrownSlidersSpanTheirTracks) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetFloat("MUSIC_VOLUME", 0.25f);
  });
  g.eng.scene()->visibleSize = {1706.7f, 1280};
  g.eng.scene()->pointsPerUnit = 600.0f / 1280;
  OpenFromHome(g);
  ASSERT_GT(g.Find("Setting")->Find("Panel")->localScale.x, 1.01f) << "the dialog did not grow";
  const engine::Rect track = g.Find("MusicTrack")->WorldRect();
  const float left = track.x - track.w / 2, right = track.x + track.w / 2;
  EXPECT_NEAR(g.Find("MusicControl")->WorldPosition().x, left + track.w * 0.25f, 0.01f);
  for (const auto& [to, volume] : {std::pair{right, 1.0f}, {left, 0.0f}, {track.x, 0.5f}}) {
    DragKnob(g, "MusicControl", to);
    EXPECT_NEAR(g.store.GetFloat("MUSIC_VOLUME", -1), volume, 1e-4f) << to;
  }
}

TEST(Settings, OpeningShowsTheStoredVolumesAndSwitchAndStoresTheHighlightDefault) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetFloat("MUSIC_VOLUME", 0.25f);
    s.SetFloat("SOUND_VOLUME", 0.75f);
  });
  EXPECT_FALSE(g.store.HasKey("DefaultHight"));
  auto* s = OpenFromHome(g);
  EXPECT_EQ(g.store.GetInt("DefaultHight", -1), 1);
  EXPECT_TRUE(s->isDefaultHight);
  EXPECT_EQ(s->DefaultHight->sprite, s->On);
  EXPECT_NEAR(s->SliderMusic->fillAmount, 0.25f, 1e-5f);
  EXPECT_NEAR(s->SliderSound->fillAmount, 0.75f, 1e-5f);
  EXPECT_NEAR(s->GetVolume(g.Find("MusicControl")), 0.25f, 1e-5f);
  EXPECT_NEAR(s->GetVolume(g.Find("SoundControl")), 0.75f, 1e-5f);

  g.Tap("HighlightSwitch");
  EXPECT_EQ(g.store.GetInt("DefaultHight"), 0);
  EXPECT_EQ(s->DefaultHight->sprite, s->Off);
  g.Tap("SettingsClose");
  // Changed behind the dialog's back: the next opening shows the store, not the last picture.
  g.store.SetInt("DefaultHight", 1);
  g.store.SetFloat("MUSIC_VOLUME", 0.5f);
  audio::SoundManager::instance(g.eng.services)->SetInitData();
  g.Tap("SettingButtonHome");
  EXPECT_EQ(s->DefaultHight->sprite, s->On);
  EXPECT_NEAR(s->SliderMusic->fillAmount, 0.5f, 1e-5f);
}

TEST(Settings, TheTileSetButtonSwitchesSetsAndItsPreview) {
  Game g(TipSeen);
  auto* s = OpenFromHome(g);
  EXPECT_EQ(s->TileSet->sprite, s->TileSet1);
  g.Tap("TileSetButton");
  EXPECT_EQ(g.store.GetInt("TileSet"), 1);
  EXPECT_EQ(s->TileSet->sprite, s->TileSet2);
  // The two previews must be different pictures, or the sprite checks around this would prove
  // nothing.
  EXPECT_NE(s->TileSet1, s->TileSet2);
  g.Tap("TileSetButton");
  EXPECT_EQ(g.store.GetInt("TileSet"), 0);
  EXPECT_EQ(s->TileSet->sprite, s->TileSet1);
}

TEST(Settings, ADamagedBackgroundIndexIsSurvivedByTheDialog) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetInt("BgPlayGames", 7);
  });
  auto* s = OpenFromHome(g);
  // Index 7 lies outside the three pictures, so the preview stays on the first while the damaged
  // number is kept as the current index.
  EXPECT_EQ(s->BgPlay->sprite, s->BgPlayGames[0]);  // the preview keeps its picture
  EXPECT_EQ(s->CurrentPlayBg, 7);
  g.Tap("BgLeft");
  // Only the range is fixed here: after one press the stored index must be 0, 1 or 2, whichever it
  // is.
  EXPECT_GE(g.store.GetInt("BgPlayGames"), 0);
  EXPECT_LE(g.store.GetInt("BgPlayGames"), 2);
}

}  // namespace
}  // namespace screens_test
