// The page's full faces, fetched from beside the page when a text needs one.
#include <SDL.h>
#include <emscripten.h>

#include "engine/sdl/faces_on_demand.hpp"

namespace engine::sdl {
namespace {

unsigned g_replaced = 0;

// fonts/faces.txt beside the page names each full face: its file there, its weight ("regular",
// "bold" or "-" for either), the packaged subset it stands in for, and the characters it draws
// as hex ranges. A character is asked of the first face (the list runs from the smallest) with
// its weight that draws it; that face is fetched once and renamed over its subset's file, so a
// font still open on the subset reads its old file until the painter opens the faces again.
// What became of each character is kept for the page's scripts: "fetching", "loaded" (the face
// is in place and no text has missed the character since), or "missing" (no face on the host
// draws it, or the one fetched for it does not).
EM_JS(void, tm_want_face, (unsigned c, int bold), {
  var F = Module['tmFaces'];
  if (!F) {
    F = Module['tmFaces'] = { list: null, listState: "", chars: {}, queue: [] };
    var covers = function (ranges, c) {
      var lo = 0, hi = ranges.length - 1;
      while (lo <= hi) {
        var mid = (lo + hi) >> 1;
        if (c < ranges[mid][0]) hi = mid - 1;
        else if (c > ranges[mid][1]) lo = mid + 1;
        else return true;
      }
      return false;
    };
    var parse = function (text) {
      var faces = [];
      text.split('\n').forEach(function (line) {
        var f = line.trim().split(" ");
        if (f.length < 4 || f[0].charAt(0) === '#') return;
        var ranges = f[3].split(',').map(function (r) {
          var ab = r.split('-');
          return [parseInt(ab[0], 16), parseInt(ab[ab.length - 1], 16)];
        });
        faces.push({ file: f[0], weight: f[1], path: f[2], ranges: ranges, state: "", waiting: [] });
      });
      return faces;
    };
    var settle = function (face, state) {
      face.waiting.forEach(function (k) { F.chars[k] = state; });
      face.waiting = [];
    };
    var fetchFace = function (face) {
      face.state = 'fetching';
      console.log('fonts: fetching ' + face.file + ' for ' + face.waiting.join(', '));
      fetch('fonts/' + face.file).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (buf) {
        var part = face.path + '.full';
        FS.writeFile(part, new Uint8Array(buf));
        FS.rename(part, face.path);
        face.state = 'loaded';
        console.log('fonts: ' + face.file + ' in place of its subset (' + buf.byteLength + ' bytes)');
        settle(face, 'loaded');
        Module['_tm_page_faces_replaced']();
      }).catch(function (e) {
        face.state = 'failed';
        console.warn('fonts: ' + face.file + ' could not be fetched: ' + e);
        settle(face, 'missing');
      });
    };
    F.pump = function () {
      if (F.listState === "") {
        F.listState = 'fetching';
        fetch('fonts/faces.txt').then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        }).then(function (text) {
          F.list = parse(text);
        }).catch(function (e) {
          console.warn('fonts: no list of full faces beside the page: ' + e);
        }).then(function () {
          F.listState = 'done';
          F.pump();
        });
        return;
      }
      if (F.listState !== 'done') return;
      while (F.queue.length) {
        var want = F.queue.shift();
        var face = null;
        for (var i = 0; F.list && i < F.list.length && !face; ++i) {
          var e = F.list[i];
          if ((e.weight === want.weight || e.weight === '-') && covers(e.ranges, want.c)) face = e;
        }
        if (!face || face.state === 'loaded' || face.state === 'failed') {
          F.chars[want.key] = 'missing';
          console.warn('fonts: no face on the host draws ' + want.key);
          continue;
        }
        face.waiting.push(want.key);
        if (face.state !== 'fetching') fetchFace(face);
      }
    };
  }
  var key = 'U+' + c.toString(16).toUpperCase().padStart(4, '0') + (bold ? " bold" : "");
  var st = F.chars[key];
  if (st === 'fetching' || st === 'missing') return;
  if (st === 'loaded') {
    F.chars[key] = 'missing';
    console.warn('fonts: ' + key + ' is not drawn by the face fetched for it');
    return;
  }
  F.chars[key] = 'fetching';
  F.queue.push({ key: key, c: c, weight: bold ? 'bold' : 'regular' });
  F.pump();
});

}  // namespace

void WantFaceFor(char32_t c, bool bold) { tm_want_face(static_cast<unsigned>(c), bold ? 1 : 0); }

unsigned FacesReplaced() { return g_replaced; }
void NoteFacesReplaced() { ++g_replaced; }

}  // namespace engine::sdl

extern "C" {
/// A full face is in place of its subset: the next frame opens the faces again and redraws.
EMSCRIPTEN_KEEPALIVE void tm_page_faces_replaced() {
  engine::sdl::NoteFacesReplaced();
  static const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);  // the page runs a frame for every event
}
}
