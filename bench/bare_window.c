/* The yardstick for the game's start-up and idle figures: a bare SDL2 window on the software
 * path that redraws at 60 frames a second until it is closed. Only SDL2 and the C library. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  /* The software path: no GPU renderer behind the window's surface either. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
  if (!win) return 1;
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!ren) return 1;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) goto done;
    SDL_SetRenderDrawColor(ren, 32, 64, 96, 255);
    SDL_RenderClear(ren);
    SDL_RenderPresent(ren);
    SDL_Delay(16);
  }
done:
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
