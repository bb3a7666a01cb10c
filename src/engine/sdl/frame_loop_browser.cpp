#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/ui.hpp"
#include "engine/sdl/frame_loop.hpp"
#include "engine/sdl/page.hpp"

namespace engine::sdl {
namespace {

/// Frames run in the browser's animation frames, only when one is wanted: an input event or a
/// finished request asks for the next one, a tween or a routine falling due sets a timer that
/// asks for it then, and a still screen asks for none. A hidden page asks for none at all.
struct BrowserLoop {
  FrameSource* frames = nullptr;
  bool framePending = false;
  long timer = 0;
  double planned = 1.0 / 60.0;
  bool over = false;
  bool hidden = false;
};

}  // namespace

BrowserLoop g_loop;

namespace {

void CancelTimer() {
  if (g_loop.timer) emscripten_clear_timeout(g_loop.timer);
  g_loop.timer = 0;
}

EM_BOOL OnAnimationFrame(double, void*);

void RequestFrame() {
  if (g_loop.over || g_loop.hidden || g_loop.framePending) return;
  CancelTimer();
  g_loop.framePending = true;
  emscripten_request_animation_frame(&OnAnimationFrame, nullptr);
}

void OnTimer(void*) {
  g_loop.timer = 0;
  RequestFrame();
}

/// Past this, a wait with nothing due is only the desktop's bound on an idle sleep: the page sets
/// no timer for it, and the next input or finished request brings the next frame.
constexpr double kIdle = 1.0;

void Schedule(double wait) {
  g_loop.planned = std::max(wait, 1.0 / 60.0);
  if (wait <= 0) {
    RequestFrame();
    return;
  }
  CancelTimer();
  if (wait > kIdle && !g_loop.frames->engine().NextWakeIn()) return;
  g_loop.timer = emscripten_set_timeout(&OnTimer, wait * 1000.0, nullptr);
}

EM_BOOL OnAnimationFrame(double, void*) {
  g_loop.framePending = false;
  if (g_loop.over || g_loop.hidden) return EM_FALSE;
  const bool first = g_loop.frames->engine().frameCount() == 0;
  if (!g_loop.frames->Step(g_loop.planned)) {
    g_loop.over = true;
    CancelTimer();
    g_loop.frames->Finish();
    // A tab cannot close itself: the page turns its sound off and shows that the game is closed.
    EM_ASM({ if (Module['tmClosed']) Module['tmClosed'](); });
    return EM_FALSE;
  }
  // When the page first showed a picture, for the page's load figures.
  if (first) EM_ASM({ Module['tmFirstFrame'] = performance.now(); });
  Schedule(g_loop.frames->WantedWait());
  return EM_FALSE;
}

// Every event SDL queues (touch, mouse, keys, resizes, a finished request's wake-up) wants a frame;
// not the marker each poll of the queue puts in it, which would ask for a frame every frame.
int OnEvent(void*, SDL_Event* e) {
  if (e->type != SDL_POLLSENTINEL) RequestFrame();
  return 0;
}

}  // namespace

Engine* PageEngine() { return g_loop.frames ? &g_loop.frames->engine() : nullptr; }

void SetPageShown(bool shown) {
  if (g_loop.hidden == !shown) return;
  g_loop.hidden = !shown;
  if (g_loop.hidden) {
    CancelTimer();
  } else {
    // What was due while hidden, and what changed (the pause dialog), in the next frame.
    RequestFrame();
  }
}

void RunFrames(FrameSource& frames) {
  g_loop.frames = &frames;
  SDL_AddEventWatch(&OnEvent, nullptr);
  RequestFrame();
  // Back to the browser for good: the stack below, and what it holds, stays as it is.
  emscripten_exit_with_live_runtime();
}

}  // namespace engine::sdl

// What the page's scripts (and its test) read of the running game.
namespace {

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void AppendObjects(const engine::GameObject& o, std::string_view name, engine::sdl::FrameSource& frames,
                   std::string& out) {
  if (!o.activeSelf()) return;
  if (o.name == name) {
    const engine::Rect r = o.WorldRect();
    const engine::Vec2 a = frames.CanvasToPoint({r.x - r.w * 0.5f, r.y + r.h * 0.5f});
    const engine::Vec2 b = frames.CanvasToPoint({r.x + r.w * 0.5f, r.y - r.h * 0.5f});
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f", out.size() > 1 ? "," : "",
                  a.x, a.y, b.x - a.x, b.y - a.y);
    out += buf;
    if (const auto* text = o.GetComponent<engine::Text>()) {
      out += ",\"text\":";
      AppendJsonString(out, text->text);
    }
    out += '}';
  }
  for (const auto& c : o.children()) AppendObjects(*c, name, frames, out);
}

char* Handover(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

extern "C" {
/// The active objects named `name` of the current scene, in the order they are drawn: a JSON
/// array of rectangles in CSS pixels of the page ({x, y, w, h}, top-left corner), with the text of
/// those that show one. Freed by the caller.
EMSCRIPTEN_KEEPALIVE char* tm_page_objects(const char* name) {
  std::string out = "[";
  if (auto* frames = engine::sdl::g_loop.frames)
    if (engine::Scene* scene = frames->engine().scene()) AppendObjects(*scene->root(), name, *frames, out);
  return Handover(out + "]");
}

}

extern "C" {
/// The browser's Back: the game's back key, in the next frame.
EMSCRIPTEN_KEEPALIVE void tm_page_back() {
  if (auto* frames = engine::sdl::g_loop.frames) {
    frames->engine().PushBackKey();
    engine::sdl::RequestFrame();
  }
}
}


extern "C" {
/// The preference store as a JSON object of key to value text (what the "prefs" command lists).
EMSCRIPTEN_KEEPALIVE char* tm_page_store() {
  std::string out = "{";
  auto* frames = engine::sdl::g_loop.frames;
  if (engine::PreferenceStore* prefs = frames ? frames->engine().services.prefs : nullptr) {
    for (const engine::PreferenceStore::Entry& e : prefs->List()) {
      if (out.size() > 1) out += ',';
      AppendJsonString(out, e.key);
      out += ':';
      AppendJsonString(out, e.value);
    }
  }
  return Handover(out + "}");
}
}
