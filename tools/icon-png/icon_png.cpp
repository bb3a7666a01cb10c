// Draws an SVG at one square size into a PNG, with the SVG renderer the game draws its art with:
//   tm-icon-png SVG SIZE PNG
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tm-icon-png SVG SIZE PNG\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "tm-icon-png: %s is not a size\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture) {
    std::fprintf(stderr, "tm-icon-png: cannot draw %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  const int saved = IMG_SavePNG(picture, argv[3]);
  SDL_FreeSurface(picture);
  if (saved != 0) {
    std::fprintf(stderr, "tm-icon-png: cannot write %s: %s\n", argv[3], IMG_GetError());
    return 1;
  }
  return 0;
}
