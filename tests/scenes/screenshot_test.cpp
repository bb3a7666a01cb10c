// The screens in a real window under Xvfb: each screenshot shows what its screen must show.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "promo_server.hpp"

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
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  /// The pixel at window pixel (x, y).
  Pixel AtPixel(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  Pixel At(float cx, float cy) const {
    const int x = static_cast<int>((cx / 720.0f + 0.5f) * static_cast<float>(s_->w - 1));
    const int y = static_cast<int>((0.5f - cy / 1280.0f) * static_cast<float>(s_->h - 1));
    const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  /// How many sampled points of a canvas box are dark ink (texts on paper, the waiting dots).
  int DarkIn(float cx, float cy, float w, float h) const {
    int n = 0;
    for (float y = cy - h / 2; y <= cy + h / 2; y += 2)
      for (float x = cx - w / 2; x <= cx + w / 2; x += 2) {
        const Pixel p = At(x, y);
        n += p.r < 150 && p.g < 110 && p.b < 90;
      }
    return n;
  }
  /// The width (canvas units) from the first to the last near-white column of a canvas box.
  float WhiteSpan(float cx, float cy, float w, float h) const {
    float first = 1e9f, last = -1e9f;
    for (float x = cx - w / 2; x <= cx + w / 2; x += 1)
      for (float y = cy - h / 2; y <= cy + h / 2; y += 1) {
        const Pixel p = At(x, y);
        if (p.r > 235 && p.g > 235 && p.b > 235) {
          first = std::min(first, x);
          last = std::max(last, x);
          break;
        }
      }
    return last > first ? last - first : 0.0f;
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
bool Blue(Pixel p) { return p.b > p.r + 60 && p.b > 150; }
bool Grey(Pixel p) { return std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 40 && p.b > 90; }

std::string Show(Pixel p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

std::string ReadFile(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Screens : public ::testing::Test {
 protected:
  // Takes the game to `state` and saves its window; the picture stays for the test to read.
  // Every letter of every run has a font: none logs "no font draws" (unless `undrawable` says
  // how many it must log).
  fs::path Take(const std::string& state, const std::string& env = "", int undrawable = 0) {
    const std::string tag = state + "-" + std::to_string(::getpid()) + "-" + std::to_string(taken_.size());
    const fs::path png = fs::temp_directory_path() / ("tilematch-screen-" + tag + ".png");
    const fs::path log = fs::temp_directory_path() / ("tilematch-screen-" + tag + ".log");
    fs::remove(png);
    // A landscape window needs a wider screen.
    const std::string screen = env.find("TM_SHOTS_SIZE") != std::string::npos ? "1400x1000x24" : "800x1000x24";
    const std::string cmd = env + " xvfb-run -a -s '-screen 0 " + screen + "' " + std::string(TM_SHOTS) + " " + state + " " +
                            png.string() + " >" + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    lastLog_ = ReadFile(log);
    EXPECT_EQ(Count(lastLog_, "no font draws"), undrawable) << cmd << "\n" << lastLog_;
    taken_.push_back(png);
    taken_.push_back(log);
    return png;
  }
  // A promo server of the sample feeds with `feeds` (file name, XML) in place of theirs.
  std::string Promo(const std::vector<std::pair<std::string, std::string>>& feeds) {
    promoDir_ = fs::temp_directory_path() / ("tilematch-promo-" + std::to_string(::getpid()));
    fs::remove_all(promoDir_);
    fs::copy(std::string(TM_SOURCE_DIR) + "/assets/crosspromo/server", promoDir_, fs::copy_options::recursive);
    for (const auto& [name, xml] : feeds) std::ofstream(promoDir_ / name, std::ios::binary) << xml;
    promo_server::Config c;
    c.dir = promoDir_;
    c.print = [](const std::string&) {};
    promo_ = std::make_unique<promo_server::Server>(c);
    EXPECT_TRUE(promo_->Start());
    return "TM_SHOTS_PROMO=" + promo_->BaseUrl();
  }
  void TearDown() override {
    for (const auto& p : taken_) fs::remove(p);
    promo_.reset();
    if (!promoDir_.empty()) fs::remove_all(promoDir_);
  }
  std::vector<fs::path> taken_;
  std::string lastLog_;
  std::unique_ptr<promo_server::Server> promo_;
  fs::path promoDir_;
};

constexpr const char* kNoCampaigns = "<?xml version=\"1.0\"?><PushCampaigns></PushCampaigns>";

// A games feed whose entries are named from `names` in turn, `n` of them.
std::string Games(int n, const std::vector<std::string>& names, const std::string& promo) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><CrossLinks>";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i + 1);
    xml += "<CrossLink><AppName>" + names[static_cast<std::size_t>(i) % names.size()] + " " + k +
           "</AppName><BundleName>org.game" + k + "</BundleName><PromoText>" + promo +
           "</PromoText><ButtonText>Play</ButtonText><ButtonURL>https://g.example/" + k +
           "</ButtonURL><ImageURL>{base}icons/words.png</ImageURL></CrossLink>";
  }
  return xml + "</CrossLinks>";
}

std::string Campaign(const std::string& name, const std::string& promo, const std::string& button) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><PushCampaigns><PushCampaign><Id>c1</Id><AppName>" + name +
         "</AppName><PromoText>" + promo + "</PromoText><ButtonText>" + button +
         "</ButtonText><ButtonURL>https://g.example/c</ButtonURL><ImageURL>{base}icons/garden.png</ImageURL>"
         "<ShowCount>3</ShowCount></PushCampaign></PushCampaigns>";
}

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

TEST_F(Screens, TheLevelSelectShowsNinePageDotsTheCurrentFirst) {
  Shot s(Take("levels"));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(Gold(s.At(-152, -455))) << Show(s.At(-152, -455));  // page 1, the first of nine
  EXPECT_FALSE(Gold(s.At(-114, -455))) << Show(s.At(-114, -455));
  // The ninth dot, and no tenth where it would be: only the background.
  const Pixel bg = s.At(280, -455), ninth = s.At(152, -455), tenth = s.At(190, -455);
  EXPECT_GT(std::abs(ninth.r - bg.r) + std::abs(ninth.g - bg.g) + std::abs(ninth.b - bg.b), 40) << Show(ninth);
  EXPECT_LT(std::abs(tenth.r - bg.r) + std::abs(tenth.g - bg.g) + std::abs(tenth.b - bg.b), 12) << Show(tenth);
  EXPECT_GT(s.DarkIn(0, -495, 120, 36), 10);  // the page number
}

TEST_F(Screens, TheClockKeepsTheSpacesAroundItsColon) {
  Shot s(Take("clock"));  // 01 : 06 into the level
  ASSERT_TRUE(s.ok());
  // Laid without its spaces "01:06" spans about 80 units at this size.
  EXPECT_GT(s.WhiteSpan(-251, 496, 170, 36), 92);
}

TEST_F(Screens, TheHomeWaitingIndicatorReads) {
  Shot s(Take("home-wait"));
  ASSERT_TRUE(s.ok());
  EXPECT_GT(s.DarkIn(0, -190, 104, 104), 60);
}

TEST_F(Screens, TheQuitQuestionKeepsAMarginInsideItsFrame) {
  Shot s(Take("quit"));
  ASSERT_TRUE(s.ok());
  EXPECT_GT(s.DarkIn(0, 70, 400, 90), 100);    // the question
  EXPECT_EQ(s.DarkIn(-248, 70, 28, 90), 0);    // nothing between it and the frame's sides
  EXPECT_EQ(s.DarkIn(248, 70, 28, 90), 0);
}

TEST_F(Screens, SevenGamesLeaveTheSocialButtonsInView) {
  const std::string promo = Promo({{"CrossPromotionXMLOut.xml", Games(7, {"Tile Garden", "Word Brook"}, "Match tiles among flowers.")},
                                   {"PushCampaignXMLOut.xml", kNoCampaigns}});
  Shot s(Take("panel", promo));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(Blue(s.At(-60, -480))) << Show(s.At(-60, -480));  // the first social button
  EXPECT_GT(s.DarkIn(-60, 223, 200, 30), 20);                  // the first game's name
}

TEST_F(Screens, FeedsInEveryScriptFindTheirFontsAndALetterOfNoneIsSaidOnce) {
  struct Case {
    const char* language;
    const char* name;
    const char* promo;
  };
  for (const Case c : {Case{"Japanese", "タイルガーデン", "春の庭で絵合わせ"}, Case{"Chinese", "瓷砖花园", "在春天的花园里配对"},
                       Case{"Korean", "타일 정원", "봄 정원에서 짝 맞추기"}, Case{"Thai", "สวนกระเบื้อง", "จับคู่ในสวนฤดูใบไม้ผลิ"},
                       Case{"English", "Tile Garden", "Match tiles among flowers."}}) {
    SCOPED_TRACE(c.language);
    const std::string promo = Promo({{"CrossPromotionXMLOut.xml", Games(3, {c.name}, c.promo)},
                                     {"PushCampaignXMLOut.xml", kNoCampaigns}});
    Shot s(Take("panel", promo + " TM_SHOTS_LANGUAGE=" + c.language));
    ASSERT_TRUE(s.ok());
    EXPECT_GT(s.DarkIn(-60, 223, 200, 30), 20);  // the first game's name is there
    promo_.reset();
  }
  // U+0378 is in no font: said once, though three games carry it.
  const std::string promo = Promo({{"CrossPromotionXMLOut.xml", Games(3, {"Game \u0378"}, "Text \u0378")},
                                   {"PushCampaignXMLOut.xml", kNoCampaigns}});
  Take("panel", promo, 1);
  EXPECT_EQ(Count(lastLog_, "no font draws U+0378"), 1);
}

TEST_F(Screens, ThePushWindowDrawsJapaneseAndThaiInsideItsBoxes) {
  struct Case {
    const char* language;
    const char* name;
    const char* promo;
    const char* button;
  };
  for (const Case c : {Case{"Japanese", "タイルガーデン",
                            "春のイベント開催中：六十の新しい庭をクリアしよう。友だちと一緒に遊んで、毎日のボーナスを集めよう。"
                            "とても長い宣伝文がここに続きます。とても長い宣伝文がここに続きます。",
                            "今すぐ遊ぶ"},
                       Case{"Thai", "สวนกระเบื้อง",
                            "กิจกรรมฤดูใบไม้ผลิมาแล้ว: เคลียร์สวนใหม่หกสิบแห่ง เล่นกับเพื่อนและเก็บโบนัสทุกวัน "
                            "ข้อความโฆษณาที่ยาวมากต่อที่นี่ ข้อความโฆษณาที่ยาวมากต่อที่นี่",
                            "เล่นเลย"}}) {
    SCOPED_TRACE(c.language);
    const std::string promo = Promo({{"PushCampaignXMLOut.xml", Campaign(c.name, c.promo, c.button)}});
    Shot s(Take("push", promo + " TM_SHOTS_LANGUAGE=" + c.language));
    ASSERT_TRUE(s.ok());
    EXPECT_GT(s.DarkIn(0, 0, 400, 60), 40);     // the game's name
    EXPECT_GT(s.DarkIn(0, -90, 480, 100), 40);  // the promotional text
    // However long, the text stays in its box: the paper beside it is bare.
    EXPECT_EQ(s.DarkIn(-280, -90, 24, 100), 0);
    EXPECT_EQ(s.DarkIn(280, -90, 24, 100), 0);
    EXPECT_GT(s.WhiteIn(0, -224, 300, 50), 40);  // the button's caption
    promo_.reset();
  }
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

// A landscape window shows the game's art up to its edges: no frame beside the canvas.
TEST_F(Screens, ALandscapeWindowShowsTheArtToItsEdges) {
  for (const char* state : {"play", "home", "settings"}) {
    SCOPED_TRACE(state);
    Shot s(Take(state, "TM_SHOTS_SIZE=1280x720"));
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.w(), 1280);
    ASSERT_EQ(s.h(), 720);
    for (const auto [x, y] : {std::pair{2, 2}, {1277, 2}, {2, 360}, {1277, 360}, {2, 717}, {1277, 717}, {200, 600}}) {
      const Pixel p = s.AtPixel(x, y);
      const bool frame = std::abs(p.r - 38) < 6 && std::abs(p.g - 27) < 6 && std::abs(p.b - 22) < 6;
      const bool bare = std::abs(p.r - 18) < 6 && std::abs(p.g - 13) < 6 && std::abs(p.b - 11) < 6;
      EXPECT_FALSE(frame || bare) << x << "," << y << ": " << Show(p);
    }
  }
}

TEST_F(Screens, TheSettingsDialogShowsFullVolumesAndTheSwitchOn) {
  Shot s(Take("settings"));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(Orange(s.At(-40, 30 + 215))) << Show(s.At(-40, 245));   // music fill
  EXPECT_TRUE(Orange(s.At(-40, 30 + 105))) << Show(s.At(-40, 135));   // effects fill
  EXPECT_TRUE(Green(s.At(165, 30 - 202))) << Show(s.At(165, -172));   // highlight on
}

}  // namespace
