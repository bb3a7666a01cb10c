// Pictures from memory: sizes read from headers, the side limit, pixels as drawn.
#include <gtest/gtest.h>

#include "http_support.hpp"

namespace {

using engine::sdl::DecodeImage;
using engine::sdl::ImageFormat;
using engine::sdl::ReadImageHeader;

// A cut file still gets its format from its leading bytes, but width and height stay 0 unless both
// can be read. The 20 byte PNG shows why: its signature, chunk length and chunk type take 16 bytes
// and the width 4, so the cut falls just before the height and neither side is reported.
TEST(ImageDecode, HeaderGivesFormatAndSizeOrNothing) {
  const std::string png = http_test::MakePicture(300, 17, false);
  const std::string jpg = http_test::MakePicture(33, 210, true);
  struct Case {
    const char* name;
    std::string bytes;
    ImageFormat format;
    int w, h;
  } cases[] = {
      {"png", png, ImageFormat::Png, 300, 17},
      {"jpeg", jpg, ImageFormat::Jpeg, 33, 210},
      {"png cut inside its header", png.substr(0, 20), ImageFormat::Png, 0, 0},
      {"jpeg cut before its frame", jpg.substr(0, 6), ImageFormat::Jpeg, 0, 0},
      {"text", "<?xml version=\"1.0\"?>", ImageFormat::Unknown, 0, 0},
      {"empty", "", ImageFormat::Unknown, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = ReadImageHeader(c.bytes);
    EXPECT_EQ(h.format, c.format);
    EXPECT_EQ(h.width, c.w);
    EXPECT_EQ(h.height, c.h);
  }
}

// The picture's red runs from 0 at the left to 255 at the right, green does the same from top to
// bottom, and blue stays at 90, so a flipped, transposed or BGR result changes a corner.
TEST(ImageDecode, PixelsComeOutStraightRgbaTopRowFirst) {
  const auto d = DecodeImage(http_test::MakePicture(5, 3, false), 4096);
  ASSERT_TRUE(d.bitmap) << d.error;
  ASSERT_EQ(d.bitmap->rgba.size(), 5u * 3 * 4);
  const auto* first = d.bitmap->rgba.data();
  // Row 2, column 4 of a 5 x 3 picture is pixel 14, which starts at byte 56 of 60. The size check
  // above must stop the test first if the buffer is shorter.
  const auto* last = d.bitmap->rgba.data() + (2 * 5 + 4) * 4;
  EXPECT_EQ((std::array{first[0], first[1], first[2], first[3]}), (std::array<std::uint8_t, 4>{0, 0, 90, 255}));
  EXPECT_EQ((std::array{last[0], last[1], last[2], last[3]}), (std::array<std::uint8_t, 4>{255, 255, 90, 255}));
}

TEST(ImageDecode, ALargePictureIsShrunkAsItIsDecoded) {
  // What is kept is the shrunk copy, whatever the file's size: its proportions, and the colours
  // of the regions each kept pixel covers.
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "JPEG" : "PNG");
    const auto d = DecodeImage(http_test::MakePicture(3000, 1500, jpeg), 4096);
    ASSERT_TRUE(d.bitmap) << d.error;
    // 3000 x 1500 is within the 4096 limit, so it is accepted and then reduced: the longer side
    // becomes 1024 and the other follows the 2:1 shape to 512.
    EXPECT_EQ(d.bitmap->width, engine::sdl::kKeepSide);
    EXPECT_EQ(d.bitmap->height, engine::sdl::kKeepSide / 2);
    ASSERT_EQ(d.bitmap->rgba.size(), std::size_t{1024} * 512 * 4);
    const auto* bottomRight = d.bitmap->rgba.data() + (std::size_t{511} * 1024 + 1023) * 4;
    // Colours get a tolerance of 3, since a kept pixel blends several source pixels and JPEG is
    // lossy. Alpha has no such slack and must be exactly 255.
    EXPECT_NEAR(d.bitmap->rgba[0], 0, 3);
    EXPECT_NEAR(d.bitmap->rgba[2], 90, 3);
    EXPECT_NEAR(bottomRight[0], 255, 3);
    EXPECT_NEAR(bottomRight[1], 255, 3);
    EXPECT_EQ(bottomRight[3], 255);
  }
  // The tighter side sets the scale: 16/64 is 0.25 and 16/32 is 0.5, so 0.25 applies to both and
  // gives 16 x 8, not a stretched 16 x 16.
  const auto small = engine::ScaleToFit(*DecodeImage(http_test::MakePicture(64, 32, false), 4096).bitmap, 16, 16);
  EXPECT_EQ(small->width, 16);
  EXPECT_EQ(small->height, 8);
}

TEST(ImageDecode, SideLimitIsInclusiveAndBrokenFilesAreRefused) {
  const std::string png = http_test::MakePicture(64, 10, false);
  // The longest side, 64, may equal the limit. One less refuses the picture, and the error has to
  // quote its real size.
  EXPECT_TRUE(DecodeImage(png, 64).bitmap);
  const auto over = DecodeImage(png, 63);
  EXPECT_FALSE(over.bitmap);
  EXPECT_NE(over.error.find("64 x 10"), std::string::npos) << over.error;
  EXPECT_FALSE(DecodeImage(png.substr(0, png.size() / 2), 4096).bitmap);
  EXPECT_FALSE(DecodeImage("GIF89a", 4096).bitmap);
  // Only the two formats' own decoders run: a picture in another format is never drawn at the
  // size it claims, not even behind a JPEG's first bytes.
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\"><rect width=\"9\" height=\"9\"/></svg>";
  EXPECT_FALSE(DecodeImage(svg, 4096).bitmap);
  // FF D8 is how a JPEG starts, so this input gets past a check of the first bytes alone and must
  // still yield no bitmap.
  EXPECT_FALSE(DecodeImage(std::string("\xFF\xD8\xFF\x01\xFF\xC7\xC6\x01", 8) + svg, 4096).bitmap);
}

}  // namespace

#include <SDL_ttf.h>

#include "engine/render.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/painter.hpp"

namespace {

// A downloaded picture reaches the screen through its sprite: decoded bytes in, pixels out.
TEST(ImageDecode, ADecodedPictureIsDrawnThroughItsSprite) {
  ASSERT_EQ(TTF_Init(), 0);
  // RGBA32 fixes the byte order in memory as R, G, B, A on any machine, which lets the pixel
  // reader below index the channels directly.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* ren = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(ren, nullptr);
  {
    // The inner block makes the painter and the scene go away before the renderer and SDL_ttf are
    // shut down beneath them.
    const auto d = DecodeImage(http_test::MakePicture(8, 8, false), 4096);
    ASSERT_TRUE(d.bitmap);
    engine::Scene scene{"p"};
    engine::GameObject* icon = scene.root()->AddChild("icon");
    icon->size = {400, 400};
    icon->AddComponent<engine::Image>()->sprite = engine::MakeSprite(d.bitmap);
    engine::sdl::Painter painter(ren, ".");
    painter.Draw(engine::BuildDrawList(scene), engine::sdl::Viewport::Fit({720, 1280}, 720, 1280));
    // SDL may queue draw commands, so the surface is read only after the present has flushed them.
    SDL_RenderPresent(ren);
    // Top-left of the picture: red 0, green 0, blue 90; bottom-right: 255, 255, 90.
    auto pixel = [&](int x, int y) {
      const auto* p = static_cast<const Uint8*>(target->pixels) + y * target->pitch + x * 4;
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The 400 unit icon is centred on (360, 640) and covers x 160 to 560 and y 440 to 840. Each of
    // the 8 source pixels spans 50, so samples 5 inside the corners, at (165, 445) and (555, 835),
    // fall within the corner pixels.
    const auto tl = pixel(360 - 195, 640 - 195), br = pixel(360 + 195, 640 + 195);
    EXPECT_LT(tl[0], 30);
    EXPECT_LT(tl[1], 30);
    EXPECT_NEAR(tl[2], 90, 10);
    EXPECT_GT(br[0], 225);
    EXPECT_GT(br[1], 225);
    EXPECT_EQ(painter.stats().imageLoads, 1);
  }
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(target);
  TTF_Quit();
}

}  // namespace
