/*
 * Shrinks pictures by averaging: FitSize picks the output size, then RowShrinker sums source rows
 * per output column and writes a row out when the next one maps further down. Rows must arrive in
 * order, and Take ends the job because it moves the result out.
 */
#include "engine/bitmap.hpp"

#include <algorithm>

namespace engine {

std::pair<int, int> FitSize(int w, int h, int boxW, int boxH) {
  if (w <= boxW && h <= boxH) return {w, h};
  // The tighter side decides: 400x100 in a 100x100 box scales by 0.25 to 100x25. A side that would
  // round to 0 stays 1.
  const double scale = std::min(static_cast<double>(boxW) / w, static_cast<double>(boxH) / h);
  return {std::max(1, static_cast<int>(w * scale + 0.5)), std::max(1, static_cast<int>(h * scale + 0.5))};
}

RowShrinker::RowShrinker(int inW, int inH, int outW, int outH)
    : inW_(inW), inH_(inH), outW_(outW), outH_(outH), sums_(static_cast<std::size_t>(outW) * 5), column_(inW) {
  out_ = std::make_shared<Bitmap>();
  out_->width = outW;
  out_->height = outH;
  out_->rgba.assign(static_cast<std::size_t>(outW) * outH * 4, 0);
  // Shrinking 5 columns to 2 maps them to 0,0,0,1,1; the wide product avoids int overflow.
  for (int x = 0; x < inW; ++x) column_[x] = static_cast<int>(static_cast<long long>(x) * outW / inW);
}
void RowShrinker::Add(const std::uint8_t* row) {
  const int oy = static_cast<int>(static_cast<long long>(y_) * outH_ / inH_);
  if (oy != rowOut_) Flush();
  rowOut_ = oy;
  for (int x = 0; x < inW_; ++x) {
    const std::uint8_t* p = row + x * 4;
    std::uint64_t* s = &sums_[static_cast<std::size_t>(column_[x]) * 5];
    s[0] += std::uint64_t{p[0]} * p[3];
    s[1] += std::uint64_t{p[1]} * p[3];
    s[2] += std::uint64_t{p[2]} * p[3];
    s[3] += p[3];
    s[4] += 1;
  }
  ++y_;
}
std::shared_ptr<Bitmap> RowShrinker::Take() {
  Flush();
  return std::move(out_);
}

void RowShrinker::Flush() {
  // -1 means no row is pending, as before the first Add.
  if (rowOut_ < 0) return;
  std::uint8_t* dst = out_->rgba.data() + static_cast<std::size_t>(rowOut_) * outW_ * 4;
  for (int x = 0; x < outW_; ++x) {
    std::uint64_t* s = &sums_[static_cast<std::size_t>(x) * 5];
    if (s[4] > 0) {
      // Adding half the divisor rounds to nearest. Opaque red averaged with a fully transparent
      // pixel stays red 255 with alpha 128; zero total alpha gives black instead of dividing by
      // zero.
      for (int c = 0; c < 3; ++c) dst[x * 4 + c] = s[3] ? static_cast<std::uint8_t>((s[c] + s[3] / 2) / s[3]) : 0;
      dst[x * 4 + 3] = static_cast<std::uint8_t>((s[3] + s[4] / 2) / s[4]);
    }
    // The sums are reused for the next output row.
    std::fill(s, s + 5, 0);
  }
  rowOut_ = -1;
}

std::shared_ptr<Bitmap> ScaleToFit(const Bitmap& from, int boxWidth, int boxHeight) {
  const auto [w, h] = FitSize(from.width, from.height, boxWidth, boxHeight);
  if (w == from.width && h == from.height) return std::make_shared<Bitmap>(from);
  RowShrinker shrink(from.width, from.height, w, h);
  for (int y = 0; y < from.height; ++y) shrink.Add(from.rgba.data() + static_cast<std::size_t>(y) * from.width * 4);
  return shrink.Take();
}

}  // namespace engine
