// The focus ring in a real (offscreen) window: drawn in its colour around the focused card, on
// top of the table. The screenshot stays in the build tree for a look by eye.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/focus.hpp"
#include "engine/sdl/viewport.hpp"
#include "engine/sdl/window.hpp"
#include "play_support.hpp"

namespace {

using namespace play_test;

// Owns the converted surface and frees it in the destructor, so keep one Shot per picture and
// don't copy it. After a failed load or conversion s stays null.
struct Shot {
  SDL_Surface* s = nullptr;
  explicit Shot(const std::string& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      // Fixes the byte order to R, G, B, A, four bytes a pixel, which IsBand relies on whatever
      // format the PNG was stored in.
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Shot() {
    if (s) SDL_FreeSurface(s);
  }
  // Takes a point in window pixels, truncated to whole ones; a point outside the picture, or no
  // picture, counts as not band.
  bool IsBand(engine::Vec2 p) const {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
    const auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    const engine::Color band = engine::FocusRingStyle{}.band;
    return std::abs(px[0] - band.r * 255) < 12 && std::abs(px[1] - band.g * 255) < 12 && std::abs(px[2] - band.b * 255) < 12;
  }
};

TEST(FocusRingOnScreen, TheRingIsDrawnAroundTheFocusedCard) {
  // The 0 keeps a video driver already set in the environment, while the 1 below forces the dummy
  // audio driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Game g;
  for (double t = 0; t < 2.0; t += kFrame) g.eng.Frame(kFrame);  // the table is laid and shown
  engine::KeyPress right;
  right.key = engine::Key::Right;
  g.eng.PushKey(right);
  g.eng.Frame(kFrame);
  engine::Button* focused = g.eng.focus().Shown(*g.eng.scene());
  ASSERT_NE(focused, nullptr);
  const engine::Rect r = focused->gameObject()->WorldRect();

  const std::filesystem::path png = std::filesystem::path(TM_BINARY_DIR) / "keyboard-focus-ring.png";
  // A picture left by an earlier run must not pass for this one.
  std::filesystem::remove(png);
  engine::sdl::WindowOptions opt;
  opt.width = 540;
  opt.height = 960;
  opt.runSeconds = 0.2;
  opt.screenshot = png.string();
  opt.audio = false;
  opt.assetsRoot = std::filesystem::path(TM_SOURCE_DIR) / "assets";
  ASSERT_EQ(engine::sdl::Run(g.eng, opt), 0);
  ASSERT_EQ(g.eng.focus().Shown(*g.eng.scene()), focused) << "the window run left the focus alone";

  Shot shot(png.string());
  ASSERT_NE(shot.s, nullptr) << IMG_GetError();
  // Must match the window size above: 540/720 and 960/1280 both give a scale of 0.75.
  const auto view = engine::sdl::Viewport::Fit({720, 1280}, 540, 960);
  const engine::FocusRingStyle style;
  // For example, a gap of 4 and a band of 6 would give 4 + 3 = 7 units out from the card's edge.
  const float out = style.gap + style.bandWidth / 2;  // the band's middle, outside the card
  const engine::Vec2 sides[] = {{r.x, r.y + r.h / 2 + out}, {r.x, r.y - r.h / 2 - out},
                                {r.x - r.w / 2 - out, r.y}, {r.x + r.w / 2 + out, r.y}};
  for (const engine::Vec2& p : sides) EXPECT_TRUE(shot.IsBand(view.CanvasToPoint(p))) << p.x << "," << p.y;
  EXPECT_FALSE(shot.IsBand(view.CanvasToPoint({r.x, r.y}))) << "the card itself shows through";
  std::cout << "focus ring screenshot: " << png.string() << "\n";
}

}  // namespace
