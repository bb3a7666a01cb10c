// The painter's texture caches, on a software renderer drawing into a plain surface.
#include <SDL_ttf.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "engine/sdl/faces_on_demand.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/sdl/text_layout.hpp"
#include "sdl_fixture.hpp"

using namespace engine;
using namespace sdltest;

namespace {

struct PainterTest : ::testing::Test {
  TempDir dir;
  SDL_Surface* target = nullptr;
  SDL_Renderer* ren = nullptr;
  Scene scene{"p"};
  Text* label = nullptr;

  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    target = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    ren = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(ren, nullptr);
    // Stripes one tenth wide: sharp at any size when rasterised at that size.
    dir.Write("art/stripes.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
              "<rect width=\"10\" height=\"10\" fill=\"#ffffff\"/><rect x=\"0\" width=\"1\" height=\"10\" fill=\"#000000\"/>"
              "</svg>");
    WritePng(dir.path / "art/dot.png", 10, 200, 10);
    GameObject* root = scene.root();
    GameObject* art = root->AddChild("art");
    art->size = {200, 200};
    art->AddComponent<Image>()->sprite = MakeSprite("art/stripes.svg");
    GameObject* dot = root->AddChild("dot");
    dot->localPosition = {0, 300};
    dot->size = {50, 50};
    dot->AddComponent<Image>()->sprite = MakeSprite("art/dot.png");
    GameObject* pear = root->AddChild("pear");
    pear->localPosition = {0, -300};
    pear->size = {100, 100};
    pear->AddComponent<Image>()->sprite = MakeSprite("emoji:\xF0\x9F\x8D\x90");
    GameObject* text = root->AddChild("label");
    text->localPosition = {0, 500};
    text->size = {600, 80};
    label = text->AddComponent<Text>();
    label->text = "Level 12";
  }
  void TearDown() override {
    if (ren) SDL_DestroyRenderer(ren);
    if (target) SDL_FreeSurface(target);
    TTF_Quit();
  }
  sdl::Viewport View(float scale) {
    return sdl::Viewport::Fit({720, 1280}, static_cast<int>(720 * scale), static_cast<int>(1280 * scale));
  }
  void Draw(sdl::Painter& p, float scale = 1.0f) { p.Draw(BuildDrawList(scene), View(scale)); }
};

}  // namespace

TEST_F(PainterTest, EachPictureAndTextIsMadeOnceAndTintedWithoutRemaking) {
  sdl::Painter p(ren, dir.path);
  for (int i = 0; i < 5; ++i) Draw(p);
  EXPECT_EQ(p.stats().svgRenders, 1);
  EXPECT_EQ(p.stats().imageLoads, 1);
  EXPECT_EQ(p.stats().emojiRenders, 1);
  EXPECT_EQ(p.stats().emojiScales, 1);
  EXPECT_EQ(p.stats().textRenders, 1);
  EXPECT_EQ(p.textureCount(), 4u);

  label->color = {1, 0, 0, 0.5f};  // colour and alpha are applied when drawing
  scene.Find("art")->GetComponent<Image>()->color = {0, 1, 0, 1};
  Draw(p);
  EXPECT_EQ(p.stats().textRenders, 1);
  EXPECT_EQ(p.stats().svgRenders, 1);

  label->text = "Level 13";
  Draw(p);
  EXPECT_EQ(p.stats().textRenders, 2);
}

TEST_F(PainterTest, AfterAResizeArtIsRasterisedAtTheNewSizeOnceItHolds) {
  sdl::Painter::Options keepNothing;
  keepNothing.supersededMs = 0;
  sdl::Painter p(ren, dir.path, keepNothing);
  Draw(p, 0.5f);
  ASSERT_EQ(p.stats().svgRenders, 1);
  // First frame at the new size: the old texture stands in, scaled, and a redraw is asked for.
  Draw(p, 1.0f);
  EXPECT_EQ(p.stats().svgRenders, 1);
  EXPECT_TRUE(p.wantsRedraw());
  Draw(p, 1.0f);
  EXPECT_EQ(p.stats().svgRenders, 2);
  EXPECT_EQ(p.stats().textRenders, 2);
  EXPECT_EQ(p.stats().emojiScales, 2);
  EXPECT_EQ(p.stats().emojiRenders, 1);  // every size is scaled from the one glyph
  EXPECT_FALSE(p.wantsRedraw());
  // The old sizes are let go: one texture per picture.
  EXPECT_EQ(p.textureCount(), 4u);

  // Rendered at 200 px, the 20 px stripe has a hard edge: black then white within two pixels.
  Picture pic(target);
  const int y = 640;
  const int x0 = 360 - 100;  // left edge of the art
  EXPECT_TRUE(ColorIs(pic, x0 + 10, y, 0, 0, 0, 10));
  EXPECT_TRUE(ColorIs(pic, x0 + 21, y, 255, 255, 255, 10));
}

TEST_F(PainterTest, NewArtBeyondOneDrawsTimeComesInTheNextDrawsEachMadeOnce) {
  auto pixels = [&] {
    SDL_RenderFlush(ren);
    const auto* bytes = static_cast<const Uint8*>(target->pixels);
    return std::vector<Uint8>(bytes, bytes + static_cast<std::size_t>(target->pitch) * target->h);
  };
  std::vector<Uint8> whole;
  {
    sdl::Painter all(ren, dir.path);
    Draw(all);
    EXPECT_FALSE(all.deferred());
    whole = pixels();
  }
  // A budget any one picture spends: each draw makes one new picture and puts the rest off.
  sdl::Painter::Options tight;
  tight.makeBudgetMs = 1e-9;
  for (bool keepsPixels : {false, true}) {
    SCOPED_TRACE(keepsPixels ? "repainting what changed" : "drawing everything");
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 0);
    SDL_RenderClear(ren);
    sdl::Painter p(ren, dir.path, tight);
    Draw(p);
    EXPECT_TRUE(p.deferred());
    EXPECT_NE(pixels(), whole);
    int draws = 1;
    while (p.deferred() && draws < 20) {
      if (keepsPixels)
        p.DrawChanges(BuildDrawList(scene), View(1.0f));
      else
        Draw(p);
      ++draws;
    }
    EXPECT_FALSE(p.deferred());
    EXPECT_GE(draws, 4);  // the art, the dot, the pear and the label: one a draw
    EXPECT_EQ(pixels(), whole);
    EXPECT_EQ(p.stats().svgRenders, 1);
    EXPECT_EQ(p.stats().imageLoads, 1);
    EXPECT_EQ(p.stats().emojiRenders, 1);
    EXPECT_EQ(p.stats().textRenders, 1);
  }
}

TEST_F(PainterTest, AScaleAnimationDoesNotRasteriseEveryFrame) {
  sdl::Painter p(ren, dir.path);
  Draw(p);
  GameObject* art = scene.Find("art");
  for (int i = 1; i <= 20; ++i) {
    art->localScale = {1.0f + i * 0.02f, 1.0f + i * 0.02f};
    Draw(p);
  }
  EXPECT_EQ(p.stats().svgRenders, 1);
  EXPECT_TRUE(p.wantsRedraw());
  Draw(p);  // the size held for a second draw: now it is made sharp
  EXPECT_EQ(p.stats().svgRenders, 2);
  EXPECT_FALSE(p.wantsRedraw());
}

TEST_F(PainterTest, BrokenOrMissingPicturesLogOnceAndAreNotRetried) {
  dir.Write("art/broken.svg", "this is no svg");
  dir.Write("art/broken.png", "\x89PNG but not really");
  GameObject* root = scene.root();
  for (const char* path : {"art/missing.svg", "art/broken.svg", "art/missing.png", "art/broken.png"}) {
    GameObject* o = root->AddChild(path);
    o->size = {40, 40};
    o->AddComponent<Image>()->sprite = MakeSprite(path);
  }
  LogCapture log;
  sdl::Painter p(ren, dir.path);
  for (int i = 0; i < 3; ++i) Draw(p);
  EXPECT_EQ(log.lines.size(), 4u);
  for (const char* path : {"art/missing.svg", "art/broken.svg", "art/missing.png", "art/broken.png"})
    EXPECT_EQ(log.Count(path), 1) << path;
  EXPECT_EQ(p.stats().svgRenders, 1);  // only the good art
  EXPECT_EQ(p.stats().imageLoads, 1);
}

TEST_F(PainterTest, DamagedArtAndFontsAreNamedOnceWithTheirReason) {
  // A background cut short drew black without a word; an empty font was reported as not found.
  dir.Write("art/cut.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"40\" height=\"4");
  dir.Write("art/empty.svg", "");
  std::filesystem::create_directories(dir.path / "fonts");
  dir.Write("fonts/empty.ttf", "");
  for (const char* path : {"art/cut.svg", "art/empty.svg"}) {
    GameObject* o = scene.root()->AddChild(path);
    o->size = {40, 40};
    o->AddComponent<Image>()->sprite = MakeSprite(path);
  }
  label->font = "fonts/empty.ttf";
  LogCapture log;
  sdl::Painter p(ren, dir.path);
  for (int i = 0; i < 3; ++i) Draw(p);
  EXPECT_EQ(log.Count("cannot draw art/cut.svg: the file ends before its closing </svg>"), 1);
  EXPECT_EQ(log.Count("cannot draw art/empty.svg: the file is empty"), 1);
  EXPECT_EQ(log.Count("cannot load font fonts/empty.ttf: the file is empty; using the default font"), 1);
  EXPECT_EQ(log.Count("not found"), 0);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(p.stats().textRenders, 1);  // the text still drawn, in the default font
}

TEST_F(PainterTest, AMissingFontFallsBackToTheDefault) {
  label->font = "fonts/none.ttf";
  LogCapture log;
  sdl::Painter p(ren, dir.path);
  Draw(p);
  Draw(p);
  EXPECT_EQ(log.Count("font not found: fonts/none.ttf"), 1);
  EXPECT_EQ(p.stats().textRenders, 1);
}

TEST_F(PainterTest, OnlyWhatChangedIsRepaintedAndWhatItLeftBehindIsCleared) {
  label->color = {1, 1, 1, 1};
  sdl::Painter p(ren, dir.path);
  Draw(p);
  // A mark put straight into the target, away from every item: a full repaint would erase it.
  const SDL_Rect mark{10, 10, 4, 4};
  SDL_FillRect(target, &mark, SDL_MapRGB(target->format, 255, 0, 255));
  auto bright = [&](int x0, int x1) {
    Picture pic(target);
    int n = 0;
    for (int y = 100; y < 180; ++y)
      for (int x = x0; x < x1; ++x) n += pic.At(x, y).r > 128;
    return n;
  };
  EXPECT_EQ(bright(440, 500), 0);

  label->text = "Level 12345678";  // wider than before
  EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
  EXPECT_GT(bright(440, 500), 0);
  label->text = "L";  // the old, wider text must not linger
  EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
  EXPECT_EQ(bright(200, 340) + bright(380, 520), 0);
  EXPECT_GT(bright(340, 380), 0);
  EXPECT_FALSE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));  // nothing changed

  Picture pic(target);
  EXPECT_TRUE(ColorIs(pic, 11, 11, 255, 0, 255, 0));
  // The stripes art in the middle was not touched either, and is still there.
  EXPECT_TRUE(ColorIs(pic, 270, 640, 0, 0, 0, 10));
  EXPECT_EQ(p.stats().svgRenders, 1);
}

TEST_F(PainterTest, ATickingClockIsLaidFromGlyphsAndRepaintsLikeAFullDraw) {
  GameObject* box = scene.root()->AddChild("clock");
  box->localPosition = {0, 380};
  box->size = {300, 70};
  Text* clock = box->AddComponent<Text>();
  clock->text = "00 : 00";
  clock->color = {1, 1, 1, 1};
  clock->bold = true;
  sdl::Painter p(ren, dir.path);
  Draw(p);
  const int firstRenders = p.stats().textRenders;
  GameObject* dot = scene.Find("dot");
  for (int s = 1; s <= 75; ++s) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d : %02d", s / 60, s % 60);
    clock->text = buf;
    // Now and then something under the clock moves too, so repaints overlap.
    if (s % 20 == 0) dot->localPosition = {static_cast<float>(s), 380};
    EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f))) << buf;
  }
  // Once every digit has been seen nothing more is rendered: at most the ten digits, ':' and ' '.
  EXPECT_LE(p.stats().textRenders - firstRenders, 12);
  EXPECT_EQ(p.stats().svgRenders, 1);

  SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* other = SDL_CreateSoftwareRenderer(fresh);
  ASSERT_NE(other, nullptr);
  {
    sdl::Painter full(other, dir.path);
    full.Draw(BuildDrawList(scene), View(1.0f));
    SDL_RenderFlush(other);
  }
  SDL_RenderFlush(ren);
  Picture a(target), b(fresh);
  int differ = 0, lit = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x) {
      const Rgba pa = a.At(x, y), pb = b.At(x, y);
      differ += pa.r != pb.r || pa.g != pb.g || pa.b != pb.b;
      lit += y >= 225 && y < 295 && pa.r > 128;  // the clock's row
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lit, 100);  // the clock is there at all
  SDL_DestroyRenderer(other);
  SDL_FreeSurface(fresh);
}

TEST_F(PainterTest, AStillScreenLetsItsEmojiGlyphGoWithoutDrawing) {
  sdl::Painter::Options soon;
  soon.glyphMs = 50;
  sdl::Painter p(ren, dir.path, soon);
  Draw(p);
  ASSERT_EQ(p.stats().emojiRenders, 1);
  SDL_Delay(120);
  EXPECT_EQ(p.glyphCount(), 1u);
  EXPECT_TRUE(p.emojiFontOpen());
  p.Sweep();  // nothing draws on a still screen
  EXPECT_EQ(p.glyphCount(), 0u);
  EXPECT_FALSE(p.emojiFontOpen());
  Draw(p, 0.5f);
  Draw(p, 0.5f);  // the first draw at a new size shows a stand-in
  EXPECT_EQ(p.stats().emojiRenders, 2);
  Picture pic(target);
  int lit = 0;  // the font opened again: the pear is there at its new size
  for (int y = 450; y < 490; ++y)
    for (int x = 180; x < 220; ++x) lit += pic.At(x, y).g > 100;
  EXPECT_GT(lit, 50);
}

TEST_F(PainterTest, AChangeThatLandsOnTheSamePixelsRepaintsNothing) {
  sdl::Painter p(ren, dir.path);
  Draw(p);
  Image* bar = scene.Find("art")->GetComponent<Image>();
  bar->fillAmount = 0.9999f;  // a score bar draining by a point: less than a pixel
  bar->color = {1.0f, 1.0f, 0.999f, 1.0f};
  EXPECT_FALSE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
  bar->fillAmount = 0.5f;
  EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
  // The art's own square (where its cut-off half must be cleared), not the whole canvas.
  EXPECT_EQ(p.changed().w, 200);
  EXPECT_EQ(p.changed().h, 200);
  bar->color = {1.0f, 0.5f, 1.0f, 1.0f};
  EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
}

TEST_F(PainterTest, AnEmojiGlyphIsLetGoOnceScaledAndMadeAgainOnlyForANewSize) {
  sdl::Painter::Options soon;
  soon.glyphMs = 0;
  sdl::Painter p(ren, dir.path, soon);
  for (int i = 0; i < 3; ++i) Draw(p);
  EXPECT_EQ(p.stats().emojiRenders, 1);
  EXPECT_EQ(p.stats().emojiScales, 1);
  // The pear moves: its texture at that size still serves, no glyph is needed.
  scene.Find("pear")->localPosition = {40, -300};
  EXPECT_TRUE(p.DrawChanges(BuildDrawList(scene), View(1.0f)));
  EXPECT_EQ(p.stats().emojiRenders, 1);
  // A new size is scaled from the glyph, drawn again from the font.
  Draw(p, 0.5f);
  Draw(p, 0.5f);
  EXPECT_EQ(p.stats().emojiRenders, 2);
  EXPECT_EQ(p.stats().emojiScales, 2);
  Picture pic(target);
  int lit = 0;  // the pear is there at its new size, 50 pixels round (200, 470)
  for (int y = 450; y < 490; ++y)
    for (int x = 180; x < 220; ++x) lit += pic.At(x, y).g > 100;
  EXPECT_GT(lit, 50);
}

namespace {

// The first and last columns of the canvas's rows [y0, y1) that hold a bright pixel.
std::pair<int, int> LitColumns(SDL_Surface* target, int y0, int y1) {
  Picture pic(target);
  int first = -1, last = -1;
  for (int x = 0; x < pic.w(); ++x)
    for (int y = y0; y < y1; ++y)
      if (pic.At(x, y).r > 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

TEST_F(PainterTest, TextsFromGlyphsKeepTheirSpacesAsTheFullLayoutDoes) {
  label->color = {1, 1, 1, 1};
  label->bold = true;
  struct Case {
    const char* shown;
    const char* squeezed;
  };
  for (const Case c : {Case{"38 / 2997", "38/2997"}, Case{"04 : 05", "04:05"}}) {
    SCOPED_TRACE(c.shown);
    auto extent = [&](const std::string& s) {
      label->text = s;
      sdl::Painter p(ren, dir.path);
      Draw(p);
      SDL_RenderFlush(ren);
      return LitColumns(target, 100, 180);
    };
    // A zero-width space keeps the text off the glyph cache: it is laid in full.
    const auto full = extent(std::string(c.shown) + "\u200B");
    const auto glyphs = extent(c.shown);
    const auto squeezed = extent(c.squeezed);
    ASSERT_GE(full.first, 0);
    EXPECT_NEAR(glyphs.first, full.first, 2);
    EXPECT_NEAR(glyphs.second, full.second, 2);
    EXPECT_GT(glyphs.second - glyphs.first, squeezed.second - squeezed.first + 10) << "the spaces take room";
  }
}

TEST_F(PainterTest, FeedTextsOfEveryScriptFindAFontAndAnUndrawableLetterIsSaidOnce) {
  label->font.clear();  // as a text from a feed comes
  GameObject* other = scene.root()->AddChild("other");
  other->localPosition = {0, 400};
  other->size = {600, 80};
  Text* second = other->AddComponent<Text>();
  for (const char* lang : {"English", "Japanese", "Thai"}) {
    SCOPED_TRACE(lang);
    LogCapture log;
    sdl::Painter p(ren, dir.path);
    p.SetLanguage(lang);
    for (const char* s : {"新しいゲーム", "新游戏 免费", "새로운 게임", "เกมใหม่ ฟรี", "لعبة جديدة", "משחק חדש",
                          "Новая игра", "Νέο παιχνίδι", "New game 🎉"}) {
      label->text = s;
      second->text = s;
      Draw(p);
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();

    // U+0378 and U+10FFFD are in no font: each is said once, however often it is drawn.
    label->text = "Game \u0378 one";
    second->text = "\u0378\U0010FFFD";
    for (int i = 0; i < 3; ++i) Draw(p);
    label->text = "Other \u0378";
    Draw(p);
    EXPECT_EQ(log.Count("no font draws U+0378"), 1);
    EXPECT_EQ(log.Count("no font draws U+10FFFD"), 1);
    EXPECT_EQ(log.Count("no font draws"), 2);
  }
}

TEST_F(PainterTest, ALetterNoFontHasIsABoxAndEveryScriptsLettersAreNot) {
  label->color = {1, 1, 1, 1};
  label->font.clear();
  auto pixels = [&](const std::u32string& text) {
    label->text = sdl::ToUtf8(text);
    sdl::Painter p(ren, dir.path);
    Draw(p);
    SDL_RenderFlush(ren);
    Picture pic(target);
    std::vector<int> lit;
    for (int y = 100; y < 180; ++y)
      for (int x = 0; x < 720; ++x) lit.push_back(pic.At(x, y).r);
    return lit;
  };
  for (const char32_t* s : {U"新しい", U"새로운", U"เกมใ", U"משחק", U"🎉🎉"}) {
    const std::u32string text(s);
    EXPECT_NE(pixels(text), pixels(std::u32string(text.size(), U'\u0378'))) << sdl::ToUtf8(text);
  }
}

// A face whose file was replaced (the page's full face over its subset) is opened again, and the
// texts drawn with the old one are made anew, once the replacement is said; until then the open
// face and the texts made with it stay.
TEST_F(PainterTest, AFaceReplacedInItsFileIsOpenedAgainAndItsTextsRemade) {
  auto bytes = [&](const char* font) {
    std::ifstream in(sdl::FontFile(dir.path, font), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string regular = bytes("fonts/NotoSans-Regular.ttf"), bold = bytes("fonts/NotoSans-Bold.ttf");
  ASSERT_FALSE(regular.empty());
  ASSERT_FALSE(bold.empty());
  std::filesystem::create_directories(dir.path / "fonts");
  label->color = {1, 1, 1, 1};
  label->font = "fonts/Swap.ttf";
  auto pixels = [&](sdl::Painter& p) {
    Draw(p);
    SDL_RenderFlush(ren);
    Picture pic(target);
    std::vector<int> lit;
    for (int y = 100; y < 180; ++y)
      for (int x = 0; x < 720; ++x) lit.push_back(pic.At(x, y).r);
    return lit;
  };
  dir.Write("fonts/Swap.ttf", bold);
  std::vector<int> asBold;
  {
    sdl::Painter fresh(ren, dir.path);
    asBold = pixels(fresh);
  }
  dir.Write("fonts/Swap.ttf", regular);
  sdl::Painter p(ren, dir.path);
  EXPECT_FALSE(p.TakeNewFaces());
  const std::vector<int> asRegular = pixels(p);
  ASSERT_NE(asRegular, asBold);
  // The new file goes in beside the old and is renamed over it, as the page does.
  dir.Write("fonts/Swap.ttf.full", bold);
  std::filesystem::rename(dir.path / "fonts/Swap.ttf.full", dir.path / "fonts/Swap.ttf");
  EXPECT_EQ(pixels(p), asRegular) << "a face changed before its replacement was said";
  const int renders = p.stats().textRenders;
  const int art = p.stats().svgRenders;
  sdl::NoteFacesReplaced();
  EXPECT_TRUE(p.TakeNewFaces());
  EXPECT_FALSE(p.TakeNewFaces()) << "one replacement, taken twice";
  EXPECT_EQ(pixels(p), asBold);
  EXPECT_EQ(p.stats().textRenders, renders + 1);
  EXPECT_EQ(p.stats().svgRenders, art) << "the art is not drawn with the faces: it keeps its textures";
}

TEST_F(PainterTest, IdeographsTakeTheFaceOfTheTextsLanguage) {
  label->color = {1, 1, 1, 1};
  label->font.clear();
  auto shot = [&](const char* language, const char* text) {
    label->text = text;
    sdl::Painter p(ren, dir.path);
    p.SetLanguage(language);
    Draw(p);
    SDL_RenderFlush(ren);
    Picture pic(target);
    std::vector<int> lit;
    for (int y = 100; y < 180; ++y)
      for (int x = 60; x < 660; ++x) lit.push_back(pic.At(x, y).r);
    return lit;
  };
  // "直" is drawn differently in Japan and in China: the game's language decides, and where its
  // own face has no ideographs, kana tells that a text is Japanese.
  EXPECT_NE(shot("Japanese", "直角"), shot("ChineseSimplified", "直角"));
  EXPECT_EQ(shot("English", "直す"), shot("Japanese", "直す"));
  EXPECT_NE(shot("English", "直す"), shot("ChineseSimplified", "直す"));
}

TEST_F(PainterTest, AWindowCutsWhatItHoldsAndATextShrinksWithItsObject) {
  GameObject* window = scene.root()->AddChild("window");
  window->localPosition = {0, -500};
  window->size = {200, 100};
  window->AddComponent<ClipRect>();
  GameObject* sheet = window->AddChild("sheet");
  sheet->size = {600, 600};
  sheet->AddComponent<Image>()->color = {1, 1, 1, 1};  // a plain white square far bigger than its window
  label->color = {1, 1, 1, 1};
  sdl::Painter p(ren, dir.path);
  Draw(p);
  SDL_RenderFlush(ren);
  {
    Picture pic(target);
    // The window is 260..460 wide and 1090..1190 high on the target.
    EXPECT_TRUE(ColorIs(pic, 270, 1100, 255, 255, 255));
    EXPECT_TRUE(ColorIs(pic, 450, 1180, 255, 255, 255));
    EXPECT_FALSE(ColorIs(pic, 250, 1140, 255, 255, 255, 40)) << "left of the window";
    EXPECT_FALSE(ColorIs(pic, 360, 1080, 255, 255, 255, 40)) << "above the window";
    EXPECT_FALSE(ColorIs(pic, 360, 1200, 255, 255, 255, 40)) << "below the window";
  }
  const auto full = LitColumns(target, 100, 180);
  scene.Find("label")->localScale = {0.5f, 0.5f};
  Draw(p);
  Draw(p);  // the size held: drawn sharp at it
  SDL_RenderFlush(ren);
  const auto half = LitColumns(target, 120, 160);
  const int wFull = full.second - full.first, wHalf = half.second - half.first;
  EXPECT_NEAR(wHalf, wFull / 2, 4) << "from " << wFull;
}

// The CJK, Thai, Arabic and Hebrew faces come from recommended packages: a machine without them
// names the scripts it cannot draw, once, and says whether the player's language is one of them.
TEST(MissingScriptsTest, TheScriptsWithoutAFaceAreNamedWithTheirPackage) {
  sdltest::TempDir t;
  const std::filesystem::path system = t.path / "system";
  std::filesystem::create_directories(system);
  const std::vector<std::filesystem::path> dirs = {system};

  const engine::sdl::MissingScripts none = engine::sdl::FindMissingScripts(t.path, "Thai", dirs);
  EXPECT_EQ(none.line,
            "Fonts: texts in Chinese, Japanese, Korean (fonts-noto-cjk); Thai (fonts-noto-core); Arabic (fonts-noto-core); "
            "Hebrew (fonts-noto-core) cannot be drawn: that font package is not installed");
  EXPECT_TRUE(none.languageNeedsOne);
  EXPECT_FALSE(engine::sdl::FindMissingScripts(t.path, "English", dirs).languageNeedsOne);

  // What the system has, or the assets carry, is not named.
  for (const char* face : {"NotoSansThai-Regular.ttf", "NotoSansArabic-Regular.ttf", "NotoSansHebrew-Regular.ttf"})
    t.Write(std::string("system/") + face, "x");
  const engine::sdl::MissingScripts cjk = engine::sdl::FindMissingScripts(t.path, "Japanese", dirs);
  EXPECT_EQ(cjk.line, "Fonts: texts in Chinese, Japanese, Korean (fonts-noto-cjk) cannot be drawn: that font package is not installed");
  EXPECT_TRUE(cjk.languageNeedsOne);
  std::filesystem::create_directories(t.path / "fonts");
  t.Write("fonts/NotoSansCJK-Regular.ttc", "x");
  EXPECT_EQ(engine::sdl::FindMissingScripts(t.path, "Japanese", dirs).line, "");
  // This machine has the packages the suite's set-up installs.
  EXPECT_EQ(engine::sdl::FindMissingScripts(t.path / "nowhere", "Thai").line, "");
}
