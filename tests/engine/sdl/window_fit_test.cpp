// The window's size and place: what fits the screen it opens on, what is remembered between
// runs, and fullscreen where no window manager runs. The placement rules on their own, then the
// real window under Xvfb screens of a laptop and of a desktop monitor.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sdl/window.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using engine::sdl::WindowRect;

namespace {

std::string Show(const WindowRect& r) { return engine::sdl::FormatGeometry({r}); }

TEST(WindowFit, FirstWindowTakesTheDisplaysShape) {
  struct Case {
    WindowRect usable;
    WindowRect want;
  };
  const std::vector<Case> cases = {
      // Landscape displays: a landscape window of four fifths of each side.
      {{0, 0, 1920, 1080}, {192, 124, 1536, 864}},
      {{0, 0, 1366, 768}, {137, 93, 1092, 614}},       // a laptop
      {{0, 0, 1024, 600}, {102, 76, 819, 480}},        // a netbook
      {{0, 27, 1366, 741}, {137, 117, 1092, 592}},     // the same laptop with a top panel
      {{1920, 0, 2560, 1440}, {2176, 160, 2048, 1152}},  // a second monitor to the right
      {{0, 0, 800, 480}, {80, 64, 640, 384}},
      // Portrait displays: the largest 9:16 window that leaves a margin, at most 540 x 960.
      {{0, 0, 1080, 1920}, {270, 496, 540, 960}},
      {{0, 0, 600, 1000}, {43, 60, 513, 912}},
      {{0, 0, 300, 2000}, {24, 792, 252, 448}},      // narrow: the width decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.usable));
    const WindowRect r = engine::sdl::FirstWindow(c.usable);
    EXPECT_EQ(Show(r), Show(c.want));
    if (c.usable.w > c.usable.h) EXPECT_GT(r.w, r.h) << "the landscape layout";
    else EXPECT_EQ(r.w * 16, r.h * 9) << "9:16, so the canvas fills it without bars";
    EXPECT_GE(r.x, c.usable.x);
    EXPECT_GE(r.y - 32, c.usable.y) << "the title bar stays on screen";
    EXPECT_LE(r.x + r.w, c.usable.x + c.usable.w);
    EXPECT_LE(r.y + r.h, c.usable.y + c.usable.h) << "the bottom bar stays on screen";
  }
}

TEST(WindowFit, RememberedWindowIsKeptMovedOnScreenOrRefitted) {
  const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
  struct Case {
    const char* what;
    WindowRect saved;
    std::vector<WindowRect> usable;
    WindowRect want;
  };
  const std::vector<Case> cases = {
      {"inside: kept", {100, 50, 450, 800}, two, {100, 50, 450, 800}},
      {"on the second monitor: kept there", {2000, 40, 300, 533}, two, {2000, 40, 300, 533}},
      {"hanging off the right: pulled in", {1800, 100, 540, 960}, {{0, 0, 1920, 1080}}, {1380, 100, 540, 960}},
      {"above the top: pulled down", {100, -300, 450, 800}, two, {100, 0, 450, 800}},
      {"its monitor is gone: moved to the primary", {4000, 100, 450, 800}, two, {1470, 100, 450, 800}},
      {"taller than the screen now: shrunk to it", {1500, 90, 540, 960}, {{0, 0, 1366, 768}}, {826, 0, 540, 768}},
      {"mostly on the small monitor, too tall for it: shrunk there", {2000, 10, 540, 960}, two,
       {2000, 0, 540, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(engine::sdl::PlaceRemembered(c.saved, c.usable)), Show(c.want));
  }
}

// With a window manager's frame (a title bar of 22 px, 1 px borders) the frame has to fit, and the
// client area is what is placed: a window that fits stays exactly where it was.
TEST(WindowFit, TheFrameFitsInsideTheUsableAreaAndTheClientAreaKeepsItsPlace) {
  const engine::sdl::FrameExtents frame{22, 1, 1, 1};
  const std::vector<WindowRect> laptop = {{0, 0, 1366, 768}};
  struct Case {
    const char* what;
    WindowRect saved, want;
  };
  const std::vector<Case> cases = {
      {"fits, frame and all: kept", {491, 79, 387, 688}, {491, 79, 387, 688}},
      {"its frame sticks out below: moved up", {491, 100, 387, 688}, {491, 79, 387, 688}},
      {"its title bar is above the screen: moved down", {100, 0, 450, 600}, {100, 22, 450, 600}},
      {"as large as the screen: shrunk by the frame", {0, 0, 1366, 768}, {1, 22, 1364, 745}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(engine::sdl::PlaceRemembered(c.saved, laptop, frame)), Show(c.want));
  }
}

TEST(WindowFit, GeometryFileReadsWhatItWritesAndRefusesAnythingElse) {
  using engine::sdl::WindowState;
  for (const WindowState& s : {WindowState{{-1200, 35, 540, 960}}, WindowState{{10, 20, 800, 450}, true, false},
                               WindowState{{10, 20, 800, 450}, false, true}, WindowState{{10, 20, 800, 450}, true, true}})
    EXPECT_EQ(engine::sdl::ParseGeometry(engine::sdl::FormatGeometry(s)), s) << engine::sdl::FormatGeometry(s);
  EXPECT_EQ(engine::sdl::ParseGeometry("10 20 300 400"), (WindowState{{10, 20, 300, 400}}));
  EXPECT_EQ(engine::sdl::ParseGeometry("10 20 300 400 maximized\n"), (WindowState{{10, 20, 300, 400}, true}));
  for (const char* bad : {"", "10 20 300", "10 20 300 400 5", "10 20 300 400x", "a b c d", "10 20 0 400",
                          "10 20 300 400 tall", "10 20 300 400 maximizedfullscreen", "10 20 300 400\nmaximized",
                          "10 20 300 -400", "10 20 99999 400", "10 99999999 300 400", "10 20 3000000000 400",
                          "10,20,300,400"})
    EXPECT_EQ(engine::sdl::ParseGeometry(bad), std::nullopt) << bad;
}

// --- the real window under Xvfb ---------------------------------------------------------------

struct ProbeRun {
  int code = -1;
  std::vector<WindowRect> reports;
  std::string out;
};

class WindowOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tm-window-fit-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0) << "xvfb-run is missing: the set-up installs xvfb";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path geometry() const { return dir_ / "window-geometry"; }

  // One run of the game's window on a screen of `screen` ("1366x768"); no window manager.
  ProbeRun Run(const std::string& screen, const std::string& steps, const std::string& env = "env -u XCOMPOSEFILE") {
    const std::string cmd = env + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 " + screen +
                            "x24' " TM_WINDOW_PROBE " " + geometry().string() + " " + steps + " 2>&1";
    const test_support::ShellResult run = test_support::RunShell(cmd);
    ProbeRun r;
    r.code = run.code;
    r.out = run.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      WindowRect w;
      if (std::sscanf(line.c_str(), "x11 %d %d %d %d", &w.x, &w.y, &w.w, &w.h) == 4) r.reports.push_back(w);
    }
    return r;
  }
  std::string Saved() const {
    std::ifstream in(geometry());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

TEST_F(WindowOnScreen, FirstRunFitsALaptopScreenAndADesktopMonitor) {
  for (auto [screen, w, h] : {std::tuple{"1366x768", 1366, 768}, std::tuple{"1920x1080", 1920, 1080}}) {
    SCOPED_TRACE(screen);
    fs::remove(geometry());
    ProbeRun r = Run(screen, "report@10");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.reports.size(), 1u) << r.out;
    const WindowRect got = r.reports[0];
    EXPECT_GE(got.y, 32) << "room for the title bar: " << Show(got);
    EXPECT_LE(got.y + got.h, h) << "the bottom bar is on screen: " << Show(got);
    EXPECT_LE(got.x + got.w, w) << Show(got);
    EXPECT_GE(got.x, 0) << Show(got);
    EXPECT_GT(got.w, got.h) << "a landscape screen opens the landscape layout: " << Show(got);
    EXPECT_EQ(got.w, w * 4 / 5) << Show(got);
    EXPECT_EQ(Saved(), Show(got)) << "the next run starts from here";
    // The desktop matches the window to its entry by this class.
    EXPECT_NE(r.out.find("class " + engine::sdl::WindowOptions{}.windowClass + "\n"), std::string::npos) << r.out;
  }
}

TEST_F(WindowOnScreen, SizeAndPlaceAreRememberedAcrossRuns) {
  ProbeRun first = Run("1920x1080", "move@5:100,50,450,800 report@15");
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_EQ(first.reports.size(), 1u) << first.out;
  EXPECT_EQ(Show(first.reports[0]), Show({100, 50, 450, 800}));
  EXPECT_EQ(Saved(), "100 50 450 800\n");

  ProbeRun second = Run("1920x1080", "report@10");
  ASSERT_EQ(second.code, 0) << second.out;
  ASSERT_EQ(second.reports.size(), 1u) << second.out;
  EXPECT_EQ(Show(second.reports[0]), Show({100, 50, 450, 800}));

  // On a smaller screen the remembered window no longer fits: it is refitted, not cut off.
  ProbeRun laptop = Run("1366x768", "report@10");
  ASSERT_EQ(laptop.reports.size(), 1u) << laptop.out;
  EXPECT_LE(laptop.reports[0].y + laptop.reports[0].h, 768) << Show(laptop.reports[0]);

  // A damaged file is a log line and the first size, never a failed start.
  std::ofstream(geometry()) << "garbage";
  ProbeRun damaged = Run("1920x1080", "report@10");
  ASSERT_EQ(damaged.code, 0) << damaged.out;
  ASSERT_EQ(damaged.reports.size(), 1u) << damaged.out;
  EXPECT_EQ(Show(damaged.reports[0]), Show({192, 124, 1536, 864}));
  EXPECT_NE(damaged.out.find("window geometry in"), std::string::npos) << damaged.out;
}

TEST_F(WindowOnScreen, FullscreenFillsTheScreenWithoutAWindowManager) {
  ProbeRun toggled = Run("1366x768", "report@5 f11@10 report@25 f11@30 report@45");
  ASSERT_EQ(toggled.code, 0) << toggled.out;
  ASSERT_EQ(toggled.reports.size(), 3u) << toggled.out;
  EXPECT_EQ(Show(toggled.reports[1]), Show({0, 0, 1366, 768})) << "F11 fills the screen";
  EXPECT_EQ(Show(toggled.reports[2]), Show(toggled.reports[0])) << "and F11 again gives the window back";

  fs::remove(geometry());
  ProbeRun started = Run("1920x1080", "--fullscreen report@10");
  ASSERT_EQ(started.code, 0) << started.out;
  ASSERT_EQ(started.reports.size(), 1u) << started.out;
  EXPECT_EQ(Show(started.reports[0]), Show({0, 0, 1920, 1080}));
  // Leaving the game in fullscreen remembers the window it came from, not the screen's size.
  EXPECT_EQ(Saved(), "192 124 1536 864 fullscreen\n");
}

// The window opens without the keyboard's compose table (it costs half the video's start), yet
// keys still arrive through the X server; the player's environment is what the game hands on.
TEST_F(WindowOnScreen, KeysArriveThroughTheXServerAndTheComposeSettingIsLeftAsItWas) {
  ProbeRun r = Run("1366x768", "report@5 xf11@10 report@25");
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(r.reports.size(), 2u) << r.out;
  EXPECT_EQ(Show(r.reports[1]), Show({0, 0, 1366, 768})) << "F11 from the X server fills the screen";
  EXPECT_NE(r.out.find("compose (unset)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("compose /dev/null"), std::string::npos) << "a browser started for a link would lose it: " << r.out;

  ProbeRun own = Run("1366x768", "report@5", "env XCOMPOSEFILE=" + (dir_ / "my-compose").string());
  ASSERT_EQ(own.code, 0) << own.out;
  EXPECT_NE(own.out.find("compose " + (dir_ / "my-compose").string() + "\n"), std::string::npos) << own.out;
}

}  // namespace
