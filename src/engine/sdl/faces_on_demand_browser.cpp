// The faces the page keeps on its host, fetched when a text or a picture needs one.
#include <emscripten.h>

#include "engine/frame_waker.hpp"
#include "engine/sdl/faces_on_demand.hpp"

namespace engine::sdl {
namespace {

// The page's fonts, not a run's; the page runs on one thread.
unsigned g_replaced = 0;
unsigned g_failed = 0;

// fonts/faces.txt beside the page names each face on the host, smallest first: its file under
// fonts/ (the scripts' subsets, then the full faces), its weight ("regular", "bold" or "-" for
// either), the path in the page's files it goes to, and the characters it draws as hex ranges. A
// character is asked of the first face with its weight that draws it; a path, of the first face
// that goes there. A face is fetched once and renamed over what was at its path, so a font still
// open there reads its old file until the painter opens the faces again; a face never takes the
// place of a larger one already there. What became of each character is kept for the page's
// scripts: "fetching", "loaded" (the face is in place and no text has missed the character
// since), or "missing" (no face on the host draws it, or the one fetched for it does not).
EM_JS(void, tm_faces_init, (void), {
  if (Module['tmFaces']) return;
  var F = Module['tmFaces'] = { list: null, listState: "", chars: {}, queue: [], paths: [], at: {} };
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
      faces.push({ file: f[0], weight: f[1], path: f[2], ranges: ranges, state: "", waiting: [], rank: faces.length });
    });
    return faces;
  };
  var settle = function (face, state) {
    face.waiting.forEach(function (k) { F.chars[k] = state; });
    face.waiting = [];
  };
  var fetchFace = function (face) {
    face.state = 'fetching';
    console.log('fonts: fetching ' + face.file + (face.waiting.length ? ' for ' + face.waiting.join(', ') : ''));
    fetch('fonts/' + face.file).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (buf) {
      face.state = 'loaded';
      var there = F.at[face.path];
      if (there !== undefined && there > face.rank) {
        settle(face, 'loaded');  // a larger face is already there
        return;
      }
      var part = face.path + '.full';
      FS.writeFile(part, new Uint8Array(buf));
      FS.rename(part, face.path);
      F.at[face.path] = face.rank;
      console.log('fonts: ' + face.file + ' at ' + face.path + ' (' + buf.byteLength + ' bytes)');
      settle(face, 'loaded');
      Module['_tm_page_faces_replaced']();
    }).catch(function (e) {
      face.state = 'failed';
      console.warn('fonts: ' + face.file + ' could not be fetched: ' + e);
      settle(face, 'missing');
      Module['_tm_page_face_failed']();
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
        console.warn('fonts: no list of faces beside the page: ' + e);
      }).then(function () {
        F.listState = 'done';
        F.pump();
        if (!F.list) Module['_tm_page_face_failed']();
      });
      return;
    }
    if (F.listState !== 'done') return;
    while (F.paths.length) {
      var path = F.paths.shift();
      var first = null;
      for (var j = 0; F.list && j < F.list.length && !first; ++j)
        if (F.list[j].path === path) first = F.list[j];
      if (!first) console.warn('fonts: no face on the host goes at ' + path);
      else if (first.state === "" && F.at[path] === undefined) fetchFace(first);
    }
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
});

EM_JS(int, tm_want_face, (unsigned c, int bold), {
  var F = Module['tmFaces'];
  var key = 'U+' + c.toString(16).toUpperCase().padStart(4, '0') + (bold ? " bold" : "");
  var st = F.chars[key];
  if (st === 'fetching') return 1;
  if (st === 'missing') return 0;
  if (st === 'loaded') {
    F.chars[key] = 'missing';
    console.warn('fonts: ' + key + ' is not drawn by the face fetched for it');
    return 0;
  }
  F.chars[key] = 'fetching';
  F.queue.push({ key: key, c: c, weight: bold ? 'bold' : 'regular' });
  F.pump();
  return F.chars[key] === 'fetching' ? 1 : 0;
});

EM_JS(void, tm_want_face_at, (const char* file, int afterFirstFrame), {
  var F = Module['tmFaces'];
  var path = UTF8ToString(file);
  var ask = function () {
    F.paths.push(path);
    F.pump();
  };
  if (!afterFirstFrame || Module['tmFirstFrame']) { ask(); return; }
  var later = function () { if (Module['tmFirstFrame']) ask(); else requestAnimationFrame(later); };
  requestAnimationFrame(later);
});

}  // namespace

bool WantFaceFor(char32_t c, bool bold) {
  tm_faces_init();
  return tm_want_face(static_cast<unsigned>(c), bold ? 1 : 0) != 0;
}

void WantFaceAt(const std::string& file, bool afterFirstFrame) {
  tm_faces_init();
  tm_want_face_at(file.c_str(), afterFirstFrame ? 1 : 0);
}

unsigned FacesReplaced() { return g_replaced; }
void NoteFacesReplaced() { ++g_replaced; }
unsigned FacesFailed() { return g_failed; }
void NoteFaceFailed() { ++g_failed; }

}  // namespace engine::sdl

extern "C" {
/// A face is in place: the next frame opens the faces again and redraws.
EMSCRIPTEN_KEEPALIVE void tm_page_faces_replaced() {
  engine::sdl::NoteFacesReplaced();
  engine::WakeFrames();
}
/// A face could not be fetched: the texts that waited for it are drawn as they can be.
EMSCRIPTEN_KEEPALIVE void tm_page_face_failed() {
  engine::sdl::NoteFaceFailed();
  engine::WakeFrames();
}
}
