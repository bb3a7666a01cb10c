// The music and effects switches as a player meets them: a pair on the home screen and a pair in
// the pause dialog, both over one sound manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "audio/sound_controller.hpp"
#include "audio/sound_manager.hpp"
#include "audio/switches.hpp"
#include "engine/engine.hpp"

namespace {

using audio::SoundController;
using audio::SoundIngame;
using audio::SoundManager;

// Borrowed pointers into the scene, never deleted here. They stay null until AddPair fills them
// while the scene loads, so a Pair is usable after Start() and not before.
struct Pair {
  SoundController* c = nullptr;
  engine::GameObject* musicOn = nullptr;
  engine::GameObject* musicOff = nullptr;
  engine::GameObject* soundOn = nullptr;
  engine::GameObject* soundOff = nullptr;
  /// "on" or "off" as the pictures say; "both" or "none" is a broken pair.
  static std::string State(engine::GameObject* on, engine::GameObject* off) {
    if (on->activeSelf() == off->activeSelf()) return on->activeSelf() ? "both" : "none";
    return on->activeSelf() ? "on" : "off";
  }
  std::string Music() const { return State(musicOn, musicOff); }
  std::string Sound() const { return State(soundOn, soundOff); }
};

// The controller is added before its pictures exist, so its four pointers are assigned after
// AddComponent returns. Each chained assignment gives the controller and the Pair the same object,
// so a test reads the very pictures the controller switches.
Pair AddPair(engine::GameObject* parent, const std::string& name) {
  engine::GameObject* o = parent->AddChild(name);
  Pair p;
  p.c = o->AddComponent<SoundController>();
  p.c->musicOnn = p.musicOn = o->AddChild("MusicOn");
  p.c->musicOff = p.musicOff = o->AddChild("MusicOff");
  p.c->soundOnn = p.soundOn = o->AddChild("SoundOn");
  p.c->soundOff = p.soundOff = o->AddChild("SoundOff");
  return p;
}

// SetUp() registers how the scene is built; the objects appear when Start() loads it. A test can
// therefore put preferences in store_ first and see how the game starts with them.
class Toggles : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_.services.prefs = &store_;
    eng_.services.audio = &audio_;
    eng_.RegisterScene("Game", [this](engine::Scene& scene) {
      engine::GameObject* root = scene.root();
      engine::GameObject* sm = root->AddChild("SoundManager");
      manager_ = sm->AddComponent<SoundManager>();
      // The position in AllSound is the numeric value of SoundIngame, and the clip name repeats
      // it, so a played clip tells which effect was asked for: Click is expected to be
      // effect8.wav.
      for (int i = 0; i < 9; ++i) {
        auto* source = sm->AddChild("Effect" + std::to_string(i))->AddComponent<engine::AudioSource>();
        source->clip = "sounds/effect" + std::to_string(i) + ".wav";
        manager_->AllSound.push_back(source);
      }
      manager_->BgMusic = sm->AddChild("BgMusic")->AddComponent<engine::AudioSource>();
      manager_->BgMusic->clip = "sounds/music.wav";
      manager_->BgMusic->loop = true;
      home_ = AddPair(root, "Home");
      pause_ = AddPair(root, "Pause");
    });
  }
  void Start() {
    eng_.LoadScene(0);
    Frame();
  }
  void Frame() { eng_.Frame(1.0 / 60.0); }
  // Counts over the device's whole list, which no test clears, so the result covers everything
  // since the fixture was made.
  int Played(const std::string& clip) const {
    return static_cast<int>(std::count(audio_.played.begin(), audio_.played.end(), clip));
  }

  // The store and the audio device come before eng_, which is given their addresses: members are
  // destroyed in reverse order, so both outlive the engine.
  engine::MemoryPreferenceStore store_;
  engine::NullAudioDevice audio_;
  engine::Engine eng_;
  SoundManager* manager_ = nullptr;
  Pair home_, pause_;
};

TEST_F(Toggles, MusicOffIsSilenceUntilSwitchedOnAgainAndEveryPairShowsIt) {
  store_.SetFloat("MUSIC_VOLUME", 0.4f);
  Start();
  // The stored flag is inverted: 0 means on and 1 means off. The fallback of -1 tells a written 0
  // from a missing key.
  EXPECT_EQ(store_.GetInt("Music", -1), 0);
  EXPECT_EQ(store_.GetInt("Sound", -1), 0);
  EXPECT_EQ(home_.Music(), "on");
  EXPECT_TRUE(manager_->BgMusic->isPlaying());

  home_.c->MusicControll();
  Frame();
  EXPECT_EQ(store_.GetInt("Music", -1), 1);
  EXPECT_FALSE(manager_->BgMusic->isPlaying()) << "music switched off still plays";
  EXPECT_EQ(home_.Music(), "off");
  EXPECT_EQ(pause_.Music(), "off") << "the other pair still shows music on";

  // Switched back on from the pause dialog while the home pair is hidden: the home pair shows it
  // when it comes back.
  home_.c->gameObject()->SetActive(false);
  Frame();
  pause_.c->MusicControll();
  Frame();
  EXPECT_TRUE(manager_->BgMusic->isPlaying());
  EXPECT_FLOAT_EQ(manager_->BgMusic->volume, 0.4f);
  home_.c->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(home_.Music(), "on");
  // One play at the start and one at the switch back on. A third would mean the home pair's return
  // restarted the music.
  EXPECT_EQ(Played("sounds/music.wav"), 2);
  EXPECT_FLOAT_EQ(store_.GetFloat("MUSIC_VOLUME", -1), 0.4f) << "the switch changed the volume";
}

TEST_F(Toggles, EffectsOffPlayNothingAndCutWhatIsPlaying) {
  store_.SetInt("Music", 1);
  Start();
  EXPECT_FALSE(manager_->BgMusic->isPlaying()) << "a start with music off played it";
  EXPECT_EQ(home_.Music(), "off");
  EXPECT_EQ(home_.Sound(), "on");

  manager_->SoundOn(SoundIngame::Win);
  engine::AudioSource* win = manager_->AllSound[static_cast<std::size_t>(SoundIngame::Win)];
  ASSERT_TRUE(win->isPlaying());
  home_.c->SoundControll();
  Frame();
  EXPECT_EQ(store_.GetInt("Sound", -1), 1);
  EXPECT_FALSE(win->isPlaying()) << "an effect kept playing after effects were switched off";
  manager_->SoundOn(SoundIngame::Click);
  EXPECT_EQ(Played("sounds/effect8.wav"), 0);
  EXPECT_EQ(pause_.Sound(), "off");

  home_.c->SoundControll();
  Frame();
  manager_->SoundOn(SoundIngame::Click);
  // One, not two: the Click asked for while effects were off is dropped, not held until they
  // return.
  EXPECT_EQ(Played("sounds/effect8.wav"), 1);
  // This test never writes SOUND_VOLUME, so 1.0 instead of the fallback -1 shows that the running
  // game stored it.
  EXPECT_FLOAT_EQ(store_.GetFloat("SOUND_VOLUME", -1), 1.0f);
}

// Two runs side by side, each on its own thread with its own store, flip their switches at the
// same time: each run counts its own writes alone, and each pair shows its own store.
TEST(TogglesOfTwoRuns, EachRunCountsOnlyTheSwitchesWrittenInIt) {
  struct Run {
    engine::MemoryPreferenceStore store;
    engine::NullAudioDevice audio;
    engine::Engine eng;
    Pair pair;
    int flips = 0;
    std::uint64_t writes = 0;
  };
  auto play = [](Run& r) {
    r.eng.services.prefs = &r.store;
    r.eng.services.audio = &r.audio;
    r.eng.RegisterScene("Game", [&r](engine::Scene& scene) { r.pair = AddPair(scene.root(), "Home"); });
    r.eng.LoadScene(0);
    r.eng.Frame(1.0 / 60.0);  // the fresh store gets both flags: one write
    for (int i = 0; i < r.flips; ++i) {
      r.pair.c->MusicControll();
      r.eng.Frame(1.0 / 60.0);
    }
    r.writes = audio::SwitchesOf(r.eng.services).version;
  };
  Run a, b;
  a.flips = 300;
  b.flips = 201;
  std::thread other([&] { play(b); });
  play(a);
  other.join();
  EXPECT_EQ(a.writes, 301u) << "another run's switches were counted";
  EXPECT_EQ(b.writes, 202u) << "another run's switches were counted";
  EXPECT_EQ(a.pair.Music(), "on");
  EXPECT_EQ(b.pair.Music(), "off");
  EXPECT_EQ(b.store.GetInt("Music", -1), 1);
}

}  // namespace
