/*
 * Turns PNG and JPEG bytes held in memory into RGBA bitmaps. The signature and header are parsed
 * by hand first, so an unknown format, a missing size or a side over the caller's limit is refused
 * before libpng or libjpeg starts. The matching decoder then feeds rows of four bytes per pixel,
 * top to bottom, to a RowShrinker, whose Take() yields the bitmap. Both libraries report errors by
 * a long jump back into the decoding function, so the buffers hang on a Work object made before
 * setjmp. Reasons for a failure travel back through the `why` string.
 */
#include "engine/sdl/image_decode.hpp"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>

#include <cstring>
#include <memory>
#include <vector>
#include <string>

namespace engine::sdl {
namespace {

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more shifted by
// 24 would overflow. The bytes 00 00 01 00 give 256.
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

// The offsets follow from the fixed start of a PNG: 8 signature bytes, 4 of chunk length, the
// chunk type at 12, width at 16 and height at 20, hence the 24 bytes needed. A size that does not
// fit a positive int stays 0, which DecodeImage refuses.
ImageHeader PngHeader(const unsigned char* b, std::size_t n) {
  ImageHeader h;
  h.format = ImageFormat::Png;
  // The first chunk must be IHDR: length 13, then width and height.
  if (n >= 24 && std::memcmp(b + 12, "IHDR", 4) == 0) {
    const std::uint32_t w = Be32(b + 16), hh = Be32(b + 20);
    if (w > 0 && hh > 0 && w <= 0x7fffffffu && hh <= 0x7fffffffu) {
      h.width = static_cast<int>(w);
      h.height = static_cast<int>(hh);
    }
  }
  return h;
}

// Walks the segments up to the first frame header, which holds the size. Bytes that break the
// pattern end the walk with the size still 0.
ImageHeader JpegHeader(const unsigned char* b, std::size_t n) {
  ImageHeader h;
  h.format = ImageFormat::Jpeg;
  // ReadImageHeader has already matched the two start bytes FF D8.
  std::size_t pos = 2;
  while (pos + 4 <= n) {
    if (b[pos] != 0xFF) return h;
    const unsigned char marker = b[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // These markers stand alone; reading a length after them would take the next marker for one.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return h;  // end of image or scan data before a frame
    const int len = Be16(b + pos + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (len < 2) return h;
    // C4, C8 and CC lie in the same range but are not frames: tables, a reserved code and
    // arithmetic coding settings.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Height sits at +5 and width at +7, after marker, length and one precision byte, so nine
      // bytes must be there.
      if (pos + 9 > n) return h;
      h.height = Be16(b + pos + 5);
      h.width = Be16(b + pos + 7);
      return h;
    }
    // The marker's two bytes come on top of the length: a segment at 2 with length 16 puts the
    // next marker at 20.
    pos += 2 + static_cast<std::size_t>(len);
  }
  return h;
}

// `row` holds one line being decoded and `whole` an entire interlaced PNG; the destructor frees
// both and the shrinker on whichever return is taken.
struct Work {
  std::vector<std::uint8_t> row, whole;
  std::unique_ptr<RowShrinker> shrink;
};

struct MemorySource {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  // Since pos never passes size, the subtraction cannot wrap, while pos + n could. png_error does
  // not return, so the copy runs only with enough bytes left.
  if (n > src->size - src->pos) png_error(png, "the file ends early");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

// libpng requires that its error handler not return. The text is stored first, then the jump lands
// at the setjmp in DecodePng, which frees the decoder.
void PngError(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why) *why = std::string("cannot decode the picture: ") + message;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

/// An interlaced picture arrives in passes over the whole picture, so it is decoded whole: only
/// up to this many pixels.
constexpr long long kMaxWholePixels = 1024 * 1024;

std::shared_ptr<Bitmap> DecodePng(std::string_view bytes, int maxSide, std::string& why) {
  MemorySource src{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, PngError, PngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  // What a jump out of the decoder must still free lives behind one pointer made before it:
  // locals changed after setjmp are not to be trusted after the jump.
  const auto work = std::make_unique<Work>();
  auto& row = work->row;
  auto& whole = work->whole;
  auto& shrink = work->shrink;
  // setjmp gives 0 when it is set and 1 when PngError jumps here, so this branch cleans up after
  // any later libpng error.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &src, PngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  // Together these steps bring palette, grey, 16-bit and alpha-less pictures to 8-bit RGBA, with
  // 0xFF for a missing alpha. The row size check below relies on it: 100 pixels must come to 400
  // bytes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row layout");
  const auto [ow, oh] = FitSize(w, h, kKeepSide, kKeepSide);
  shrink = std::make_unique<RowShrinker>(w, h, ow, oh);
  // Later passes fill in pixels between those of earlier ones, so the rows must persist until the
  // last pass. The limit is checked before the buffer is made and caps it at 4 MiB.
  if (passes > 1) {
    if (static_cast<long long>(w) * h > kMaxWholePixels) png_error(png, "an interlaced picture this large is not decoded");
    whole.resize(static_cast<std::size_t>(w) * h * 4);
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < h; ++y) png_read_row(png, whole.data() + static_cast<std::size_t>(y) * w * 4, nullptr);
    for (int y = 0; y < h; ++y) shrink->Add(whole.data() + static_cast<std::size_t>(y) * w * 4);
  } else {
    row.resize(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
      png_read_row(png, row.data(), nullptr);
      shrink->Add(row.data());
    }
  }
  // Reads the chunks after the pixels too; an error there still drops the picture.
  png_read_end(png, nullptr);
  std::shared_ptr<Bitmap> result = shrink->Take();
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

// `mgr` must stay the first member: JpegExit gets only a pointer to it and casts that back to the
// whole struct.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  std::string* why;
};

void JpegExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  char message[JMSG_LENGTH_MAX] = {};
  (*cinfo->err->format_message)(cinfo, message);
  *e->why = std::string("cannot decode the picture: ") + message;
  std::longjmp(e->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

std::shared_ptr<Bitmap> DecodeJpeg(std::string_view bytes, int maxSide, std::string& why) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  errors.why = &why;
  // Fills in the default handlers, so the two replacements must come after it. All of this
  // precedes jpeg_create_decompress, which can itself report an error.
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = JpegExit;
  errors.mgr.emit_message = JpegQuiet;
  const auto work = std::make_unique<Work>();
  auto& row = work->row;
  auto& shrink = work->shrink;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  // A progressive picture keeps all its coefficients; past this the decoder gives up.
  cinfo.mem->max_memory_to_use = 24L << 20;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg's own reading of the size is held to the limit again, before jpeg_start_decompress
  // sets up its working buffers.
  if (static_cast<int>(cinfo.image_width) > maxSide || static_cast<int>(cinfo.image_height) > maxSide) {
    why = "the picture's frame is larger than its header said";
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  // The decoder's own shrinking by 1/2, 1/4 or 1/8 first, as far as it stays above the kept size.
  const int w = static_cast<int>(cinfo.image_width), h = static_cast<int>(cinfo.image_height);
  // For a longer side of 5000, 2500 and 1250 are still at least 1024 but 625 is not, so denom ends
  // at 4 and RowShrinker starts from 1250 pixels.
  unsigned denom = 1;
  while (denom < 8 && std::max(w, h) / static_cast<int>(denom * 2) >= kKeepSide) denom *= 2;
  cinfo.scale_num = 1;
  cinfo.scale_denom = denom;
  jpeg_start_decompress(&cinfo);
  const int sw = static_cast<int>(cinfo.output_width), sh = static_cast<int>(cinfo.output_height);
  const auto [ow, oh] = FitSize(sw, sh, kKeepSide, kKeepSide);
  shrink = std::make_unique<RowShrinker>(sw, sh, ow, oh);
  row.resize(static_cast<std::size_t>(sw) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    shrink->Add(row.data());
  }
  // The loop may break off before the last row; an incomplete picture is refused instead of being
  // shown in part.
  if (static_cast<int>(cinfo.output_scanline) != sh) {
    why = "cannot decode the picture: it ends early";
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_finish_decompress(&cinfo);
  std::shared_ptr<Bitmap> result = shrink->Take();
  jpeg_destroy_decompress(&cinfo);
  return result;
}

DecodedImage Fail(std::string why) {
  DecodedImage d;
  d.error = std::move(why);
  return d;
}

}  // namespace

ImageHeader ReadImageHeader(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(b, kPng, 8) == 0) return PngHeader(b, n);
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return JpegHeader(b, n);
  return {};
}

DecodedImage DecodeImage(std::string_view bytes, int maxSide) {
  const ImageHeader head = ReadImageHeader(bytes);
  if (head.format == ImageFormat::Unknown) return Fail("neither a PNG nor a JPEG picture");
  if (head.width <= 0 || head.height <= 0) return Fail("the picture's header gives no size");
  if (head.width > maxSide || head.height > maxSide)
    return Fail("the picture is " + std::to_string(head.width) + " x " + std::to_string(head.height) +
                " pixels, more than " + std::to_string(maxSide) + " on a side");
  // The format's own decoder only: a general loader also sniffs for other formats (an "SVG"
  // inside JPEG-looking bytes would be rasterised at whatever size it claims).
  std::string error;
  std::shared_ptr<Bitmap> bm =
      head.format == ImageFormat::Png ? DecodePng(bytes, maxSide, error) : DecodeJpeg(bytes, maxSide, error);
  // A decoder can fail without a reason, as when png_create_info_struct gives null, so a general
  // text fills in.
  if (!bm) return Fail(error.empty() ? "cannot decode the picture" : error);
  DecodedImage d;
  d.bitmap = std::move(bm);
  return d;
}

}  // namespace engine::sdl
