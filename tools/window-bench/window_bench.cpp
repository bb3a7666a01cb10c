// window-bench: how long after exec the game's window is on screen. Run under an X server
// (xvfb-run): window-bench RUNS PROGRAM [ARGS...]. Each run starts the program, watches the
// server for a new top-level window being mapped, then ends the program; prints each time and
// the median in milliseconds.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Every viewable window at any depth below the root (window managers may reparent).
void Viewable(Display* d, Window w, std::set<Window>& out) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) out.insert(kids[i]);
    Viewable(d, kids[i], out);
  }
  if (kids) XFree(kids);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window-bench RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window-bench: no X display (run it under xvfb-run)\n");
    return 1;
  }
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    std::set<Window> before;
    Viewable(d, DefaultRootWindow(d), before);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      // The program's own output would drown the timings.
      if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execv(argv[2], argv + 2);
      _exit(127);
    }
    double ms = -1;
    while (Clock::now() - start < std::chrono::seconds(10)) {
      std::set<Window> now;
      Viewable(d, DefaultRootWindow(d), now);
      bool appeared = false;
      for (Window w : now) appeared = appeared || !before.count(w);
      if (appeared) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (ms < 0) {
      std::fprintf(stderr, "window-bench: run %d: no window appeared\n", r + 1);
      return 1;
    }
    std::printf("run %d: %.1f ms\n", r + 1, ms);
    times.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::sort(times.begin(), times.end());
  std::printf("median %.1f ms, best %.1f ms, worst %.1f ms over %d runs\n", times[times.size() / 2], times.front(),
              times.back(), runs);
  XCloseDisplay(d);
  return 0;
}
