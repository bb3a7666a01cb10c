// A game of one request: starts the fetch helper for URL, prints the helper's process id, then
// waits to be killed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/http/helper_http.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fetch_game_stub HELPER URL\n");
    return 2;
  }
  engine::http::HelperHttp::Options o;
  o.helper = argv[1];
  engine::http::HelperHttp http(o);
  http.Get(argv[2], engine::http::Http::Want::Text, {});
  for (int i = 0; i < 2000 && http.HelperPid() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::printf("%d\n", http.HelperPid());
  std::fflush(stdout);
  for (;;) pause();
}
