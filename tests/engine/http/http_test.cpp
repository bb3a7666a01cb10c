// The network layer against the promo server on 127.0.0.1: answers, every way a request can
// fail, pictures, and results reaching the main thread only through Deliver; each test runs
// against libcurl in this process and through the fetch helper, which must answer alike.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/frame_waker.hpp"
#include "engine/sdl/window.hpp"
#include "http_support.hpp"

namespace {

using engine::http::CurlHttp;
using engine::http::Http;
using engine::http::HttpResult;
using http_test::DeliverUntil;
using http_test::ServerFixture;

// Runs the same checks on two clients by handing Curl and Helper to typed tests, whose Make
// returns either one behind the Http interface. A test typically starts a ServerFixture, queues a
// Get and pumps Deliver, directly or through Engine::Frame, until the callback has stored the
// result in a local variable. Further tests put an Engine, a window or a coroutine on top, to
// check when frames wake and what happens to requests whose engine is destroyed. The last test
// needs no client and speaks to the server over a raw socket.
struct Curl {
  static std::unique_ptr<Http> Make(long totalTimeoutMs = 8000) {
    return std::make_unique<CurlHttp>(http_test::QuickOptions(totalTimeoutMs));
  }
};
// Make has the same signature and default as Curl's, since the typed tests call it without knowing
// which type they were given.
struct Helper {
  static std::unique_ptr<Http> Make(long totalTimeoutMs = 8000) {
    return std::make_unique<engine::http::HelperHttp>(http_test::HelperOptions(totalTimeoutMs));
  }
};
// GoogleTest calls GetName for each type in the list, so tests appear as HttpBackend/Curl rather
// than HttpBackend/0.
struct BackendName {
  template <class T>
  static std::string GetName(int) {
    // Whatever is not Curl is called Helper, so a third type in Backends needs its own branch
    // here.
    return std::is_same_v<T, Curl> ? "Curl" : "Helper";
  }
};
// Holds no state; it exists to carry the type parameter, and each test makes its own client and
// server.
template <class T>
class HttpBackend : public testing::Test {};
using Backends = testing::Types<Curl, Helper>;
TYPED_TEST_SUITE(HttpBackend, Backends, BackendName);

// Drives Deliver itself, so the callback runs on this thread before the function returns. A
// timeout marks the test failed and yields a default result instead of stopping the test.
HttpResult Fetch(Http& http, const std::string& url, Http::Want want = Http::Want::Text) {
  std::optional<HttpResult> got;
  http.Get(url, want, [&](HttpResult&& r) { got = std::move(r); });
  EXPECT_TRUE(DeliverUntil(http, [&] { return got.has_value(); })) << url;
  return got ? std::move(*got) : HttpResult{};
}

TYPED_TEST(HttpBackend, AnswerArrivesInALaterDeliverOnly) {
  ServerFixture f;
  // The server puts its own base address in place of {base}, which the body check at the end
  // relies on.
  test_support::WriteFile(f.dir.path() / "CrossPromotionXMLOut.xml", "<?xml version=\"1.0\"?><r><a>{base}</a></r>");
  f.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  bool called = false;
  HttpResult got;
  http.Get(f.base + "CrossPromotionXMLOut.php?language=English", Http::Want::Text, [&](HttpResult&& r) {
    called = true;
    got = std::move(r);
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(http.Pending(), 1u);
  // Once the server has the request, 200 ms give the answer time to come back while nobody calls
  // Deliver. A client that ran callbacks from its own thread would be caught by the next check.
  ASSERT_TRUE(f.server->WaitForRequest("/CrossPromotionXMLOut.php", 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(called) << "a completion must wait for the main thread";
  ASSERT_TRUE(DeliverUntil(http, [&] { return called; }));
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "<?xml version=\"1.0\"?><r><a>" + f.base + "</a></r>");
  EXPECT_EQ(http.Pending(), 0u);
}

// One way to fail. `status` is 200 where the head of the answer arrived before the transfer
// failed, and 0 where no answer came at all.
struct FailureCase {
  const char* name;
  promo_server::Faults faults;
  bool serverDown;
  const char* errorHas;  ///< part of the error text
  long status;
};

TYPED_TEST(HttpBackend, EveryFailureIsAnOrdinaryResultWithoutBody) {
  promo_server::Faults hang, reset, garbage, error500;
  hang.hang = true;
  reset.reset = true;
  // Far above the limit of 2,097,152 bytes for a text answer.
  garbage.garbageBytes = 10'000'000;
  error500.error500 = true;
  const FailureCase cases[] = {
      {"connection refused", {}, true, "connection refused", 0},
      {"no answer", hang, false, "timed out", 0},
      {"connection cut halfway through the body", reset, false, "remaining", 200},
      {"10 MB of garbage", garbage, false, "too large: the answer is larger than 2097152 bytes", 200},
      {"HTML error page", error500, false, "HTTP status 500", 500},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ServerFixture f;
    // Large enough that the cut falls inside the body, not in the first packet's headers.
    test_support::WriteFile(f.dir.path() / "BannerXMLOut.xml", std::string(200'000, 'x'));
    f.Start(c.faults);
    // Starting and then stopping leaves a valid address on which nobody listens any more, hence a
    // refused connection.
    if (c.serverDown) f.server->Stop();
    // The server that hangs uses up this whole timeout, so it is shorter than the default 8
    // seconds.
    const auto owned = TypeParam::Make(2000);
    Http& http = *owned;
    const HttpResult r = Fetch(http, f.base + "BannerXMLOut.php?language=English");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    EXPECT_EQ(r.status, c.status);
  }
}

TYPED_TEST(HttpBackend, PicturesDecodeOrFailWithTheirReason) {
  ServerFixture ok;
  test_support::WriteFile(ok.dir.path() / "icons/a.png", http_test::MakePicture(40, 30, false));
  test_support::WriteFile(ok.dir.path() / "banner.jpg", http_test::MakePicture(320, 100, true));
  // 9 MiB is 9,437,184 bytes, above the limit of 8,388,608 for pictures. The content need not be a
  // PNG, because the size is refused before any decoding.
  test_support::WriteFile(ok.dir.path() / "big.png", std::string(9u << 20, 'p'));
  ok.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;

  HttpResult png = Fetch(http, ok.base + "icons/a.png", Http::Want::Image);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.image->width, 40);
  EXPECT_EQ(png.image->height, 30);
  // A picture is handed over decoded in `image`, and the body stays empty.
  EXPECT_TRUE(png.body.empty());
  HttpResult jpg = Fetch(http, ok.base + "banner.jpg", Http::Want::Image);
  ASSERT_TRUE(jpg.ok) << jpg.error;
  EXPECT_EQ(jpg.image->width, 320);

  HttpResult big = Fetch(http, ok.base + "big.png", Http::Want::Image);
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.error.find("larger than 8388608 bytes"), std::string::npos) << big.error;
  HttpResult missing = Fetch(http, ok.base + "icons/none.png", Http::Want::Image);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.status, 404);

  promo_server::Faults bad, huge;
  bad.badPng = true;
  huge.hugePng = true;
  // The file on disk is a valid 4 x 4 picture in both rounds; the fault makes the server send
  // something else. The second error must name the size, 10000 x 10000.
  for (auto [faults, errorHas] : {std::pair{bad, "cannot decode"}, std::pair{huge, "10000 x 10000"}}) {
    ServerFixture f;
    test_support::WriteFile(f.dir.path() / "icons/a.png", http_test::MakePicture(4, 4, false));
    f.Start(faults);
    HttpResult r = Fetch(http, f.base + "icons/a.png", Http::Want::Image);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.image);
    EXPECT_NE(r.error.find(errorHas), std::string::npos) << r.error;
  }
}

TYPED_TEST(HttpBackend, WhatAUriMayNotCarryIsEncodedOnTheWireOnly) {
  // A '%' stays only before two hex digits: %41 is kept, while %4g becomes %254g and a final %2
  // becomes %252. The first '#' starts the fragment and stays, a second becomes %23. Square
  // brackets stay around an IPv6 host but are encoded in the query.
  const struct {
    const char* built;
    const char* wire;
  } cases[] = {
      {"http://h/R.php?a=b c&d=\x01&e=%41/:?#&=\xD0\x96", "http://h/R.php?a=b%20c&d=%01&e=%41/:?#&=%D0%96"},
      {"http://h/R.php?T=a\"b'c{d}|e\\f^g`h<i>j", "http://h/R.php?T=a%22b'c%7Bd%7D%7Ce%5Cf%5Eg%60h%3Ci%3Ej"},
      {"http://h/R.php?T=100%&U=%4g&V=%2", "http://h/R.php?T=100%25&U=%254g&V=%252"},
      {"http://[::1]:8/R.php?T=[x]#a#b", "http://[::1]:8/R.php?T=%5Bx%5D#a%23b"},
      {"http://h/R.php?T=a?b//c&u=http://x/?y", "http://h/R.php?T=a?b//c&u=http://x/?y"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::http::WireUrl(c.built), c.wire) << c.built;
  ServerFixture f;
  f.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  // As a strict server sees them: a second '?', '//', quotes, braces, a pipe, a backslash and
  // non-ASCII bytes in the query all arrive as one valid request target.
  http.Get(f.base + "ReportReceiver.php?BundleName=my game&T=a?b//c\"{|}\\\xD0\x96", Http::Want::Nothing, {});
  // The callback is empty and Deliver is never called: only what the server received matters here.
  ASSERT_TRUE(f.server->WaitForRequest("/ReportReceiver.php", 5));
  EXPECT_EQ(f.server->Requests().at(0), "/ReportReceiver.php?BundleName=my%20game&T=a?b//c%22%7B%7C%7D%5C%D0%96");
}

TYPED_TEST(HttpBackend, OnlyHttpAndHttpsAreSpoken) {
  test_support::TempDir dir;
  // The file really exists, so a client that did open file addresses would return its text and
  // fail the check for an empty body.
  test_support::WriteFile(dir.path() / "secret.txt", "local file");
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  for (const std::string& url : {"file://" + (dir.path() / "secret.txt").string(), std::string("ftp://127.0.0.1:9/x"),
                                std::string("gopher://127.0.0.1:9/")}) {
    const HttpResult r = Fetch(http, url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.body, "") << url;
    // Only the start of the message is fixed; what follows may differ between the two clients.
    EXPECT_EQ(r.error.rfind("scheme refused, only http and https are fetched", 0), 0u) << url << ": " << r.error;
  }
}

TYPED_TEST(HttpBackend, RedirectsAreFollowedAFewTimesAndOnlyToTheWeb) {
  ServerFixture f;
  f.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  // The number is the count of redirects before the page "arrived": five are still followed, the
  // sixth is one too many.
  const HttpResult near = Fetch(http, f.base + "redirect/5");
  EXPECT_TRUE(near.ok) << near.error;
  EXPECT_EQ(near.body, "arrived");
  const HttpResult far = Fetch(http, f.base + "redirect/6");
  EXPECT_FALSE(far.ok);
  EXPECT_EQ(far.error, "too many redirects (more than 5)");
  // The first address is plain http and the redirect leads to a file, so the scheme has to be
  // checked at each hop and not just on the address passed to Get.
  const HttpResult local = Fetch(http, f.base + "redirect/file");
  EXPECT_FALSE(local.ok);
  EXPECT_EQ(local.body, "");
  EXPECT_EQ(local.error.rfind("scheme refused, only http and https are fetched", 0), 0u) << local.error;
}

TYPED_TEST(HttpBackend, EachFinishedRequestWakesTheFrames) {
  ServerFixture f;
  f.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  // Atomic, so that the waker may be called from a thread other than the one delivering.
  std::atomic<int> wakes{0};
  engine::SetFrameWaker([&] { ++wakes; });
  http.Get(f.base + "ReportReceiver.php?a=1", Http::Want::Nothing, {});
  http.Get(f.base + "ReportReceiver.php?a=2", Http::Want::Nothing, {});
  const bool delivered = DeliverUntil(http, [&] { return http.Pending() == 0; });
  // Taken out before the assertion, which can leave the test early: the waker refers to `wakes`, a
  // local variable, and must not outlive it.
  engine::SetFrameWaker({});
  ASSERT_TRUE(delivered);
  // One wake for each request, even if a single Deliver hands over both.
  EXPECT_EQ(wakes.load(), 2);
}

// Asks for a page when its scene starts and ends the run when the answer is delivered.
struct QuitWhenAnswered final : engine::ComponentT<QuitWhenAnswered> {
  // The scene's builder fills these in right after adding the component. Start and the callback
  // use the pointers unchecked, so they must be set before the scene starts, and `got` must
  // outlive the run.
  Http* http = nullptr;
  std::string url;
  std::optional<HttpResult>* got = nullptr;
  void Start() override {
    // The callback holds `this`, so the component has to be alive when the answer is delivered.
    http->Get(url, Http::Want::Text, [this](HttpResult&& r) {
      *got = std::move(r);
      engine().Quit();
    });
  }
};

// Nothing is due on a still screen, so the window sleeps; a request that finishes meanwhile
// (here it times out, long after the window fell asleep) must wake it for the frame that
// delivers it, not leave it to sleep out its longest sleep (seconds).
TYPED_TEST(HttpBackend, AStillWindowWakesForAFinishedRequest) {
  // The last argument 0 keeps a video driver already chosen in the environment; the 1 on the next
  // line forces silent audio regardless.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // What the window's start writes into the environment is settled before the network's threads
  // start, as the game opens its window before its network: a write beside the helper's spawn
  // would race on the environment.
  engine::sdl::WindowOptions opt;
  setenv("SDL_VIDEO_X11_WMCLASS", opt.windowClass.c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", opt.windowClass.c_str(), 0);
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  ServerFixture f;
  f.Start(http_test::SlowHangs());
  // The server never answers, so the request finishes by timing out after 800 ms, when the window
  // has nothing left to draw.
  const auto owned = TypeParam::Make(800);
  Http& http = *owned;
  std::optional<HttpResult> got;
  engine::Engine eng;
  eng.services.http = &http;
  eng.RegisterScene("still", [&](engine::Scene& s) {
    auto* asker = s.root()->AddChild("asker")->AddComponent<QuitWhenAnswered>();
    asker->http = &http;
    asker->url = f.base + "slow.xml";
    asker->got = &got;
  });
  eng.LoadScene(0);
  opt.width = opt.height = 200;
  opt.assetsRoot = f.dir.path();
  opt.audio = false;
  const auto start = std::chrono::steady_clock::now();
  // Returns once the component calls Quit, which happens only in the callback, so the time taken
  // covers the request, the wake and the delivering frame.
  EXPECT_EQ(engine::sdl::Run(eng, opt), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got) << "the window closed before the answer came";
  EXPECT_FALSE(got->ok);
  // Leaves more than two seconds beyond the 800 ms timeout for starting and closing the window on
  // a slow machine.
  EXPECT_LT(took, std::chrono::seconds(3)) << "the window slept through the finished request";
}

// `url` is taken by value because the coroutine outlives the call that started it. `out`, `frames`
// and `eng` are references, so the caller must keep them alive until the routine ends or is
// destroyed.
engine::Routine FetchInRoutine(engine::http::Http* http, std::string url, std::optional<HttpResult>& out, int& frames,
                               engine::Engine& eng) {
  const auto before = eng.frameCount();
  engine::http::HttpGet get{http, std::move(url)};
  HttpResult r = co_await get;
  // Counts the frames between asking and resuming; it is 0 if the wait never suspended.
  frames = static_cast<int>(eng.frameCount() - before);
  out = std::move(r);
}

TYPED_TEST(HttpBackend, RoutineWaitsAcrossFramesAndResumesInTheFrameThatDelivers) {
  ServerFixture f;
  test_support::WriteFile(f.dir.path() / "PushCampaignXMLOut.xml", "feed");
  f.Start();
  const auto owned = TypeParam::Make();
  Http& http = *owned;
  engine::Engine eng;
  eng.services.http = &http;
  std::optional<HttpResult> got;
  // Stays -1 if the routine never resumes, which the check for at least one frame would also
  // catch.
  int frames = -1;
  eng.timeline().Start(FetchInRoutine(&http, f.base + "PushCampaignXMLOut.php", got, frames, eng));
  EXPECT_FALSE(got);
  // At most 2000 rounds of at least 2 ms, so about four seconds or more before giving up. The test
  // never calls Deliver; Frame has to do it.
  for (int i = 0; i < 2000 && !got; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    eng.Frame(1.0 / 60.0);
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, "feed");
  EXPECT_GE(frames, 1);

  // Without a network service the routine goes on at once with a failure.
  std::optional<HttpResult> none;
  // The result is checked with no Frame in between, so the routine must have run to its end inside
  // Start.
  eng.timeline().Start(FetchInRoutine(nullptr, "http://127.0.0.1:1/", none, frames, eng));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->ok);
}

TYPED_TEST(HttpBackend, RequestsOfAnEngineThatIsGoneAreNotDelivered) {
  ServerFixture f;
  f.Start(http_test::SlowHangs());
  const auto owned = TypeParam::Make(1500);
  Http& http = *owned;
  // Declared outside the engine's scope, so they outlive the routine that refers to them and can
  // be examined after the engine is gone.
  std::optional<HttpResult> got;
  int frames = 0;
  {
    engine::Engine eng;
    eng.services.http = &http;
    eng.timeline().Start(FetchInRoutine(&http, f.base + "slow.xml", got, frames, eng));
    EXPECT_EQ(http.Pending(), 1u);
  }
  // Destroying the engine destroyed the waiting routine and withdrew its request, well before the
  // 1500 ms timeout.
  EXPECT_EQ(http.Pending(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));  // past the total timeout
  // Called by hand, since no engine is left to do it; a result still queued for the dead routine
  // would show up here.
  http.Deliver();
  EXPECT_FALSE(got);
}

namespace {

// One request by hand on a fresh connection; the whole answer, head and body.
std::string RawExchange(const std::string& base, const std::string& request) {
  const std::size_t colon = base.rfind(':');
  const int port = std::stoi(base.substr(colon + 1));
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // If connecting or sending the whole request fails, the answer stays empty and the caller's
  // checks on its first line fail.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    // Reads until the server closes the connection, so requests must ask for that or this loop
    // would wait on.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

}  // namespace

// A page on another origin (the game in a browser) may read every answer, and its preflight is
// answered without touching the files.
TEST(PromoServer, AnswersPagesOfOtherOrigins) {
  ServerFixture f;
  f.Start();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the first request.
  std::ofstream(f.dir.path() / "feed.xml") << "<feed/>";
  // Shared by all three requests; "Connection: close" is what lets RawExchange see the end of each
  // answer.
  const std::string host = "Host: 127.0.0.1\r\nOrigin: http://page.example\r\nConnection: close\r\n";
  const std::string get = RawExchange(f.base, "GET /feed.xml HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(get.rfind("HTTP/1.1 200", 0), 0u) << get;
  EXPECT_NE(get.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos) << get;
  // An error answer needs the header too, or a page on another origin could not read its status.
  const std::string missing = RawExchange(f.base, "GET /none.xml HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(missing.rfind("HTTP/1.1 404", 0), 0u) << missing;
  EXPECT_NE(missing.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos) << missing;
  // The OPTIONS request names a file that exists, yet the answer must be 204, without content, and
  // list the allowed method.
  const std::string preflight = RawExchange(
      f.base, "OPTIONS /feed.xml HTTP/1.1\r\n" + host + "Access-Control-Request-Method: GET\r\n\r\n");
  EXPECT_EQ(preflight.rfind("HTTP/1.1 204", 0), 0u) << preflight;
  EXPECT_NE(preflight.find("Access-Control-Allow-Methods: GET\r\n"), std::string::npos) << preflight;
  EXPECT_NE(preflight.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos) << preflight;
}

}  // namespace
