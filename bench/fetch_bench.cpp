// What the network costs through the fetch helper: a request that has to start the helper
// first (with the helper's own CPU time, which the game's figures do not show), a request to a
// helper already running, and the same request over libcurl in this process for comparison.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/http/curl_http.hpp"
#include "engine/http/helper_http.hpp"
#include "promo_server.hpp"

namespace {

struct Server {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fetch-bench-" + std::to_string(::getpid()));
  std::unique_ptr<promo_server::Server> server;
  std::string url;
  Server() {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "CrossPromotionXMLOut.xml") << std::string(20'000, 'x');
    promo_server::Config c;
    c.dir = dir;
    c.print = [](const std::string&) {};
    server = std::make_unique<promo_server::Server>(c);
    server->Start();
    url = server->BaseUrl() + "CrossPromotionXMLOut.php?language=English";
  }
  ~Server() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
};

Server& TheServer() {
  static Server s;
  return s;
}

void FetchOnce(engine::http::Http& http, benchmark::State& state) {
  bool done = false, ok = false;
  http.Get(TheServer().url, engine::http::Http::Want::Text, [&](engine::http::HttpResult&& r) {
    done = true;
    ok = r.ok;
  });
  while (!done) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    http.Deliver();
  }
  if (!ok) state.SkipWithError("the request failed");
}

double ChildrenCpuMs() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

engine::http::HelperHttp::Options HelperOptions() {
  engine::http::HelperHttp::Options o;
  o.helper = TM_FETCH_HELPER;
  return o;
}

// Each request starts a helper and lets it go; "helper_cpu_ms" is each helper's own CPU time.
void BM_RequestStartingTheHelper(benchmark::State& state) {
  TheServer();
  const double before = ChildrenCpuMs();
  for (auto _ : state) {
    engine::http::HelperHttp http(HelperOptions());
    FetchOnce(http, state);
  }
  state.counters["helper_cpu_ms"] =
      benchmark::Counter((ChildrenCpuMs() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RequestStartingTheHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RequestToARunningHelper(benchmark::State& state) {
  engine::http::HelperHttp http(HelperOptions());
  FetchOnce(http, state);
  for (auto _ : state) FetchOnce(http, state);
}
BENCHMARK(BM_RequestToARunningHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RequestInProcess(benchmark::State& state) {
  engine::http::CurlHttp http;
  FetchOnce(http, state);
  for (auto _ : state) FetchOnce(http, state);
}
BENCHMARK(BM_RequestInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
