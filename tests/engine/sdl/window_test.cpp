// A scripted run in a real (offscreen) window, checked on its screenshot: colours of plain and
// SVG and PNG pictures, tint, alpha, the fill cut, emoji, text alignment, letterbox and clipping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/engine.hpp"
#include "engine/frame_waker.hpp"
#include "engine/ui.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/sdl/window.hpp"
#include "sdl_fixture.hpp"

using namespace engine;
using namespace sdltest;

namespace {

GameObject* Put(GameObject* root, const std::string& name, Rect r) {
  GameObject* o = root->AddChild(name);
  o->localPosition = {r.x, r.y};
  o->size = {r.w, r.h};
  return o;
}

Image* PutImage(GameObject* root, const std::string& name, Rect r, const std::string& sprite, Color c = {}) {
  auto* img = Put(root, name, r)->AddComponent<Image>();
  if (!sprite.empty()) img->sprite = MakeSprite(sprite);
  img->color = c;
  return img;
}

Text* PutText(GameObject* root, const std::string& name, Rect r, const std::string& s, TextAlign a) {
  auto* t = Put(root, name, r)->AddComponent<Text>();
  t->text = s;
  t->align = a;
  t->fontSize = 60;
  t->bold = true;
  t->color = {0, 0, 0, 1};
  return t;
}

// A 640 x 640 window shows the 720 x 1280 canvas at half size between bars 140 pixels wide.
constexpr int kWin = 640;
int Px(float cx) { return static_cast<int>(140 + (cx + 360) * 0.5f); }
int Py(float cy) { return static_cast<int>((640 - cy) * 0.5f); }

const char* kBg = "bg";  // (230, 204, 153)

struct Dark {
  int left = 0, right = 0;  // dark pixels in the left and right thirds of a row of text
};
Dark DarkPixels(const Picture& pic, float cy, float h) {
  Dark d;
  for (int y = Py(cy + h / 2); y < Py(cy - h / 2); ++y)
    for (int x = Px(-300); x < Px(300); ++x) {
      const Rgba c = pic.At(x, y);
      if (c.r + c.g + c.b >= 150) continue;
      if (x < Px(-100)) ++d.left;
      if (x > Px(100)) ++d.right;
    }
  return d;
}

// Quits in the first frame that sees a flag another thread raised, as the ads wrapper's frames
// raise an ad's events.
struct QuitOnFlag : ComponentT<QuitOnFlag> {
  std::atomic<bool>* flag = nullptr;
  void Update(float) override {
    if (flag->load()) engine().Quit();
  }
};

}  // namespace

TEST(Window, AWakeFromAnotherThreadRunsTheFrameOfAStillWindowAtOnce) {
  UseHeadlessDrivers();
  TempDir dir;
  Engine eng;
  std::atomic<bool> flag{false};
  eng.RegisterScene("still", [&](Scene& s) { s.root()->AddChild("q")->AddComponent<QuitOnFlag>()->flag = &flag; });
  eng.LoadScene(0);
  sdl::WindowOptions opt;
  opt.width = opt.height = 200;
  opt.assetsRoot = dir.path;
  opt.audio = false;
  std::chrono::steady_clock::time_point raised;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the window is asleep by then
    raised = std::chrono::steady_clock::now();
    flag = true;
    WakeFrames();
  });
  const int code = sdl::Run(eng, opt);
  const auto late = std::chrono::steady_clock::now() - raised;
  other.join();
  EXPECT_EQ(code, 0);
  // Nothing is due on this screen: unwoken, the window would sleep out its longest idle sleep
  // (seconds) before a frame saw the flag.
  EXPECT_LT(late, std::chrono::seconds(2));
}

TEST(Window, ScriptedRunSavesAScreenshotOfTheScene) {
  UseHeadlessDrivers();
  TempDir dir;
  dir.Write("art/blue.svg", SquareSvg("#0000ff"));
  dir.Write("art/white.svg", SquareSvg("#ffffff"));
  WritePng(dir.path / "art/magenta.png", 255, 0, 255);
  // The game's own art, when it is there, must render too.
  const std::filesystem::path coin = std::filesystem::path(TM_SOURCE_DIR) / "assets/art/coin.svg";
  const bool haveCoin = std::filesystem::exists(coin);
  if (haveCoin) std::filesystem::copy_file(coin, dir.path / "art/coin.svg");

  Engine eng;
  eng.RegisterScene("shot", [&](Scene& s) {
    GameObject* root = s.root();
    PutImage(root, kBg, {0, 0, 720, 1280}, "", {0.9f, 0.8f, 0.6f, 1});
    PutImage(root, "red", {-200, 400, 200, 200}, "", {1, 0, 0, 1});
    PutImage(root, "svg", {200, 400, 200, 200}, "art/blue.svg");
    PutImage(root, "tinted", {-200, 100, 200, 200}, "art/white.svg", {0, 1, 0, 1});
    PutImage(root, "glass", {200, 100, 200, 200}, "", {1, 0, 0, 0.5f});
    PutImage(root, "png", {0, 250, 100, 100}, "art/magenta.png");
    PutImage(root, "half", {0, -100, 400, 100}, "art/blue.svg")->SetFill(0.5f);
    PutImage(root, "overhang", {-400, -250, 200, 100}, "", {0, 0, 0, 1});
    PutImage(root, "apple", {200, -300, 300, 100}, "emoji:\xF0\x9F\x8D\x8E");
    if (haveCoin) PutImage(root, "coin", {-200, -300, 120, 120}, "art/coin.svg");
    PutText(root, "left", {0, -450, 600, 100}, "WWW", TextAlign::Left);
    PutText(root, "right", {0, -560, 600, 100}, "WWW", TextAlign::Right);
  });
  eng.LoadScene(0);

  sdl::WindowOptions opt;
  opt.width = opt.height = kWin;
  opt.assetsRoot = dir.path;
  opt.runSeconds = 0.2;
  opt.screenshot = (dir.path / "shot.png").string();
  opt.audio = false;
  LogCapture log;
  ASSERT_EQ(sdl::Run(eng, opt), 0);
  EXPECT_NEAR(eng.Now(), 0.2, 1e-6);  // fixed 1/60 s frames
  EXPECT_EQ(log.Count("not found"), 0);
  EXPECT_EQ(log.Count("cannot"), 0);

  Picture pic(*opt.screenshot);
  ASSERT_EQ(pic.w(), kWin);
  ASSERT_EQ(pic.h(), kWin);
  const auto bar = sdl::kLetterboxColor;
  EXPECT_TRUE(ColorIs(pic, 20, 320, bar.r, bar.g, bar.b, 0));
  EXPECT_TRUE(ColorIs(pic, 620, 320, bar.r, bar.g, bar.b, 0));
  EXPECT_TRUE(ColorIs(pic, Px(0), Py(-200), 230, 204, 153));
  EXPECT_TRUE(ColorIs(pic, Px(-200), Py(400), 255, 0, 0));
  EXPECT_TRUE(ColorIs(pic, Px(200), Py(400), 0, 0, 255));
  EXPECT_TRUE(ColorIs(pic, Px(-200), Py(100), 0, 255, 0));      // white art tinted green
  EXPECT_TRUE(ColorIs(pic, Px(200), Py(100), 242, 102, 76, 4));   // half-transparent red over the background
  EXPECT_TRUE(ColorIs(pic, Px(0), Py(250), 255, 0, 255));
  // Fill 0.5 draws the left half of the picture and nothing of the right.
  EXPECT_TRUE(ColorIs(pic, Px(-190), Py(-100), 0, 0, 255));
  EXPECT_TRUE(ColorIs(pic, Px(-10), Py(-100), 0, 0, 255));
  EXPECT_TRUE(ColorIs(pic, Px(10), Py(-100), 230, 204, 153));
  EXPECT_TRUE(ColorIs(pic, Px(190), Py(-100), 230, 204, 153));
  // Whatever lies beyond the canvas edge stays off the bars.
  EXPECT_TRUE(ColorIs(pic, Px(-340), Py(-250), 0, 0, 0));
  EXPECT_TRUE(ColorIs(pic, Px(-440), Py(-250), bar.r, bar.g, bar.b, 0));
  // The emoji keeps its aspect: a square in the middle of the wide rectangle, colourful inside.
  EXPECT_TRUE(ColorIs(pic, Px(70), Py(-300), 230, 204, 153));
  EXPECT_TRUE(ColorIs(pic, Px(330), Py(-300), 230, 204, 153));
  int colourful = 0;
  for (int y = Py(-260); y < Py(-340); ++y)
    for (int x = Px(160); x < Px(240); ++x) {
      const Rgba c = pic.At(x, y);
      colourful += c.r > 150 && c.g < 90 && c.b < 90;  // the apple is red
    }
  EXPECT_GT(colourful, 200);
  if (haveCoin) {
    int changed = 0;
    for (int y = Py(-250); y < Py(-350); ++y)
      for (int x = Px(-250); x < Px(-150); ++x) changed += !Near(pic.At(x, y), 230, 204, 153, 30);
    EXPECT_GT(changed, 100);
  }
  // Texts are drawn in their colour and where their alignment puts them.
  const Dark left = DarkPixels(pic, -450, 100), right = DarkPixels(pic, -560, 100);
  EXPECT_GT(left.left, 100);
  EXPECT_EQ(left.right, 0);
  EXPECT_GT(right.right, 100);
  EXPECT_EQ(right.left, 0);
}

TEST(Window, AScreenshotThatCannotBeWrittenIsALogLineNotAFailure) {
  UseHeadlessDrivers();
  Engine eng;
  eng.RegisterScene("s", [](Scene&) {});
  eng.LoadScene(0);
  sdl::WindowOptions opt;
  opt.width = 100;
  opt.height = 100;
  opt.runSeconds = 1.0 / 60;
  opt.screenshot = "/nonexistent-folder/shot.png";
  opt.audio = false;
  LogCapture log;
  EXPECT_EQ(sdl::Run(eng, opt), 0);
  EXPECT_EQ(log.Count("cannot save the screenshot"), 1);
}
