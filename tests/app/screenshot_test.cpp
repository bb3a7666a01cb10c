// The program in a real window under Xvfb: its screenshot shows the scene.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

class Png {
 public:
  explicit Png(const fs::path& file) : s_(IMG_Load(file.c_str())) {
    if (s_) s_ = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_RGBA32, 0);
  }
  ~Png() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  // At a point given as a share of the width and height.
  Pixel At(double fx, double fy) const {
    const int x = static_cast<int>(fx * (s_->w - 1)), y = static_cast<int>(fy * (s_->h - 1));
    const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  SDL_Surface* s_;
};

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Screenshot, DemoSceneInARealWindow) {
  ASSERT_EQ(Shell("command -v xvfb-run >/dev/null"), 0) << "xvfb-run is missing: the set-up installs xvfb";
  const fs::path png = fs::temp_directory_path() / ("tilematch-demo-" + std::to_string(::getpid()) + ".png");
  fs::remove(png);
  const int code = Shell("xvfb-run -a -s '-screen 0 800x1100x24' " + std::string(TM_TILEMATCH) +
                         " --demo --run-seconds 1 --data-dir " + png.string() + ".data --screenshot " + png.string() +
                         " >/dev/null 2>&1");
  ASSERT_EQ(code, 0);
  Png img(png);
  ASSERT_TRUE(img.ok()) << IMG_GetError();
  EXPECT_EQ(img.w(), 540);
  EXPECT_EQ(img.h(), 960);
  // The warm background fills the corners.
  for (auto [fx, fy] : {std::pair{0.02, 0.02}, {0.98, 0.98}}) {
    const Pixel p = img.At(fx, fy);
    EXPECT_GT(p.r, 230);
    EXPECT_GT(p.g, 215);
    EXPECT_LT(p.b, 225);
  }
  // The orange button below the middle (canvas y = -200 of 1280).
  const Pixel button = img.At(0.30, 0.5 + 200.0 / 1280.0);
  EXPECT_GT(button.r, 190);
  EXPECT_LT(button.g, 140);
  EXPECT_LT(button.b, 80);
  // The apple on the card above the middle is red.
  bool red = false;
  for (double dx = -0.05; dx <= 0.05 && !red; dx += 0.01) {
    const Pixel p = img.At(0.5 + dx, 0.5 - 220.0 / 1280.0);
    red = p.r > 180 && p.g < 110 && p.b < 110;
  }
  EXPECT_TRUE(red);
  fs::remove(png);
  fs::remove_all(png.string() + ".data");
}

TEST(Screenshot, LevelInPlayShowsTheTableAndTheHeadsUpDisplay) {
  const fs::path dir = fs::temp_directory_path() / ("tilematch-shot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path png = dir / "level.png";
  const int code = Shell("xvfb-run -a -s '-screen 0 800x1100x24' " + std::string(TM_TILEMATCH) +
                         " --level 25 --seed 3 --accept-privacy-policy --run-seconds 3 --data-dir " + dir.string() + " --screenshot " +
                         png.string() + " >/dev/null 2>&1");
  ASSERT_EQ(code, 0);
  Png img(png);
  ASSERT_TRUE(img.ok()) << IMG_GetError();
  // Card faces are a light cream; over the table they cover a good share of the sampled points,
  // while the bars at the top and the bottom hold none.
  auto cream = [](Pixel p) { return p.r > 225 && p.g > 215 && p.b > 180 && p.r - p.b < 70; };
  int onTable = 0, samples = 0;
  for (double fy = 0.2; fy <= 0.85; fy += 0.01)
    for (double fx = 0.05; fx <= 0.95; fx += 0.01, ++samples) onTable += cream(img.At(fx, fy));
  EXPECT_GT(onTable, samples / 20) << onTable << " of " << samples;
  int inBars = 0;
  for (double fx = 0.3; fx <= 0.7; fx += 0.01) inBars += cream(img.At(fx, 0.005)) + cream(img.At(fx, 0.995));
  EXPECT_EQ(inBars, 0);
  fs::remove_all(dir);
}
