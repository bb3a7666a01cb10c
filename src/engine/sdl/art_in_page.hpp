#pragma once
// Large art drawn by the page's browser. A screen's backdrop rasterised by SDL_image takes the
// main thread for 100 ms and more in a page; the browser's own SVG renderer draws it in a few.
// Pictures the browser has not read yet (and every picture on the desktop) are left to SDL_image.
#include <string>

struct SDL_Surface;

namespace engine::sdl {

/// Art worth handing to the browser: pictures of at least this many pixels.
inline constexpr int kArtInPagePixels = 256 * 256;

/// The SVG file `file` (a path in the page's files) fitted inside `w` x `h` with its proportions
/// kept, as SDL_image would size it; null where the browser has no copy of it ready yet (it
/// starts reading one), or on the desktop.
SDL_Surface* ArtInPage(const std::string& file, int w, int h);

/// How long one frame may spend making new pictures before it leaves the rest to the next
/// frames (0: no limit). A page's frame is a task of its main thread, which nothing else may use
/// meanwhile; the desktop draws a screen's new art in one frame.
double NewPictureBudgetMs();

/// Has the browser read every SVG under `root` that may be drawn large (its own size at least
/// half kArtInPagePixels), once the first picture is shown.
void ReadArtInPage(const std::string& root);

}  // namespace engine::sdl
