// The page's browser draws large SVG art: each file is read once as an image of the page (the
// reading is the browser's, between frames), then drawn into a canvas at the size asked and its
// pixels copied out, within the frame that asks.
#include <SDL.h>
#include <emscripten.h>

#include "engine/sdl/art_in_page.hpp"

namespace engine::sdl {
namespace {

// Module.tmArt: by file, its image once read ("ready") and its own size from the root's width
// and height (art without them is left to SDL_image); one canvas to draw in.
EM_JS(void, tm_art_init, (void), {
  if (Module['tmArt']) return;
  var A = Module['tmArt'] = { files: {}, canvas: null, context: null };
  // The root's width and height attributes, as numbers (no backslash survives in this code).
  A.sizeOf = function (text) {
    var at = text.indexOf('<svg');
    var root = at < 0 ? '' : text.slice(at, text.indexOf('>', at) + 1);
    var number = function (name) {
      var parts = root.split(name + '=');
      for (var i = 1; i < parts.length; ++i) {
        var before = parts[i - 1].charCodeAt(parts[i - 1].length - 1);
        if (before !== 32 && before !== 9 && before !== 10 && before !== 13) continue;
        var v = parseFloat(parts[i].slice(1));
        if (v > 0) return v;
      }
      return 0;
    };
    return [number('width'), number('height')];
  };
  A.read = function (file, text) {
    if (A.files[file]) return;
    if (text === undefined) {
      try { text = FS.readFile(file, { encoding: 'utf8' }); } catch (e) { text = ''; }
    }
    var size = A.sizeOf(text);
    var entry = A.files[file] = { ready: false, w: size[0], h: size[1], image: null };
    if (!(entry.w > 0 && entry.h > 0)) return;
    var url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    var image = new Image();
    image.onload = function () { entry.image = image; entry.ready = true; URL.revokeObjectURL(url); };
    image.onerror = function () { console.warn('art: the browser cannot read ' + file); URL.revokeObjectURL(url); };
    image.src = url;
  };
});

EM_JS(void, tm_art_read, (const char* file), { Module['tmArt'].read(UTF8ToString(file)); });

// Its size fitted inside w x h, as SDL_image fits it, into *outW and *outH; 0 when not ready.
EM_JS(int, tm_art_size, (const char* file, int w, int h, int* outW, int* outH), {
  var e = Module['tmArt'].files[UTF8ToString(file)];
  if (!e || !e.ready) return 0;
  var scale = Math.min(w / e.w, h / e.h);
  HEAP32[outW >> 2] = Math.ceil(e.w * scale);
  HEAP32[outH >> 2] = Math.ceil(e.h * scale);
  return 1;
});

EM_JS(int, tm_art_draw, (const char* fileC, int w, int h, unsigned char* dst, int pitch), {
  var A = Module['tmArt'];
  var file = UTF8ToString(fileC);
  var e = A.files[file];
  if (!A.canvas) {
    A.canvas = document.createElement('canvas');
    A.context = A.canvas.getContext('2d', { willReadFrequently: true });
  }
  var c = A.canvas, g = A.context;
  if (!g) return 0;
  // The canvas takes each picture's size (a new size clears it): one kept at the largest of a
  // portrait and a landscape backdrop would be cleared whole for every picture.
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
  } else {
    g.clearRect(0, 0, w, h);
  }
  var scale = Math.min(w / e.w, h / e.h);
  try {
    g.drawImage(e.image, 0, 0, e.w * scale, e.h * scale);
  } catch (err) {
    console.warn('art: the browser cannot draw ' + file + ': ' + err);
    e.ready = false;
    return 0;
  }
  var pixels = g.getImageData(0, 0, w, h).data;
  if (pitch === w * 4) {
    HEAPU8.set(pixels, dst);
  } else {
    for (var y = 0; y < h; ++y) HEAPU8.set(pixels.subarray(y * w * 4, (y + 1) * w * 4), dst + y * pitch);
  }
  return 1;
});

// Every SVG under root whose own size is large, read once the page has shown its first picture.
EM_JS(void, tm_art_read_all, (const char* rootC, int pixels), {
  var A = Module['tmArt'];
  var top = UTF8ToString(rootC);
  var walk = function (dir, out) {
    var names = [];
    try { names = FS.readdir(dir); } catch (e) {}
    names.forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      var st = FS.stat(p);
      if (FS.isDir(st.mode)) walk(p, out);
      else if (n.toLowerCase().endsWith('.svg')) out.push(p);
    });
    return out;
  };
  var later = function () {
    if (!Module['tmFirstFrame']) { requestAnimationFrame(later); return; }
    walk(top, []).forEach(function (p) {
      var text = FS.readFile(p, { encoding: 'utf8' });
      var size = A.sizeOf(text);
      if (size[0] * size[1] >= pixels) A.read(p, text);
    });
  };
  requestAnimationFrame(later);
});

}  // namespace

SDL_Surface* ArtInPage(const std::string& file, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  tm_art_init();
  int sw = 0, sh = 0;
  if (!tm_art_size(file.c_str(), w, h, &sw, &sh)) {
    tm_art_read(file.c_str());
    return nullptr;
  }
  if (sw <= 0 || sh <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (!tm_art_draw(file.c_str(), sw, sh, static_cast<unsigned char*>(s->pixels), s->pitch)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

double NewPictureBudgetMs() { return 30; }

void ReadArtInPage(const std::string& root) {
  tm_art_init();
  tm_art_read_all(root.c_str(), kArtInPagePixels / 2);
}

}  // namespace engine::sdl
