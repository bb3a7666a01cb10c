// The fetch helper's life: started by a request, gone when idle or when its game dies, and
// every way it can fail (missing, killed, garbled, stuck) failing just the requests it had.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "http_support.hpp"

// Drives HelperHttp against a loopback server, shell scripts standing in for the helper, and the
// helper program started directly. Most tests queue requests with Get and then pump Deliver until
// the callbacks have run, comparing results, log lines, the helper's pid and the count of starts.
// The last test bypasses HelperHttp: it spawns processes on pipes, kills the parent and polls
// /proc to see the helper end.
extern char** environ;

namespace {

using engine::http::HelperHttp;
using engine::http::Http;
using engine::http::HttpResult;
using http_test::DeliverUntil;
using http_test::ServerFixture;

// A process that is reaped, or a zombie nobody reaps, is gone.
bool Gone(int pid) {
  // The second field is the process name in parentheses and may itself hold a ')', so the last one
  // is searched for. In "123 (sh) Z 1" it is at index 7, and the state letter two further on, at
  // 9.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No file or no line means the pid is no longer in the process table.
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

template <class Pred>
bool WaitFor(Pred done, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so it is tried at least once, and one that comes
  // true during the last sleep still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Polls instead of calling waitpid, so it also works for processes that are not children of this
// test.
bool WaitGone(int pid) {
  return WaitFor([pid] { return Gone(pid); });
}

// Get only queues the request; the callback runs inside DeliverUntil, on this thread. On a timeout
// the test is marked failed but goes on with a default result, so callers need no check of their
// own.
HttpResult Fetch(Http& http, const std::string& url, Http::Want want = Http::Want::Text) {
  std::optional<HttpResult> got;
  http.Get(url, want, [&](HttpResult&& r) { got = std::move(r); });
  EXPECT_TRUE(DeliverUntil(http, [&] { return got.has_value(); })) << url;
  return got ? std::move(*got) : HttpResult{};
}

std::size_t LinesWith(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  // The comparison adds 0 or 1, so a line holding the text twice counts once.
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST(FetchHelper, GoesWhenIdleAndTheNextRequestStartsItAgain) {
  ServerFixture f;
  test_support::WriteFile(f.dir.path() / "BannerXMLOut.xml", "banner");
  test_support::WriteFile(f.dir.path() / "icons/a.png", http_test::MakePicture(12, 9, false));
  f.Start();
  auto o = http_test::HelperOptions();
  // Long enough for both fetches below to share one helper, yet well inside the ten seconds
  // WaitFor allows for it to leave.
  o.idle = std::chrono::milliseconds(1000);
  HelperHttp http(o);
  EXPECT_EQ(http.HelperPid(), 0) << "started before anything was asked";

  // One burst, one helper.
  EXPECT_EQ(Fetch(http, f.base + "BannerXMLOut.php").body, "banner");
  const HttpResult icon = Fetch(http, f.base + "icons/a.png", Http::Want::Image);
  ASSERT_TRUE(icon.ok) << icon.error;
  EXPECT_EQ(icon.image->width, 12);
  const int first = http.HelperPid();
  ASSERT_GT(first, 0);
  EXPECT_EQ(http.HelperStarts(), 1u);

  // Gone, and collected by the game (no zombie left behind).
  ASSERT_TRUE(WaitFor([&] { return http.HelperPid() == 0; })) << "the helper stayed with nothing to do";
  EXPECT_TRUE(Gone(first));
  // With WNOHANG, 0 would mean a child still running and the pid itself a zombie collected only
  // now; -1 means there is no such child left.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), -1) << "already collected";
  EXPECT_EQ(Fetch(http, f.base + "BannerXMLOut.php").body, "banner");
  EXPECT_EQ(http.HelperStarts(), 2u);
  EXPECT_NE(http.HelperPid(), first);
}

TEST(FetchHelper, KilledMidRequestFailsWhatItHadAndTheNextRequestStartsAnother) {
  ServerFixture f;
  test_support::WriteFile(f.dir.path() / "BannerXMLOut.xml", "banner");
  // Only addresses with "slow" hang, so the same server can still answer the banner request made
  // after the kill.
  f.Start(http_test::SlowHangs());
  test_support::LogCapture log;
  HelperHttp http(http_test::HelperOptions());
  std::vector<HttpResult> got;
  // Index 5 is the letter after "slow.": 'x' asks for text, 'p' for a picture, so both kinds of
  // request are pending.
  for (const char* path : {"slow.xml", "slow.png"})
    http.Get(f.base + path, path[5] == 'p' ? Http::Want::Image : Http::Want::Text,
             [&](HttpResult&& r) { got.push_back(std::move(r)); });
  // Both requests must have reached the server before the kill; otherwise one might not yet be in
  // the helper's hands.
  ASSERT_TRUE(f.server->WaitForRequest("/slow.png", 10));
  ASSERT_TRUE(f.server->WaitForRequest("/slow.xml", 10));
  ASSERT_EQ(kill(http.HelperPid(), SIGKILL), 0);

  ASSERT_TRUE(DeliverUntil(http, [&] { return got.size() == 2; }));
  for (const HttpResult& r : got) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "the network helper stopped (killed by signal 9)");
  }
  // Two requests failed but one process died, so the log gets one line, not two.
  EXPECT_EQ(LinesWith(log.lines, "the network helper stopped"), 1u);
  EXPECT_EQ(Fetch(http, f.base + "BannerXMLOut.php").body, "banner");
  EXPECT_EQ(http.HelperStarts(), 2u);
}

TEST(FetchHelper, AnAddressTooLongToHandOverFailsAloneAndSparesTheOthers) {
  ServerFixture f;
  test_support::WriteFile(f.dir.path() / "BannerXMLOut.xml", "banner");
  f.Start();
  HelperHttp http(http_test::HelperOptions());
  std::optional<HttpResult> longOne, banner;
  // The 70,000 letters alone exceed the limit of 65,536 bytes, however short the base address is.
  http.Get(f.base + "BannerXMLOut.php?x=" + std::string(70'000, 'a'), Http::Want::Text,
           [&](HttpResult&& r) { longOne = std::move(r); });
  http.Get(f.base + "BannerXMLOut.php", Http::Want::Text, [&](HttpResult&& r) { banner = std::move(r); });
  ASSERT_TRUE(DeliverUntil(http, [&] { return longOne && banner; }));
  EXPECT_FALSE(longOne->ok);
  EXPECT_EQ(longOne->error, "the address is longer than 65536 bytes");
  EXPECT_EQ(banner->body, "banner") << banner->error;
  // Still the first helper: refusing the long address neither stopped nor restarted it.
  EXPECT_EQ(http.HelperStarts(), 1u);
}

TEST(FetchHelper, AMissingHelperFailsEveryRequestWithOneLogLine) {
  ServerFixture f;
  f.Start();
  test_support::LogCapture log;
  auto o = http_test::HelperOptions();
  o.helper = "/nonexistent/tilematch-fetch";
  HelperHttp http(o);
  std::vector<HttpResult> got;
  for (int i = 0; i < 3; ++i)
    http.Get(f.base + "ReportReceiver.php?n=" + std::to_string(i), Http::Want::Nothing,
             [&](HttpResult&& r) { got.push_back(std::move(r)); });
  ASSERT_TRUE(DeliverUntil(http, [&] { return got.size() == 3; }));
  for (const HttpResult& r : got) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cannot start the network helper /nonexistent/tilematch-fetch: No such file or directory");
  }
  EXPECT_EQ(LinesWith(log.lines, "cannot start the network helper"), 1u);
  EXPECT_TRUE(f.server->Requests().empty());
}

TEST(FetchHelper, AHelperThatMisbehavesFailsItsRequests) {
  // Stand-ins for a broken helper, as shell scripts; the hello is the real one's first frame.
  const std::string hello = R"(printf '\005\000\000\000\001\001\000\000\000';)";
  // `error` is how the text goes on after "the network helper ". Scripts ending in `exec cat` stay
  // alive swallowing their input, so the failure comes from what they sent or left unsent, not
  // from an exit. The other version's frame differs from the hello only in its sixth byte, 2
  // instead of 1.
  struct Case {
    const char* name;
    std::string script;
    const char* error;
  } cases[] = {
      {"claims a frame of 2 GiB", R"(printf '\377\377\377\177'; exec cat >/dev/null)", "sent a garbled message"},
      {"speaks another version", R"(printf '\005\000\000\000\001\002\000\000\000'; exec cat >/dev/null)",
       "sent a garbled message"},
      {"sends a kind of message there is none of", hello + R"( printf '\001\000\000\000\011'; exec cat >/dev/null)",
       "sent a garbled message"},
      {"answers a request never made",
       hello + R"( printf '\032\000\000\000\004\377\000\000\000\000\000\000\000\001\310\000\000\000\000\000\000\000)"
               R"(\000\000\000\000\000\000\000\000'; exec cat >/dev/null)",
       "sent a garbled message"},
      {"exits at once", "exit 3", "stopped (exited with status 3)"},
      {"never answers", hello + " exec cat >/dev/null", "did not answer in time"},
  };
  test_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto script = dir.path() / "fake-fetch";
    test_support::WriteFile(script, "#!/bin/sh\n" + c.script + "\n");
    // The script is started as a program, so it needs the execute bit.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    test_support::LogCapture log;
    // The case that never answers lasts the whole timeout, so 200 ms keeps it short.
    auto o = http_test::HelperOptions(200);
    o.helper = script.string();
    HelperHttp http(o);
    // Nothing has to listen on this port: the scripts never open a connection.
    const HttpResult r = Fetch(http, "http://127.0.0.1:9/BannerXMLOut.php");
    EXPECT_FALSE(r.ok);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(r.error.rfind(std::string("the network helper ") + c.error, 0), 0u) << r.error;
    EXPECT_EQ(LinesWith(log.lines, "the network helper"), 1u);
    EXPECT_EQ(http.HelperPid(), 0);
  }
}

// Starts `argv` with its stdout on a pipe (and its stdin on `in` when given); the pid and the
// pipe's reading end.
std::pair<pid_t, int> SpawnReading(std::vector<std::string> argv, int in = -1) {
  int p[2];
  // Close-on-exec keeps both ends out of other children; the copy that dup2 makes on stdout does
  // not inherit the flag and survives.
  EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  std::vector<char*> args;
  // These pointers reach into the strings of `argv`, which must stay unchanged until the spawn is
  // done.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // While the test held this writing end, reading to the end of the pipe would never finish.
  close(p[1]);
  return {pid, p[0]};
}

// What is there to read on `fd` within a moment.
std::string ReadSome(int fd) {
  pollfd p{fd, POLLIN, 0};
  std::string out;
  char buf[256];
  if (poll(&p, 1, 100) == 1) {
    // After a successful poll one read cannot block; at the end of the pipe it returns 0 and the
    // result stays empty.
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) out.assign(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Returns only once every writing end is closed, so the writer must have ended or be about to.
std::string ReadAll(int fd) {
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST(FetchHelper, GoesWithItsGame) {
  ServerFixture f;
  promo_server::Faults hang;
  hang.hang = true;
  f.Start(hang);
  auto [game, out] = SpawnReading({TM_FETCH_GAME_STUB, TM_FETCH_HELPER, f.base + "CrossPromotionXMLOut.php"});
  std::string line;
  char ch;
  while (read(out, &ch, 1) == 1 && ch != '\n') line += ch;
  close(out);
  const int helper = std::atoi(line.c_str());
  ASSERT_GT(helper, 0) << line;
  // Makes sure the helper is in the middle of a request when its game is killed.
  ASSERT_TRUE(f.server->WaitForRequest("/CrossPromotionXMLOut.php", 10)) << "the request never got out";

  ASSERT_EQ(kill(game, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, 0), game);
  EXPECT_TRUE(WaitGone(helper)) << "the helper outlived its game";

  // Even with its stdin held open elsewhere, it goes with the process that started it: here a
  // shell that hands on the test's pipe, then is killed.
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  // The shell gives a background command an empty stdin, so the pipe is first copied to descriptor
  // 3 and handed on from there. $0 is the helper's path, $$ the shell's pid and $! the helper's;
  // `wait` keeps the shell alive until it is killed.
  auto [shell, shellOut] = SpawnReading(
      {"/bin/sh", "-c", "exec 3<&0; \"$0\" --parent $$ <&3 3<&- & echo $!; wait", TM_FETCH_HELPER}, in[0]);
  close(in[0]);
  // The helper shares this pipe with the shell. Reading byte by byte stops right at the newline
  // and leaves later output for ReadSome.
  line.clear();
  while (read(shellOut, &ch, 1) == 1 && ch != '\n') line += ch;
  const int held = std::atoi(line.c_str());
  ASSERT_GT(held, 0) << line;
  const int heldOut = shellOut;  // Clang 14 captures no structured binding
  ASSERT_TRUE(WaitFor([&] { return ReadSome(heldOut).find('\001') != std::string::npos; }))
      << "the helper never said hello";
  ASSERT_EQ(kill(shell, SIGKILL), 0);
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WaitGone(held)) << "the helper outlived the process that started it";
  // Kept open until here, so the helper cannot have left because its stdin ended.
  close(in[1]);
  close(shellOut);

  // Started for a game that is already gone, it leaves before saying a word.
  auto [late, lateOut] = SpawnReading({TM_FETCH_HELPER, "--parent", std::to_string(game)});
  // The game's pid was collected above, and the parent of this helper is the test itself.
  ASSERT_EQ(waitpid(late, &status, 0), late);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadAll(lateOut), "");
  close(lateOut);
}

}  // namespace
