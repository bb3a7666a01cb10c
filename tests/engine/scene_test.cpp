/*
 * Runs engines through scene loads and frames and checks when objects are created, enabled,
 * started, updated and destroyed, and what a scene change, a copy or a new parent does to them.
 * Tests build a tree in a scene builder, change it, and compare the calls that Probe components
 * write through one file-wide log pointer. The fixture aims that pointer at its own log, and some
 * tests aim it at a local one. The two-thread test counts through its own components instead, so
 * its threads do not share the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

using namespace engine;

namespace {

// Null outside a test's run. Note checks for this because the fixture's engine outlives TearDown,
// so calls made while it is destroyed go nowhere.
std::vector<std::string>* g_log = nullptr;

// Records its lifecycle calls as "name:Call".
class Probe : public ComponentT<Probe> {
 public:
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update(float) override { Note("Update"); }
  void OnEnable() override { Note("Enable"); }
  void OnDisable() override { Note("Disable"); }
  void OnDestroy() override { Note("Destroy"); }

 private:
  void Note(const char* what) {
    if (g_log) g_log->push_back(gameObject()->name + ":" + what);
  }
};

// Holds a reference into its own template, which a copy must re-point.
class Holder : public ComponentT<Holder> {
 public:
  GameObject* face = nullptr;
  Probe* probe = nullptr;
  GameObject* outside = nullptr;
  // Each pointer goes through Map, even one to an object outside the template, which comes back
  // unchanged. A field left out here would still point into the template after a copy.
  void Remap(const CloneMap& m) override {
    face = m.Map(face);
    probe = m.Map(probe);
    outside = m.Map(outside);
  }
};

struct SceneTest : ::testing::Test {
  std::vector<std::string> log;
  Engine eng;
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  // Index 0 is the first scene registered, so this expects no earlier registration in the same
  // test.
  void Load(SceneBuilder b) {
    eng.RegisterScene("test", std::move(b));
    eng.LoadScene(0);
  }
  // Keeps the order of the calls. It reads the fixture's log, so it sees nothing in a test that
  // aims g_log at a local vector.
  std::vector<std::string> Only(const std::string& what) {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.ends_with(":" + what)) out.push_back(l);
    return out;
  }
};

}  // namespace

TEST_F(SceneTest, EveryObjectIsCreatedBeforeAnyStarts) {
  Load([](Scene& s) {
    auto* a = s.root()->AddChild("a");
    a->AddComponent<Probe>();
    a->AddChild("a1")->AddComponent<Probe>();
    s.root()->AddChild("b")->AddComponent<Probe>();
    // The probe is added while the object is still active, yet no Awake is expected: creation
    // waits until the builder has returned and looks at the final state.
    auto* hidden = s.root()->AddChild("hidden");
    hidden->AddComponent<Probe>();
    hidden->SetActive(false);
  });
  // Three passes over the whole tree, parents before children: all Awake calls, then all Enable
  // calls, then all Start calls. A component can thus rely in Start on every active object having
  // been created.
  const std::vector<std::string> expected{"a:Awake", "a1:Awake", "b:Awake", "a:Enable", "a1:Enable",
                                          "b:Enable", "a:Start", "a1:Start", "b:Start"};
  EXPECT_EQ(log, expected);  // the inactive object is neither created nor started
  log.clear();
  eng.Frame(1.0 / 60);
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"a:Update", "a1:Update", "b:Update"}));
  log.clear();
  // Awake and Enable run inside SetActive itself, while Start waits for the next frame.
  eng.scene()->Find("hidden")->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"hidden:Awake", "hidden:Enable"}));
  log.clear();
  eng.Frame(1.0 / 60);
  EXPECT_EQ(log.front(), "hidden:Start");  // starts before its first update
}

TEST_F(SceneTest, EnableAndDisableFollowTheObjectAndItsParents) {
  Load([](Scene& s) {
    auto* panel = s.root()->AddChild("panel");
    panel->AddChild("dialog")->AddComponent<Probe>();
    auto* off = panel->AddChild("off");
    off->AddComponent<Probe>();
    off->SetActive(false);
  });
  GameObject* panel = eng.scene()->Find("panel");
  GameObject* dialog = eng.scene()->Find("dialog");
  log.clear();
  panel->SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog:Disable"}));  // "off" was not enabled
  EXPECT_FALSE(dialog->activeInHierarchy());
  EXPECT_TRUE(dialog->activeSelf());
  log.clear();
  dialog->SetActive(false);  // inside an inactive parent: no call
  // The panel is back on, but the dialog's own switch is off, so it stays disabled until the line
  // that turns it on.
  panel->SetActive(true);
  EXPECT_TRUE(log.empty());
  dialog->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog:Enable"}));
  log.clear();
  panel->SetActive(true);  // no change, no call
  eng.Frame(1.0 / 60);
  EXPECT_TRUE(Only("Enable").empty());
  EXPECT_TRUE(Only("Disable").empty());
}

TEST_F(SceneTest, TemplateCopyRemapsInnerReferencesAndStartsOnce) {
  Load([](Scene& s) {
    auto* other = s.root()->AddChild("other");
    auto* templ = s.root()->AddChild("card");
    templ->size = {64, 84};
    auto* face = templ->AddChild("face");
    face->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto* h = templ->AddComponent<Holder>();
    h->face = face;
    h->probe = templ->AddComponent<Probe>();
    h->outside = other;
    // Switched off after everything is attached, so the template never wakes and the log is still
    // empty when the copy is made.
    templ->SetActive(false);
  });
  GameObject* templ = eng.scene()->Find("card");
  GameObject* layer = eng.scene()->root()->AddChild("layer0");
  GameObject* copy = eng.scene()->Instantiate(templ, layer);
  EXPECT_TRUE(log.empty());  // copied inactive, like its template
  copy->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"card:Awake", "card:Enable"}));
  auto* h = copy->GetComponent<Holder>();
  EXPECT_EQ(copy->parent(), layer);
  EXPECT_EQ(h->face, copy->Find("face"));
  // Together with the line above, this shows that the reference was moved to the copy's own child
  // and does not merely name an equal one.
  EXPECT_NE(h->face, templ->Find("face"));
  EXPECT_EQ(h->probe, copy->GetComponent<Probe>());
  EXPECT_EQ(h->outside, eng.scene()->Find("other"));  // outside the template: kept
  EXPECT_EQ(copy->Find("face")->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(copy->size, (Vec2{64, 84}));

  log.clear();
  // The token expires at Destroy, before the object is freed at the end of the frame, so its
  // holder can tell at once that the object is gone.
  auto token = copy->LifeToken();
  eng.scene()->Destroy(copy);
  EXPECT_EQ(log, (std::vector<std::string>{"card:Disable", "card:Destroy"}));
  EXPECT_TRUE(token.expired());
  EXPECT_EQ(layer->children().size(), 0u);
  eng.Frame(1.0 / 60);  // freed at the end of the frame, never updated again
  EXPECT_TRUE(Only("Update").empty());
}

TEST_F(SceneTest, ReparentingMovesAnObjectAndItsWorldPositionFollowsTheNewParent) {
  Load([](Scene& s) {
    auto* a = s.root()->AddChild("a");
    a->localPosition = {100, 0};
    auto* b = s.root()->AddChild("b");
    b->localPosition = {0, -50};
    b->localScale = {2, 2};
    a->AddChild("item")->localPosition = {10, 10};
  });
  GameObject* item = eng.scene()->Find("item");
  EXPECT_EQ(item->WorldPosition(), (Vec2{110, 10}));
  item->SetParent(eng.scene()->Find("b"));
  // The local position stays (10, 10) and is read through the new parent: x is 0 + 2 * 10 = 20 and
  // y is -50 + 2 * 10 = -30.
  EXPECT_EQ(item->WorldPosition(), (Vec2{20, -30}));
  EXPECT_EQ(eng.scene()->Find("a")->children().size(), 0u);
  item->SetWorldPosition({0, 0});
  // The inverse of the same step: y is (0 + 50) / 2 = 25, so the item lands on the world origin.
  EXPECT_EQ(item->localPosition, (Vec2{0, 25}));
}

TEST_F(SceneTest, SceneChangeEndsTweensAndRoutinesOfTheOldScene) {
  eng.RegisterScene("first", [](Scene& s) { s.root()->AddChild("x"); });
  eng.RegisterScene("second", [](Scene& s) { s.root()->AddChild("y"); });
  eng.LoadScene("first");
  bool fired = false;
  // Due after half a second, well inside the second that is run below, so only the scene change
  // can keep it from firing.
  eng.timeline().DelayedCall(0.5f, [&] { fired = true; });
  eng.LoadScene("second");
  eng.RunFor(1.0);
  EXPECT_FALSE(fired);
  EXPECT_EQ(eng.scene()->name(), "second");
  EXPECT_NE(eng.scene()->Find("y"), nullptr);
  eng.LoadScene("missing");  // logged, nothing changes
  EXPECT_EQ(eng.scene()->name(), "second");
}

// Reads the run's services through its scene, as game components do.
class ServiceReader : public ComponentT<ServiceReader> {
 public:
  PreferenceStore* seenPrefs = nullptr;
  Timeline* seenTweens = nullptr;
  void Awake() override {
    seenPrefs = &prefs();
    seenTweens = &tweens();
  }
};

TEST_F(SceneTest, ComponentsReachTheServicesOfTheEngineThatLoadedTheirScene) {
  MemoryPreferenceStore store;
  // Set before the scene loads, because the component reads the store in Awake, during the load.
  eng.services.prefs = &store;
  eng.RegisterScene("s", [](Scene& s) { s.root()->AddChild("r")->AddComponent<ServiceReader>(); });
  eng.LoadScene("s");
  auto* r = eng.scene()->Find("r")->GetComponent<ServiceReader>();
  EXPECT_EQ(r->seenPrefs, &store);
  EXPECT_EQ(r->seenTweens, &eng.timeline());

  // A component outside any engine's scene has no services to reach.
  Scene loose("loose");
  // Adding the component does not run Awake here. If it did, the call to tweens() would throw
  // before the check below.
  auto* orphan = loose.root()->AddChild("o")->AddComponent<ServiceReader>();
  EXPECT_THROW(orphan->tweens(), std::logic_error);
}

TEST_F(SceneTest, AnObjectShownAndHiddenBeforeAFrameWaitsOnceForItsStart) {
  // Hides the fixture's log of the same name, so the pointer must be cleared before this vector
  // goes out of scope.
  std::vector<std::string> log;
  g_log = &log;
  eng.RegisterScene("s", [](Scene& s) {
    GameObject* d = s.root()->AddChild("dialog");
    d->AddComponent<Probe>();
    d->SetActive(false);
  });
  eng.LoadScene("s");
  GameObject* d = eng.scene()->Find("dialog");
  // Each showing could queue another start. One hundred rounds must still leave a single entry, or
  // Start would run more than once.
  for (int i = 0; i < 100; ++i) {
    d->SetActive(true);
    d->SetActive(false);
  }
  EXPECT_EQ(eng.scene()->PendingStarts(), 1u);
  eng.Frame(1.0 / 60);  // hidden: it keeps waiting, still once
  EXPECT_EQ(eng.scene()->PendingStarts(), 1u);
  d->SetActive(true);
  eng.Frame(1.0 / 60);
  EXPECT_EQ(eng.scene()->PendingStarts(), 0u);
  g_log = nullptr;
}

// Switches another object off from its own update.
class Hider : public ComponentT<Hider> {
 public:
  GameObject* target = nullptr;
  void Update(float) override {
    if (target) target->SetActive(false);
  }
};

TEST_F(SceneTest, AnUpdateThatHidesALaterObjectStopsItsUpdateInTheSameFrame) {
  std::vector<std::string> log;
  g_log = &log;
  eng.RegisterScene("s", [](Scene& s) {
    // The hider's object is added before the box, so its update comes first in tree order. The
    // probe sits one level below the box, so the check must respect inactive parents too.
    auto* hider = s.root()->AddChild("first")->AddComponent<Hider>();
    GameObject* box = s.root()->AddChild("box");
    box->AddChild("inner")->AddComponent<Probe>();
    hider->target = box;
  });
  eng.LoadScene("s");
  eng.Frame(1.0 / 60);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner:Update"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner:Disable"), 1);
  g_log = nullptr;
}

TEST(FramePace, AnAnimationWakesTheLoopAtItsOwnRateOrEveryFrame) {
  Engine eng;
  Animation* spin = nullptr;
  eng.RegisterScene("s", [&spin](Scene& scene) {
    spin = scene.root()->AddChild("coin")->AddComponent<Animation>();
    spin->loop = true;
  });
  eng.LoadScene(0);
  eng.Frame(1.0 / 60.0);
  ASSERT_NE(spin, nullptr);
  // No rate has been set yet, and a wait of 0.0 asks for the very next frame.
  EXPECT_EQ(eng.NextWakeIn(), std::optional<double>(0.0));  // the display's rate
  spin->framesPerSecond = 20;
  eng.Frame(1.0 / 60.0);
  ASSERT_TRUE(eng.NextWakeIn().has_value());
  // 1 / 20 = 0.05 seconds between pictures.
  EXPECT_DOUBLE_EQ(*eng.NextWakeIn(), 0.05);
  // A delayed call due sooner wins; once the animation stops nothing is asked for.
  eng.timeline().DelayedCall(0.01f, [] {});
  EXPECT_LT(*eng.NextWakeIn(), 0.05);
  // A step of 0.02 passes the call due at 0.01, so the animation is the only thing left that asks
  // for a wake.
  eng.Frame(0.02);
  spin->Stop();
  eng.Frame(0.02);
  EXPECT_FALSE(eng.NextWakeIn().has_value());
}

// Switches another object on from its own update, or from a tween that falls due.
class Shower : public ComponentT<Shower> {
 public:
  GameObject* target = nullptr;
  void Update(float) override {
    // The check on the target's own switch makes this act once and not on every frame.
    if (target && !target->activeSelf()) target->SetActive(true);
  }
};

TEST_F(SceneTest, WhatAFrameSwitchesOnHasStartedBeforeTheFrameIsDrawn) {
  eng.RegisterScene("s", [](Scene& s) {
    GameObject* byUpdate = s.root()->AddChild("byUpdate");
    byUpdate->AddComponent<Probe>();
    byUpdate->SetActive(false);
    GameObject* byTween = s.root()->AddChild("byTween");
    byTween->AddComponent<Probe>();
    byTween->SetActive(false);
    s.root()->AddChild("shower")->AddComponent<Shower>()->target = byUpdate;
  });
  eng.LoadScene("s");
  GameObject* byTween = eng.scene()->Find("byTween");
  // Due at 0.01, inside the single frame of about 0.0167 seconds run below.
  eng.timeline().DelayedCall(0.01f, [byTween] { byTween->SetActive(true); });
  log.clear();
  eng.Frame(1.0 / 60);
  // Both started in the frame that showed them, before any update of theirs.
  EXPECT_EQ(Only("Start"), (std::vector<std::string>{"byUpdate:Start", "byTween:Start"}));
  // An object switched on in the middle of a frame is started in it, but gets its first update no
  // sooner than the next frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), "byUpdate:Update"), 0);
  EXPECT_EQ(eng.scene()->PendingStarts(), 0u);
}

// A still tree is not walked again every frame; each kind of change to it shows in the very next
// frame's updates, in tree order.
TEST_F(SceneTest, EachChangeToAStillTreeShowsInTheNextFramesUpdates) {
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  Scene* scene = nullptr;
  Load([&](Scene& s) {
    scene = &s;
    a = s.root()->AddChild("a");
    a->AddComponent<Probe>();
    b = s.root()->AddChild("b");
    b->AddComponent<Probe>();
  });
  // Runs one frame and returns only that frame's updates, in the order they ran. Calls whose
  // result is dropped let a newly shown or added component get its start over with.
  auto frame = [&] {
    log.clear();
    eng.Frame(1.0 / 60);
    return Only("Update");
  };
  using V = std::vector<std::string>;
  frame();
  EXPECT_EQ(frame(), (V{"a:Update", "b:Update"}));
  EXPECT_EQ(frame(), (V{"a:Update", "b:Update"}));

  a->SetAsLastSibling();
  EXPECT_EQ(frame(), (V{"b:Update", "a:Update"})) << "moved among its siblings";
  b->SetActive(false);
  EXPECT_EQ(frame(), (V{"a:Update"})) << "switched off";
  b->SetActive(true);
  frame();  // its start comes first
  EXPECT_EQ(frame(), (V{"b:Update", "a:Update"})) << "switched on again";

  GameObject* c = a->AddChild("c");
  c->AddComponent<Probe>();
  frame();
  EXPECT_EQ(frame(), (V{"b:Update", "a:Update", "c:Update"})) << "a new child";
  // Children follow their parent, so c moves from behind a to directly behind b.
  c->SetParent(b);
  EXPECT_EQ(frame(), (V{"b:Update", "c:Update", "a:Update"})) << "a new parent";
  // Both probes on b write the same name, so b now appears twice.
  b->AddComponent<Probe>();
  frame();
  EXPECT_EQ(frame(), (V{"b:Update", "b:Update", "c:Update", "a:Update"})) << "a new component";
  // Takes the child c along with it, which leaves a alone.
  scene->Destroy(b);
  EXPECT_EQ(frame(), (V{"a:Update"})) << "destroyed";
  // The copy keeps its template's name, so the two entries below stand for two different objects.
  GameObject* copy = scene->Instantiate(a, scene->root());
  frame();
  EXPECT_EQ(frame(), (V{"a:Update", "a:Update"})) << "a copy";
  EXPECT_NE(copy, nullptr);
}

namespace {
// Counts the frame updates it gets.
class Tick : public ComponentT<Tick> {
 public:
  // Must be set before the first frame, since Update writes through it without a check.
  int* updates = nullptr;
  void Update(float) override { ++*updates; }
};
}  // namespace

// Two runs side by side, each on its own thread, change their trees at the same time: each
// scene's tree version counts that scene's changes alone, and each engine's frames follow its
// own tree.
TEST(TreeVersion, TwoEnginesOnTwoThreadsCountOnlyTheirOwnChanges) {
  constexpr int kRounds = 300;
  // Holds all that one thread touches, so the two runs share no counters.
  struct Run {
    Engine eng;
    std::uint64_t before = 0, after = 0;
    int updates = 0, lastFrame = 0;
  };
  Run runs[2];
  auto play = [](Run& r) {
    r.eng.RegisterScene("s", [](Scene&) {});
    r.eng.LoadScene("s");
    Scene& scene = *r.eng.scene();
    // Read after the load, so the changes made by loading are not counted.
    r.before = scene.treeVersion();
    for (int i = 0; i < kRounds; ++i) {
      GameObject* o = scene.root()->AddChild("o" + std::to_string(i));  // a change
      o->AddComponent<Tick>()->updates = &r.updates;                    // a change
      o->SetActive(false);                                               // a change
      r.eng.Frame(1.0 / 60);
      o->SetActive(true);  // a change
      r.eng.Frame(1.0 / 60);
    }
    r.after = scene.treeVersion();
    const int sofar = r.updates;
    // By now all 300 objects are active and have had their start, so one more frame must add
    // exactly one update for each.
    r.eng.Frame(1.0 / 60);
    r.lastFrame = r.updates - sofar;
  };
  std::thread other([&] { play(runs[1]); });
  play(runs[0]);
  // Both runs must be finished before their counters are read below.
  other.join();
  for (const Run& r : runs) {
    // Four changes a round over 300 rounds make 1200. The frames in between must add nothing, and
    // a counter shared by both engines would show more.
    EXPECT_EQ(r.after - r.before, 4u * kRounds) << "another run's changes were counted";
    EXPECT_EQ(r.lastFrame, kRounds) << "a frame updated other than its own tree's components";
  }
}
