// promo-art SVG_FOLDER OUT_FOLDER: draws the sample server's pictures from our SVG art, the
// icons as 256 x 256 PNG and the banner as a 640 x 200 JPEG (so both decoders get tried).
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: promo-art SVG_FOLDER OUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path in = argv[1], out = argv[2];
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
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
  IMG_Quit();
  return failures ? 1 : 0;
}
