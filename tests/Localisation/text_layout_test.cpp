// How texts are laid out in their boxes: the order of right-to-left and left-to-right stretches,
// where lines may break, and fitting by wrapping or shrinking, never by cutting.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/text_layout.hpp"

namespace {

using engine::sdl::FromUtf8;
using engine::sdl::ToUtf8;

std::string Show(const std::vector<engine::sdl::TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) out += (r.rtl ? "<" : "[") + ToUtf8(r.text) + (r.rtl ? ">" : "]");
  return out;
}

TEST(TextLayoutTest, RunsInScreenOrder) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Level 12", "[Level 12]"},
      // Arabic: the number stays left to right and stands to the left of the word before it.
      {"المستوى 12", "[12]<المستوى >"},
      {"النتيجة: 1,200", "[1,200]<النتيجة: >"},
      {"اضغط OK الآن", "< الآن>[OK]<اضغط >"},
      // Hebrew: brackets belong to the text around them (the shaper mirrors them).
      {"שלב (חדש)", "<שלב (חדש)>"},
      {"12:30 שעה", "< שעה>[12:30]"},
      // A right-to-left word inside a left-to-right text keeps its place.
      {"Score שלב!", "[Score ]<שלב>[!]"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Show(engine::sdl::VisualRuns(FromUtf8(text))), expected);
  }
  EXPECT_TRUE(engine::sdl::IsRightToLeftText("  12 مرحبا"));
  EXPECT_FALSE(engine::sdl::IsRightToLeftText("Play مرحبا"));
  EXPECT_FALSE(engine::sdl::IsRightToLeftText("123"));
}

TEST(TextLayoutTest, WhereLinesMayBreak) {
  const std::vector<std::pair<const char*, std::vector<std::size_t>>> cases = {
      {"ab cd  ef", {3, 7}},
      {"one", {}},
      // Between ideographs and kana, but never before a closing mark or after an opening one.
      {"次の「レベル」。", {1, 2, 4, 5}},
      // Thai has no spaces between words: translators mark the breaks with zero-width spaces.
      {"เล่น\u200Bอีก", {5}},
      {"한국 게임", {1, 3, 4}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(engine::sdl::BreakPoints(FromUtf8(text)), expected);
  }
}

class FitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    latin_ = TTF_OpenFont("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 32);
    cjk_ = TTF_OpenFontIndex("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 32, 0);
    ASSERT_NE(latin_, nullptr) << TTF_GetError();
    ASSERT_NE(cjk_, nullptr) << TTF_GetError();
  }
  void TearDown() override {
    if (latin_) TTF_CloseFont(latin_);
    if (cjk_) TTF_CloseFont(cjk_);
    TTF_Quit();
  }
  TTF_Font* latin_ = nullptr;
  TTF_Font* cjk_ = nullptr;
};

TEST_F(FitTest, TextsKeepToTheirBoxes) {
  struct Case {
    const char* what;
    const char* text;
    int px, boxW, boxH;
    bool cjk;
    bool shrunk;
    int lines;
  };
  const Case cases[] = {
      {"fits as it is", "Play", 40, 300, 60, false, false, 1},
      {"a sentence wraps in a tall box", "Tap two free cards with the same picture", 32, 260, 200, false, false, 3},
      {"a long word in a narrow box shrinks", "Datenschutzerklärung", 40, 200, 60, false, true, 1},
      {"two lines that the box cannot hold shrink", "Tap two free cards with the same picture", 32, 260, 50, false, true, 2},
      {"ideographs break anywhere", "カードを二枚選んでください", 32, 200, 200, true, false, 3},
      {"a line break is kept", "One\nTwo", 32, 300, 120, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTF_Font* f = c.cjk ? cjk_ : latin_;
    const auto fitted = engine::sdl::RenderFittedText(f, c.cjk ? latin_ : nullptr, c.text, c.px, c.boxW, c.boxH,
                                                      engine::TextAlign::Center);
    ASSERT_NE(fitted.surface, nullptr);
    EXPECT_LE(fitted.surface->w, c.boxW + 2) << "never wider than its box";
    if (c.lines > 1 && c.shrunk) {
      EXPECT_LE(fitted.surface->h, c.boxH + 2);
    }
    EXPECT_EQ(fitted.px < c.px, c.shrunk) << fitted.px;
    EXPECT_EQ(fitted.lines, c.lines);
    SDL_FreeSurface(fitted.surface);
  }
}

}  // namespace
