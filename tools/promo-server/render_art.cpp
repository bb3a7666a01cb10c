// promo-art SVG_FOLDER OUT_FOLDER: draws the sample server's pictures from our SVG art, the
// icons as 256 x 256 PNG and the banner as a 640 x 200 JPEG (so both decoders get tried).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

// SVG text is not drawn by the rasteriser: the words on the pictures are set here.
struct Words {
  const char* picture;
  const char* text;
  int x, y, size;  ///< top-left corner and pixel size
  SDL_Color color;
};
constexpr Words kWords[] = {
    {"banner", "Tile Garden", 40, 40, 48, {31, 77, 42, 255}},
    {"banner", "Spring event: 60 new gardens", 42, 106, 23, {36, 80, 47, 255}},
    {"words", "W", 55, 62, 60, {47, 59, 85, 255}},
    {"words", "B", 160, 92, 60, {47, 59, 85, 255}},
    {"sudoku", "7", 56, 44, 42, {91, 42, 134, 255}},
    {"sudoku", "3", 115, 103, 42, {91, 42, 134, 255}},
    {"sudoku", "9", 174, 162, 42, {91, 42, 134, 255}},
};
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void Write(SDL_Surface* on, const std::string& picture) {
  for (const Words& w : kWords) {
    if (picture != w.picture) continue;
    TTF_Font* font = TTF_OpenFont(kFont, w.size);
    if (!font) continue;
    if (SDL_Surface* t = TTF_RenderUTF8_Blended(font, w.text, w.color)) {
      SDL_Rect at{w.x, w.y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, on, &at);
      SDL_FreeSurface(t);
    }
    TTF_CloseFont(font);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: promo-art SVG_FOLDER OUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path in = argv[1], out = argv[2];
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  TTF_Init();
  std::filesystem::create_directories(out / "icons");
  int failures = 0;
  for (const auto& e : std::filesystem::directory_iterator(in)) {
    if (e.path().extension() != ".svg") continue;
    const bool banner = e.path().stem() == "banner";
    SDL_RWops* rw = SDL_RWFromFile(e.path().c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, banner ? 640 : 256, banner ? 200 : 256) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
      std::cerr << e.path() << ": " << IMG_GetError() << "\n";
      ++failures;
      continue;
    }
    Write(s, e.path().stem().string());
    const std::filesystem::path target =
        banner ? out / "banner.jpg" : out / "icons" / (e.path().stem().string() + ".png");
    const int rc = banner ? IMG_SaveJPG(s, target.c_str(), 90) : IMG_SavePNG(s, target.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
      std::cerr << target << ": " << IMG_GetError() << "\n";
      ++failures;
    } else {
      std::cout << target.string() << "\n";
    }
  }
  TTF_Quit();
  IMG_Quit();
  return failures ? 1 : 0;
}
