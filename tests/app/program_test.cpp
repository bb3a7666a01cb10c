// The whole program as a player or a script starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <signal.h>

#include <chrono>
#include <thread>

#include "promo_server.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellResult;

Result RunProgram(const std::string& args) {
  const std::string cmd = std::string(TM_TILEMATCH) + " " + args + " 2>&1";
  return test_support::RunShell(cmd);
}

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tilematch-app-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

/// The game in a window of SDL's offscreen driver, until Stop(): the player closing it (SDL turns the
/// termination signal into the same quit event as the window's close button).
class WindowedGame {
 public:
  explicit WindowedGame(const std::string& args) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string cmd = "exec " + std::string(TM_TILEMATCH) + " " + args + " >/dev/null 2>&1";
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~WindowedGame() {
    if (pid_ > 0) Stop();
  }
  /// The exit status after the close.
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace

TEST(Program, UnknownOptionIsAUsageError) {
  Result r = RunProgram("--no-such-option");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("unknown option: --no-such-option"), std::string::npos) << r.out;
  EXPECT_EQ(RunProgram("--help").code, 0);
}

TEST(Program, HeadlessRunStoresPreferencesThatThePrefsCommandShows) {
  const fs::path dir = TempDir("prefs");
  Result run = RunProgram("--headless --accept-privacy-policy --run-seconds 2 --seed 7 --data-dir " + dir.string());
  ASSERT_EQ(run.code, 0) << run.out;
  Result list = RunProgram("prefs list --data-dir " + dir.string());
  EXPECT_EQ(list.code, 0) << list.out;
  EXPECT_NE(list.out.find("RATE_DATA\tint\t0"), std::string::npos) << list.out;
  // A first start writes the fresh progress record: level 1 open, 998 levels locked.
  Result record = RunProgram("prefs get USER_DATA --data-dir " + dir.string() + " 2>/dev/null");
  EXPECT_EQ(record.code, 0);
  EXPECT_EQ(record.out.rfind("+1-0-0+0-0-0", 0), 0u) << record.out.substr(0, 40);
  EXPECT_EQ(record.out.size(), 5994u + 1u);  // and the line's end
  Result missing = RunProgram("prefs get NoSuchKey --data-dir " + dir.string());
  EXPECT_EQ(missing.code, 1) << missing.out;
  fs::remove_all(dir);
}

TEST(Program, MovesTheOldDataFolderOnItsFirstStart) {
  const fs::path xdg = TempDir("adopt");
  test_support::ScopedEnv env("XDG_DATA_HOME", xdg.c_str());
  const fs::path oldDir = xdg / "tilematch";
  ASSERT_EQ(test_support::RunShell(std::string(TM_TILEMATCH) +
                                   " --headless --accept-privacy-policy --run-seconds 1 --data-dir " + oldDir.string())
                .code,
            0);
  ASSERT_TRUE(fs::exists(oldDir / "prefs.sqlite"));
  const auto run = test_support::RunShell(std::string(TM_TILEMATCH) + " --headless --run-seconds 1 2>&1");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_FALSE(fs::exists(oldDir));
  // The consent given under the old folder still counts: the store came along.
  const auto accepted = test_support::RunShell(std::string(TM_TILEMATCH) + " prefs get Accepted");
  EXPECT_EQ(accepted.out, "1\n") << accepted.out;
  fs::remove_all(xdg);
}

TEST(Program, OfflineSaysSoOnceAndNothingAboutFeeds) {
  const fs::path dir = TempDir("offline-log");
  const Result r = RunProgram("--headless --offline --accept-privacy-policy --run-seconds 3 --data-dir " + dir.string());
  EXPECT_EQ(r.code, 0) << r.out;
  std::size_t offline = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    offline += line.find("offline") != std::string::npos;
    EXPECT_FALSE(line.empty()) << r.out;
    for (const char* feedWord : {"XML", "feed", "document element"}) EXPECT_EQ(line.find(feedWord), std::string::npos) << line;
  }
  EXPECT_EQ(offline, 1u) << r.out;
  fs::remove_all(dir);
}

// The same start against the loopback feed server: reports and feeds arrive, unless --offline.
TEST(Program, OfflineSendsAndFetchesNothing) {
  promo_server::Config config;
  config.dir = fs::path(TM_SOURCE_DIR) / "assets/crosspromo/server";
  config.print = [](const std::string&) {};
  promo_server::Server server(config);
  ASSERT_TRUE(server.Start());
  const fs::path dir = TempDir("offline");
  const std::string args = "--accept-privacy-policy --promo-server " + server.BaseUrl() + " --data-dir ";
  const auto start = std::chrono::steady_clock::now();
  {
    WindowedGame online(args + (dir / "online").string());
    ASSERT_TRUE(server.WaitForRequest("/ReportReceiver.php?", 30)) << "the start report";
    ASSERT_TRUE(server.WaitForRequest("/PushCampaignXMLOut.php?", 30)) << "the push feed";
    EXPECT_EQ(online.Stop(), 0);
  }
  const auto took = std::chrono::steady_clock::now() - start;
  const std::size_t online = server.Requests().size();
  {
    WindowedGame offline("--offline " + args + (dir / "offline").string());
    // As long as the online game needed for its requests, and a second more.
    std::this_thread::sleep_for(took + std::chrono::seconds(1));
    EXPECT_EQ(offline.Stop(), 0);
  }
  const std::vector<std::string> all = server.Requests();
  EXPECT_EQ(all.size(), online) << "an offline game sent " << all.back();
  // It did run: it stored the consent and its window's place, as a closed game does.
  EXPECT_EQ(RunProgram("prefs get Accepted --data-dir " + (dir / "offline").string() + " 2>/dev/null").out, "1\n");
  EXPECT_TRUE(fs::exists(dir / "offline" / "window-geometry"));
  fs::remove_all(dir);
}
