/*
 * Desktop answers: null leaves every picture to SDL_image, 0 sets no time limit.
 */
#include "engine/sdl/art_in_page.hpp"

namespace engine::sdl {

SDL_Surface* ArtInPage(const std::string&, int, int) { return nullptr; }
void ReadArtInPage(const std::string&) {}
double NewPictureBudgetMs() { return 0; }

}  // namespace engine::sdl
