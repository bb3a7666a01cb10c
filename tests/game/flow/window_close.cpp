// Kept apart: the X headers' macros would clash with the test framework's names.
#include "window_close.hpp"

#include <X11/Xlib.h>

namespace window_close {

// Connects to the display, walks the root window's direct children and posts each viewable one a
// close request; true means a request was posted, not that a window has closed.
bool CloseWindows(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool sent = false;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = children[i];
      e.xclient.message_type = protocols;
      // Format 32 makes Xlib read the data as longs, even where a long has 64 bits.
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(close);
      e.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers to the client that created the window,
      // whatever events it selected.
      XSendEvent(d, children[i], False, NoEventMask, &e);
      sent = true;
    }
    XFree(children);
  }
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

}  // namespace window_close
