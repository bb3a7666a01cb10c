// What a desktop does to the game's window, for the tests: x_window_tool COMMAND
//   wm        waits (10 s at most) until a window manager runs on $DISPLAY
//   geometry  waits until the window titled "Tile Match" shows and holds still, then prints
//             "X Y W H" of its client area on the screen, and " maximized" when it is
//   maximize  asks the window manager to maximise it, as a double click on the title does
// Exit status 1 when there is no such window in time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

// Windows come and go while the tree is walked (the window manager's frames): an error about
// one is not the end of the tool.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Atom A(Display* d, const char* name) { return XInternAtom(d, name, False); }

std::optional<Window> Find(Display* d, Window w) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = std::strcmp(name, "Tile Match") == 0;
    XFree(name);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < n && !found; ++i) found = Find(d, kids[i]);
  if (kids) XFree(kids);
  return found;
}

bool HasState(Display* d, Window w, Atom state) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool has = false;
  if (XGetWindowProperty(d, w, A(d, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) ==
          Success && data) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) has = has || atoms[i] == state;
    XFree(data);
  }
  return has;
}

std::string Geometry(Display* d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child);
  const bool maximized = HasState(d, w, A(d, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
                         HasState(d, w, A(d, "_NET_WM_STATE_MAXIMIZED_HORZ"));
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(a.width) + " " + std::to_string(a.height) +
         (maximized ? " maximized" : "");
}

template <class F>
bool Within(std::chrono::milliseconds limit, F done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ToRoot(Display* d, Window w, Atom type, long l0, long l1, long l2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string cmd = argv[1];
  // The server may still be starting (a loaded machine): try for a while before giving up.
  Display* d = nullptr;
  Within(std::chrono::seconds(10), [&] { return (d = XOpenDisplay(nullptr)) != nullptr; });
  if (!d) return 1;
  XSetErrorHandler(&IgnoreErrors);
  const Window root = DefaultRootWindow(d);
  if (cmd == "wm") {
    return Within(std::chrono::seconds(10), [&] {
             Atom type;
             int format;
             unsigned long n = 0, after = 0;
             unsigned char* data = nullptr;
             const bool has = XGetWindowProperty(d, root, A(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW,
                                                 &type, &format, &n, &after, &data) == Success && n == 1;
             if (data) XFree(data);
             return has;
           })
               ? 0
               : 1;
  }
  std::optional<Window> w;
  if (!Within(std::chrono::seconds(30), [&] { return (w = Find(d, root)).has_value(); })) return 1;
  if (cmd == "geometry") {
    // Still for a quarter of a second: the game has put its window where it belongs.
    std::string last = Geometry(d, *w);
    int still = 0;
    Within(std::chrono::seconds(10), [&] {
      const std::string now = Geometry(d, *w);
      still = now == last ? still + 1 : 0;
      last = now;
      return still >= 12;
    });
    std::printf("%s\n", last.c_str());
    return 0;
  }
  if (cmd == "maximize") {
    ToRoot(d, *w, A(d, "_NET_WM_STATE"), 1, static_cast<long>(A(d, "_NET_WM_STATE_MAXIMIZED_VERT")),
           static_cast<long>(A(d, "_NET_WM_STATE_MAXIMIZED_HORZ")));
    return Within(std::chrono::seconds(5), [&] { return Geometry(d, *w).find("maximized") != std::string::npos; }) ? 0 : 1;
  }
  return 2;
}
