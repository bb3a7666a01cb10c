/* How long a program takes from its start to a window on the screen, as the X server sees it:
 *   tm_map_time RUNS COMMAND [ARGS...]
 * Starts COMMAND RUNS times on the current DISPLAY, one at a time, and prints for each run the
 * milliseconds from the fork to the first top-level window mapped (the X server's MapNotify),
 * then the median. Each program is ended with SIGTERM once its window is up. Polling for the
 * window from outside adds the poller's own latency; the server's event does not. */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int Less(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const int runs = argc > 2 ? atoi(argv[1]) : 0;
  if (runs < 1 || runs > 1000) {
    fprintf(stderr, "usage: tm_map_time RUNS COMMAND [ARGS...]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "tm_map_time: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  double* took = calloc((size_t)runs, sizeof *took);
  if (!took) return 1;
  for (int i = 0; i < runs; ++i) {
    XSync(dpy, True); /* events of the last run are gone */
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
      execvp(argv[2], argv + 2);
      _exit(127);
    }
    if (pid < 0) return 1;
    int mapped = 0;
    while (!mapped) {
      while (!mapped && XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        mapped = e.type == MapNotify && e.xmap.event == root;
      }
      if (mapped) break;
      struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
      poll(&fd, 1, 100);
      if (waitpid(pid, NULL, WNOHANG) == pid) {
        fprintf(stderr, "tm_map_time: %s ended without a window\n", argv[2]);
        return 1;
      }
      if (Now() - t0 > 60000) {
        fprintf(stderr, "tm_map_time: no window within 60 s\n");
        kill(pid, SIGKILL);
        return 1;
      }
    }
    took[i] = Now() - t0;
    printf("%.1f\n", took[i]);
    fflush(stdout);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    usleep(300000); /* the server settles after a client leaves */
  }
  qsort(took, (size_t)runs, sizeof *took, Less);
  printf("median %.1f ms over %d runs\n", took[runs / 2], runs);
  free(took);
  XCloseDisplay(dpy);
  return 0;
}
