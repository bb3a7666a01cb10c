#pragma once
// A decoded picture in memory (an icon or banner that came over the network), and the shape of
// the function that turns image file bytes into one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom without padding.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The size of a w x h picture shrunk to fit within a box, its proportions kept (never grown).
std::pair<int, int> FitSize(int w, int h, int boxWidth, int boxHeight);

/// A copy of `from` shrunk to fit within the box; an equal copy when it already fits.
std::shared_ptr<Bitmap> ScaleToFit(const Bitmap& from, int boxWidth, int boxHeight);

/// Takes a picture's rows one at a time and keeps only its shrunk copy: every kept pixel is the
/// average of the pixels it covers, weighted by their alpha, so memory stays a row however large
/// the picture.
class RowShrinker {
 public:
  RowShrinker(int inWidth, int inHeight, int outWidth, int outHeight);
  /// One RGBA row of inWidth pixels, top to bottom.
  void Add(const std::uint8_t* row);
  /// The shrunk picture, once every row was added.
  std::shared_ptr<Bitmap> Take();

 private:
  void Flush();
  int inW_, inH_, outW_, outH_;
  int y_ = 0, rowOut_ = -1;
  std::vector<std::uint64_t> sums_;
  std::vector<int> column_;
  std::shared_ptr<Bitmap> out_;
};

/// A decoded picture, or why there is none.
struct DecodedImage {
  std::shared_ptr<const Bitmap> bitmap;
  std::string error;
};

/// Decodes PNG or JPEG bytes; refuses pictures wider or higher than `maxSide` pixels before
/// spending memory on them. Must be safe to call from a worker thread.
using ImageDecoder = std::function<DecodedImage(std::string_view bytes, int maxSide)>;

}  // namespace engine
