// The screens in a real window under Xvfb: each screenshot shows what its screen must show.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

// A screenshot read back, sampled at canvas points (720 x 1280, origin at the centre, y up).
class Shot {
 public:
  explicit Shot(const fs::path& file) : s_(IMG_Load(file.c_str())) {
    if (s_) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s_);
      s_ = rgba;
    }
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  Pixel At(float cx, float cy) const {
    const int x = static_cast<int>((cx / 720.0f + 0.5f) * static_cast<float>(s_->w - 1));
    const int y = static_cast<int>((0.5f - cy / 1280.0f) * static_cast<float>(s_->h - 1));
    const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  /// How many sampled points of a canvas box are near white (text, light icons).
  int WhiteIn(float cx, float cy, float w, float h) const {
    int n = 0;
    for (float y = cy - h / 2; y <= cy + h / 2; y += 2)
      for (float x = cx - w / 2; x <= cx + w / 2; x += 2) {
        const Pixel p = At(x, y);
        n += p.r > 235 && p.g > 235 && p.b > 235;
      }
    return n;
  }

 private:
  SDL_Surface* s_;
};

bool Green(Pixel p) { return p.g > p.r + 40 && p.g > p.b + 40; }
bool Gold(Pixel p) { return p.r > 220 && p.g > 150 && p.b < 110; }
bool Orange(Pixel p) { return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 100; }
// An open level button: its warm orange face (lighter at the top).
bool Warm(Pixel p) { return p.r > 230 && p.g > 110 && p.g < 215 && p.b < 120; }
bool Grey(Pixel p) { return std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 40 && p.b > 90; }

std::string Show(Pixel p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class Screens : public ::testing::Test {
 protected:
  // Takes the game to `state` and saves its window; the picture stays for the test to read.
  fs::path Take(const std::string& state) {
    const fs::path png = fs::temp_directory_path() / ("tilematch-screen-" + state + "-" + std::to_string(::getpid()) + ".png");
    fs::remove(png);
    const std::string cmd = "xvfb-run -a -s '-screen 0 800x1000x24' " + std::string(TM_SHOTS) + " " + state + " " +
                            png.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    taken_.push_back(png);
    return png;
  }
  void TearDown() override {
    for (const auto& p : taken_) fs::remove(p);
  }
  std::vector<fs::path> taken_;
};

TEST_F(Screens, TheOverlayFillsItsBarFromTheLeft) {
  Shot s(Take("overlay"));  // one second of four
  ASSERT_TRUE(s.ok());
  const Pixel filled = s.At(-200, -300), empty = s.At(150, -300);
  EXPECT_TRUE(Orange(filled)) << Show(filled);
  EXPECT_GT(empty.b, filled.b + 60) << Show(empty) << " vs " << Show(filled);
  EXPECT_GT(s.WhiteIn(0, 148, 360, 50), 40);  // the title on the ribbon
}

TEST_F(Screens, HomeShowsPlayAndItsRowOfButtons) {
  Shot s(Take("home"));
  ASSERT_TRUE(s.ok());
  const Pixel play = s.At(-130, -40);
  EXPECT_TRUE(Green(play)) << Show(play);
  EXPECT_TRUE(Orange(s.At(-85 + 42, -330))) << Show(s.At(-43, -330));  // rate, orange
  EXPECT_GT(s.WhiteIn(-255, -330 - 74, 120, 30), 10);             // the settings caption
}

TEST_F(Screens, TheLevelSelectShowsTheStarTotalOneOpenLevelAndLockedCovers) {
  Shot s(Take("levels"));
  ASSERT_TRUE(s.ok());
  EXPECT_GT(s.WhiteIn(40, 470, 200, 40), 60);  // "0 / 2997"
  const Pixel open = s.At(-210, 410), locked = s.At(210, 410);
  EXPECT_TRUE(Warm(open)) << Show(open);
  EXPECT_TRUE(Grey(locked)) << Show(locked);
  EXPECT_TRUE(Grey(s.At(-210, -290))) << Show(s.At(-210, -290));
}

TEST_F(Screens, AMiddlePageShowsItsEarnedStars) {
  Shot s(Take("levels-middle"));  // page 34: levels 496 to 510, 496 won with three stars
  ASSERT_TRUE(s.ok());
  const float k = 150.0f / 160.0f;
  const Pixel third = s.At(-210 + 40 * k, 350 - 47 * k);
  EXPECT_TRUE(Gold(third)) << Show(third);
  // Level 500 is open and has no star yet; 501 is locked.
  const Pixel none = s.At(0 + 40 * k, 180 - 47 * k);
  EXPECT_FALSE(Gold(none)) << Show(none);
  EXPECT_TRUE(Warm(s.At(0, 180 + 60))) << Show(s.At(0, 240));
  EXPECT_TRUE(Grey(s.At(210, 180 + 60))) << Show(s.At(210, 240));
}

TEST_F(Screens, TheWinDialogShowsTwoStarsOfThree) {
  Shot s(Take("win"));
  ASSERT_TRUE(s.ok());
  const Pixel second = s.At(0, 30 + 150 + 20), third = s.At(150, 30 + 150 - 10);
  EXPECT_TRUE(Gold(second)) << Show(second);
  EXPECT_FALSE(Gold(third)) << Show(third);
  EXPECT_TRUE(Green(s.At(190, 30 - 230 - 30))) << Show(s.At(190, -230));  // next
}

TEST_F(Screens, ThePauseDialogShowsResumeAndAnEmptyTipBox) {
  Shot s(Take("pause"));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(Green(s.At(-110, 30 + 170))) << Show(s.At(-110, 200));
  EXPECT_FALSE(Green(s.At(-170, 30 - 175))) << Show(s.At(-170, -145));  // tips stay shut
}

TEST_F(Screens, TheTipPageShowsAPictureATextAndItsTickedBox) {
  Shot s(Take("tip"));
  ASSERT_TRUE(s.ok());
  const Pixel table = s.At(0, 30 + 150 + 92);  // the picture's wooden table
  EXPECT_NEAR(table.r, 201, 30);
  EXPECT_NEAR(table.g, 138, 30);
  EXPECT_NEAR(table.b, 75, 30);
  EXPECT_TRUE(Green(s.At(-200, 30 - 185))) << Show(s.At(-200, -155));  // the first run ticked it
}

TEST_F(Screens, TheSettingsDialogShowsFullVolumesAndTheSwitchOn) {
  Shot s(Take("settings"));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(Orange(s.At(-40, 30 + 190))) << Show(s.At(-40, 220));   // music fill
  EXPECT_TRUE(Orange(s.At(-40, 30 + 110))) << Show(s.At(-40, 140));   // effects fill
  EXPECT_TRUE(Green(s.At(165, 30 - 210))) << Show(s.At(165, -180));   // highlight on
}

}  // namespace
