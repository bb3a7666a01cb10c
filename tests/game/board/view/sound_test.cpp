// The sound manager and the music and effects toggles in the game scene.
#include <gtest/gtest.h>

#include "audio/sound_controller.hpp"
#include "audio/sound_manager.hpp"
#include "play_support.hpp"

namespace play_test {
namespace {

using audio::SoundController;
using audio::SoundIngame;
using audio::SoundManager;

// The fallback of -1 lies outside the volume range, so the checks fail if the start never wrote
// the keys instead of passing on a default.
TEST(Sound, FirstRunStoresFullVolumesAndStartsTheMusicOnce) {
  Game g;
  EXPECT_FLOAT_EQ(g.store.GetFloat("MUSIC_VOLUME", -1), 1.0f);
  EXPECT_FLOAT_EQ(g.store.GetFloat("SOUND_VOLUME", -1), 1.0f);
  SoundManager* sm = SoundManager::instance(g.eng.services);
  ASSERT_NE(sm, nullptr);
  EXPECT_TRUE(sm->BgMusic->isPlaying());
  EXPECT_EQ(g.Played("music_loop"), 1);

  // The new volume must reach both the playing source and the store, and the play count must stay
  // at 1 through both calls.
  sm->SetMusic(0.25f);
  sm->IsOnMusic();  // already playing: not restarted
  EXPECT_EQ(g.Played("music_loop"), 1);
  EXPECT_FLOAT_EQ(sm->BgMusic->volume, 0.25f);
  EXPECT_FLOAT_EQ(g.store.GetFloat("MUSIC_VOLUME"), 0.25f);
}

TEST(Sound, ARepeatedEffectRestartsAndUnknownIdsPlayNothing) {
  Game g;
  SoundManager* sm = SoundManager::instance(g.eng.services);
  ASSERT_EQ(sm->AllSound.size(), 9u);
  // AllSound is indexed by the enum's value, so the order of the sources has to follow
  // SoundIngame.
  engine::AudioSource* click = sm->AllSound[static_cast<std::size_t>(SoundIngame::Click)];
  sm->SoundOn(SoundIngame::Click);
  const std::size_t voices = g.audio.played.size();
  sm->SoundOn(SoundIngame::Click);
  EXPECT_EQ(g.Played("click"), 2);
  EXPECT_EQ(g.audio.played.size(), voices + 1);
  EXPECT_TRUE(click->isPlaying());

  // One count covers all three calls below. With nine sources the valid indexes are 0 to 8, so 9
  // is the first one past the end and -1 lies before the start.
  const std::size_t before = g.audio.played.size();
  sm->SoundOn(static_cast<SoundIngame>(9));
  sm->SoundOn(static_cast<SoundIngame>(-1));
  sm->AllSound.resize(4);
  sm->SoundOn(SoundIngame::Win);  // index past the scene's sources
  EXPECT_EQ(g.audio.played.size(), before);

  sm->SetSound(0.0f);
  sm->SoundOn(SoundIngame::AddStar);
  // Index 3 is the last source left after the resize to 4.
  EXPECT_FLOAT_EQ(sm->AllSound[3]->volume, 0.0f);
  EXPECT_FLOAT_EQ(g.store.GetFloat("SOUND_VOLUME", -1), 0.0f);
}

TEST(Sound, EffectsOfTheTablePlayThroughTheirSources) {
  Game g;
  // Cards 0 and 1 share picture 0, cards 2 and 3 share picture 1. Tapping 0 then 2 is a mismatch,
  // 0 then 1 a match: four taps give two flips, one no_match and one match_card.
  g.Lay(Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}}}));
  g.TapCard(0);
  g.TapCard(2);
  g.TapCard(0);
  g.TapCard(1);
  EXPECT_EQ(g.Played("flip_card"), 2);
  EXPECT_EQ(g.Played("no_match"), 1);
  EXPECT_EQ(g.Played("match_card"), 1);
  g.Tap("PauseButton");
  EXPECT_EQ(g.Played("click"), 1);
}

TEST(SoundToggles, AMissingMusicFlagResetsBothAndEachButtonFlipsItsOwn) {
  // The scene's own toggles start with the scene and meet the missing flag first.
  engine::MemoryPreferenceStore store;
  // Only Sound is stored. The absent Music key is what triggers the reset, so this 1 must be back
  // at 0 once the game has started.
  store.SetInt("Sound", 1);
  Game g(1, 7, &store);
  EXPECT_EQ(store.GetInt("Sound", -1), 0);
  engine::GameObject* o = g.eng.scene()->root()->AddChild("Toggles");
  auto* t = o->AddComponent<SoundController>();
  for (const char* name : {"SoundOn", "MusicOn", "SoundOff", "MusicOff", "SoundExtra", "MusicExtra"}) o->AddChild(name);
  // The objects are assigned before the next frame, because the component starts in that frame and
  // switches them.
  t->soundOnn = o->Find("SoundOn");
  t->musicOnn = o->Find("MusicOn");
  t->soundOff = o->Find("SoundOff");
  t->musicOff = o->Find("MusicOff");
  t->sound = o->Find("SoundExtra");
  t->music = o->Find("MusicExtra");
  g.eng.Frame(kFrame);  // starts
  EXPECT_EQ(store.GetInt("Music", -1), 0);
  EXPECT_EQ(store.GetInt("Sound", -1), 0);
  // A flag of 0 means on: the "On" object shows and the "Off" one is hidden.
  EXPECT_FALSE(t->soundOff->activeSelf());
  EXPECT_TRUE(t->soundOnn->activeSelf());

  t->MusicControll();
  EXPECT_EQ(store.GetInt("Music"), 1);
  EXPECT_TRUE(t->musicOff->activeSelf());
  EXPECT_FALSE(t->musicOnn->activeSelf());
  EXPECT_FALSE(t->music->activeSelf());
  EXPECT_EQ(t->m, 0);  // the handler leaves the cached flag to the next frame
  g.eng.Frame(kFrame);
  EXPECT_EQ(t->m, 1);
  t->MusicControll();
  EXPECT_EQ(store.GetInt("Music"), 0);
  EXPECT_TRUE(t->musicOnn->activeSelf());

  // Both flags are 0 here, so this press takes Sound to 1, which means off.
  t->SoundControll();
  EXPECT_EQ(store.GetInt("Sound"), 1);
  EXPECT_TRUE(t->soundOff->activeSelf());
  EXPECT_FLOAT_EQ(store.GetFloat("MUSIC_VOLUME"), 1.0f);  // the flags leave the volumes alone
}

}  // namespace
}  // namespace play_test
