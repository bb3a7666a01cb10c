// Input replays, recordings and the state dump: the file forms, and whole runs of the program
// that a replay drives and a state dump checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/outside_text.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "replay.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<app::ReplayEvent>> Read(const std::string& text, std::string& error) {
  std::istringstream in(text);
  return app::ReadReplay(in, error);
}

TEST(ReplayFile, ReadsEveryKindOfEvent) {
  std::string error;
  const auto events = Read(
      "{\"t\": 2.5, \"tap\": \"SettingButton\"}\n"
      "\n"
      "{\"t\": 3, \"tap\": [-12.5, 40]}\r\n"
      "{\"t\": 3, \"key\": \"Escape\"}\n"
      "{\"key\": \"Ctrl+z\", \"t\": 3.25}\n"
      "{\"t\": 3.5, \"key\": \"Shift+Tab\"}\n"
      "{\"t\": 3.5, \"key\": \"F11\"}\n"
      "{\"t\": 4, \"wheel\": -1}\n"
      "{\"t\": 5, \"drag\": [[0, 0], [100, 0]]}\n",
      error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 8u);
  using Kind = app::ReplayEvent::Kind;
  const auto& e = *events;
  EXPECT_EQ(e[0].kind, Kind::TapName);
  EXPECT_EQ(e[0].name, "SettingButton");
  EXPECT_EQ(e[0].t, 2.5);
  EXPECT_EQ(e[1].kind, Kind::TapAt);
  EXPECT_EQ(e[1].points.front(), (engine::Vec2{-12.5f, 40}));
  EXPECT_EQ(e[1].line, 3);
  EXPECT_EQ(e[2].kind, Kind::Back);
  EXPECT_EQ(e[3].kind, Kind::Key);
  EXPECT_EQ(e[3].key.letter, 'z');
  EXPECT_TRUE(e[3].key.ctrl);
  EXPECT_EQ(e[4].key.key, engine::Key::Tab);
  EXPECT_TRUE(e[4].key.shift);
  EXPECT_EQ(e[5].kind, Kind::Fullscreen);
  EXPECT_EQ(e[6].notches, -1);
  EXPECT_EQ(e[7].kind, Kind::Drag);
  EXPECT_EQ(e[7].points.back(), (engine::Vec2{100, 0}));
}

TEST(ReplayFile, ABadLineIsRefusedByItsNumber) {
  const char* bad[] = {
      "tap PlayButton",                          // not JSON
      "{\"tap\": \"PlayButton\"}",               // no time
      "{\"t\": -1, \"tap\": \"PlayButton\"}",    // before the start
      "{\"t\": 1}",                              // nothing to do
      "{\"t\": 1, \"tap\": \"A\", \"key\": \"p\"}",  // two things
      "{\"t\": 1, \"tap\": [1]}",                // half a point
      "{\"t\": 1, \"tap\": 5}",
      "{\"t\": 1, \"key\": \"Hyper\"}",
      "{\"t\": 1, \"wheel\": 0.5}",
      "{\"t\": 1, \"drag\": [[0, 0]]}",
      "{\"t\": 1, \"tap\": \"A\"} trailing",
      "{\"t\": 1e999, \"tap\": \"A\"}",
      "{\"t\": 1e308, \"tap\": \"A\"}",          // would run for ever
      "{\"t\": 86400.5, \"tap\": \"A\"}",        // beyond a day
      // JSON, and nothing looser: its numbers, one value per key, its spaces, its strings.
      "{\"t\": +1, \"tap\": \"A\"}",
      "{\"t\": .5, \"tap\": \"A\"}",
      "{\"t\": 1., \"tap\": \"A\"}",
      "{\"t\": 01, \"tap\": \"A\"}",
      "{\"t\": 1e, \"tap\": \"A\"}",
      "{\"t\": 0x10, \"tap\": \"A\"}",
      "{\"t\": 1, \"t\": 2, \"tap\": \"A\"}",
      "{\"t\": 1, \"tap\": \"A\", \"tap\": \"B\"}",
      "{\"t\":\f1, \"tap\": \"A\"}",
      "{\"t\": 1, \"tap\": \"A\tB\"}",
      "{\"t\": 1, \"tap\": \"\\ud800\"}",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::string error;
    EXPECT_FALSE(Read("{\"t\": 0, \"key\": \"Escape\"}\n" + std::string(line) + "\n", error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
  std::string error;
  EXPECT_FALSE(Read("{\"t\": 2, \"key\": \"p\"}\n{\"t\": 1, \"key\": \"p\"}\n", error)) << "out of order";
  EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  // What JSON allows still reads: exponents, negative zero, a pair of surrogates, a day exactly.
  const auto good = Read("{\"t\": 2.5e-1, \"tap\": \"\\ud83d\\ude00\"}\n{\"t\": 86400, \"tap\": [-0, 1E2]}\n", error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ((*good)[0].t, 0.25);
  EXPECT_EQ((*good)[0].name, "\xF0\x9F\x98\x80");
  EXPECT_EQ((*good)[1].points.front(), (engine::Vec2{0, 100}));
}

TEST(ReplayFile, AnErrorQuotesTheStartOfItsLineWithoutControlBytes) {
  const std::string huge = "{\"t\": 1, \"tap\": \"" + std::string(1'000'000, 'A') + std::string(1, '\0') + "\x1b]0;x\x07\"";
  for (const std::string& line : {huge, std::string("\x01\x1b[2J\x7f\xc0\xaf \xc2\x9b") + std::string(3, '\0')}) {
    std::string error;
    EXPECT_FALSE(Read(line + "\n", error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u);
    EXPECT_LT(error.size(), 400u);
    for (char c : error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << error;
    EXPECT_EQ(error.find("\xc2\x9b"), std::string::npos) << "a C1 control in the message";
  }
  std::string error;
  Read(huge + "\n", error);
  EXPECT_NE(error.find("AAAA... (" + engine::GroupedNumber(huge.size()) + " bytes)"), std::string::npos) << error;
}

TEST(ReplayTaps, ANameFindsTheTopmostShownButtonAnywhereInTheWindow) {
  engine::Scene scene("taps");
  const auto add = [&](engine::Vec2 at, bool interactable = true) {
    engine::GameObject* o = scene.root()->AddChild("PauseButton");
    o->localPosition = at;
    o->size = {80, 80};
    o->AddComponent<engine::Button>()->interactable = interactable;
    return o;
  };
  engine::GameObject* column = add({-900, 500});  // a landscape window's left column
  add({10000, 10000});                            // on a screen moved away
  // Portrait: the column lies outside the window.
  EXPECT_EQ(app::TapTarget(scene, "PauseButton"), nullptr);
  scene.visibleSize = {2277, 1280};
  EXPECT_EQ(app::TapTarget(scene, "PauseButton"), column);
  engine::GameObject* over = add({0, 0});
  EXPECT_EQ(app::TapTarget(scene, "PauseButton"), over) << "the one drawn last is on top";
  over->GetComponent<engine::Button>()->interactable = false;
  EXPECT_EQ(app::TapTarget(scene, "PauseButton"), column);
  column->SetActive(false);
  EXPECT_EQ(app::TapTarget(scene, "PauseButton"), nullptr);
}

TEST(Recording, WritesTapsDragsKeysAndTheWheelInTheReplayForm) {
  std::ostringstream out;
  app::Recorder rec(out);
  using Kind = engine::Engine::InputEvent::Kind;
  rec.On({Kind::Move, {5, 5}}, 0.5);  // hovering is not recorded
  rec.On({Kind::Down, {10, -20}}, 1.0);
  rec.On({Kind::Move, {14, -20}}, 1.05);  // within the drag distance
  rec.On({Kind::Up, {14, -20}}, 1.1);
  rec.On({Kind::Down, {0, 0}}, 2.0);
  rec.On({Kind::Move, {50, 0}}, 2.1);
  rec.On({Kind::Up, {120.25f, 0}}, 2.2);
  rec.On({Kind::Back}, 3.0);
  engine::KeyPress z;
  z.key = engine::Key::Letter;
  z.letter = 'z';
  z.ctrl = true;
  rec.On({Kind::Key, {}, z}, 3.5);
  rec.On({Kind::Wheel, {}, {}, -2}, 4.0);
  rec.On({Kind::Fullscreen}, 4.5);
  EXPECT_EQ(out.str(),
            "{\"t\": 1, \"tap\": [10, -20]}\n"
            "{\"t\": 2, \"drag\": [[0, 0], [120.25, 0]]}\n"
            "{\"t\": 3, \"key\": \"Escape\"}\n"
            "{\"t\": 3.5, \"key\": \"Ctrl+z\"}\n"
            "{\"t\": 4, \"wheel\": -2}\n"
            "{\"t\": 4.5, \"key\": \"F11\"}\n");
  // And it reads back as what it wrote.
  std::string error;
  const auto events = Read(out.str(), error);
  ASSERT_TRUE(events) << error;
  EXPECT_EQ(events->size(), 6u);
}

// ---- Whole runs ----

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tilematch-replay-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// These runs show no ad (none loads): what they check lies elsewhere.
test_support::ShellResult Play(const fs::path& dir, const std::string& replay, const std::string& args,
                               const std::string& ads = "--ads-fill-rate 0") {
  std::ofstream(dir / "in.jsonl") << replay;
  fs::remove_all(dir / "data");
  return test_support::RunShell(std::string(TM_TILEMATCH) + " --headless --accept-privacy-policy " + ads + " --seed 4 --data-dir " +
                                (dir / "data").string() + " --replay " + (dir / "in.jsonl").string() + " " + args +
                                " 2>&1");
}

TEST(ReplayRun, SettingsOverTheTableClosedByEscapeLeaveItRunning) {
  const fs::path dir = TempDir("settings");
  // Home after the consent, the splash and the overlay; the level select three seconds after Play;
  // level 1's table (its tip page first: Escape closes it), then the settings over it.
  const auto r = Play(dir,
                      "{\"t\": 6, \"tap\": \"PlayButton\"}\n"
                      "{\"t\": 9.5, \"tap\": [-210, 350]}\n"
                      "{\"t\": 11, \"key\": \"Escape\"}\n"
                      "{\"t\": 11.8, \"tap\": \"SettingButton\"}\n"
                      "{\"t\": 12.3, \"key\": \"Escape\"}\n",
                      "--run-seconds 14.5 --state " + (dir / "state.json").string());
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string state = ReadAll(dir / "state.json");
  EXPECT_NE(state.find("\"screens\": [\"Play\"], \"overlay\": false, \"dialogs\": [], \"status\": \"Normal\", \"level\": 1"),
            std::string::npos)
      << state;
  // The clock counted from the table's set-up at 9.5 s: two seconds before the settings opened,
  // none under them, two since Escape resumed the game.
  EXPECT_NE(state.find("\"clock\": 4,"), std::string::npos) << state;
  fs::remove_all(dir);
}

TEST(ReplayRun, ARecordedGamePlaysBackToTheSameState) {
  const fs::path dir = TempDir("record");
  const std::string first =
      "{\"t\": 6, \"tap\": \"PlayButton\"}\n"
      "{\"t\": 9.5, \"tap\": [-210, 350]}\n"
      "{\"t\": 11, \"key\": \"Escape\"}\n"
      "{\"t\": 12, \"key\": \"h\"}\n"
      "{\"t\": 13, \"tap\": \"Shuffle\"}\n"
      "{\"t\": 15, \"key\": \"p\"}\n";
  const auto a = Play(dir, first, "--record " + (dir / "rec.jsonl").string() + " --state " + (dir / "a.json").string());
  ASSERT_EQ(a.code, 0) << a.out;
  const std::string recorded = ReadAll(dir / "rec.jsonl");
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 6) << recorded;
  EXPECT_NE(recorded.find("{\"t\": 6, \"tap\": [0, -60]}"), std::string::npos) << recorded;
  const auto b = Play(dir, recorded, "--state " + (dir / "b.json").string());
  ASSERT_EQ(b.code, 0) << b.out;
  const std::string stateA = ReadAll(dir / "a.json"), stateB = ReadAll(dir / "b.json");
  EXPECT_NE(stateA.find("\"dialogs\": [\"Pause\"]"), std::string::npos) << stateA;
  EXPECT_EQ(stateA, stateB);
  fs::remove_all(dir);
}

TEST(ReplayRun, ARunWithAnAdRepeatsExactly) {
  const fs::path dir = TempDir("ad");
  // Ninety seconds on home make an interstitial due: Play shows it, and it closes itself a second
  // of game time later, then the level select opens.
  const std::string replay = "{\"t\": 95, \"tap\": \"PlayButton\"}\n{\"t\": 99, \"tap\": [-210, 350]}\n";
  for (const char* end : {"95.5", "101"}) {
    SCOPED_TRACE(end);
    std::string states[2];
    for (std::string& state : states) {
      const auto r = Play(dir, replay, std::string("--run-seconds ") + end + " --state " + (dir / "state.json").string(), "");
      ASSERT_EQ(r.code, 0) << r.out;
      state = ReadAll(dir / "state.json");
    }
    EXPECT_EQ(states[0], states[1]);
    if (std::string(end) == "95.5")
      EXPECT_NE(states[0].find("\"dialogs\": [\"Ad\"]"), std::string::npos) << states[0];
    else
      EXPECT_NE(states[0].find("\"screens\": [\"Play\"], \"overlay\": false"), std::string::npos) << states[0];
  }
  fs::remove_all(dir);
}

TEST(ReplayRun, ANameThatIsNotThereStopsTheRunNamingTheEvent) {
  const fs::path dir = TempDir("missing");
  const auto r = Play(dir, "{\"t\": 6, \"tap\": \"PlayButton\"}\n{\"t\": 7, \"tap\": \"NoSuchButton\"}\n",
                      "--state " + (dir / "state.json").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("line 2: nothing named \"NoSuchButton\" to tap"), std::string::npos) << r.out;
  // What the game showed when it stopped is kept for the report.
  EXPECT_NE(ReadAll(dir / "state.json").find("\"screens\": [\"Home\"]"), std::string::npos);
  const auto bad = Play(dir, "{\"t\": 1, \"tap\": 5}\n", "");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("line 1: "), std::string::npos) << bad.out;
  fs::remove_all(dir);
}

}  // namespace
