// The bot plays on while it is killed (SIGKILL) at random moments, run after run on one data
// folder: every win it reported before dying must be in the store the next start reads.
#include <poll.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "game/flow/progress_record.hpp"
#include "program_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

using program::Win;

/// Reports come through a terminal so that each line leaves the bot as soon as it is printed,
/// right after the win it reports was saved.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave_ >= 0 && tcgetattr(slave_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave_, TCSANOW, &raw);
    }
  }
  ~Terminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int slave() const { return slave_; }
  /// Everything written so far, waiting up to `ms` for the first bytes.
  std::string Drain(int ms) {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      ms = 0;
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(KillTest, NoReportedWinIsLostWhenTheBotIsKilledAtRandomMoments) {
  TempDir root;
  const fs::path data = root.path() / "data";
  fs::create_directories(data);
  program::WriteStore(data / "prefs.sqlite", 0);

  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(30, 1500);

  // At least a dozen kills, and more on a slow machine until enough wins were reported.
  constexpr int kKills = 12, kWins = 20, kMostRuns = 60;
  std::map<int, int> reported;  // level -> most stars reported for it
  int next = 1;
  int runs = 0;
  for (int run = 0; run < kMostRuns && (run < kKills || static_cast<int>(reported.size()) < kWins); ++run) {
    ++runs;
    Terminal term;
    ASSERT_TRUE(term.ok());
    const pid_t bot = program::Start({"--headless", "--autoplay", std::to_string(next) + "-999", "--seed",
                                      std::to_string(run + 1), "--data-dir", data.string()},
                                     root.path(), false, term.slave());
    std::string out;
    // Every other run the clock starts at the first report, so that a slow start-up does not
    // eat the run; the others may die while the game is still starting.
    if (run % 2 == 1) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp)
        out += term.Drain(5);
    }
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(rng));
    while (std::chrono::steady_clock::now() < killAt) out += term.Drain(5);
    ASSERT_EQ(kill(bot, SIGKILL), 0);
    const program::Result r = program::Wait(bot, root.path());
    out += term.Drain(50);
    ASSERT_EQ(r.code, 128 + SIGKILL) << "the bot ended before it was killed: " << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    for (const Win& w : program::ReportedWins(out)) {
      reported[w.level] = std::max(reported[w.level], w.stars);
      next = std::max(next, w.level + 1);
    }
    if (next > 999) next = 1;
  }
  RecordProperty("kills", std::to_string(runs));
  RecordProperty("wins_reported", std::to_string(reported.size()));
  ASSERT_GE(reported.size(), static_cast<std::size_t>(kWins)) << "the runs were too short to test anything";

  // What the next start reads.
  const program::Result stored =
      program::Run({"prefs", "get", "USER_DATA", "--data-dir", data.string()}, root.path());
  ASSERT_EQ(stored.code, 0) << stored.err;
  std::string text = stored.out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const game::flow::ParsedProgress p = game::flow::ParseUserData(text);
  ASSERT_TRUE(p.ok()) << p.error.reason;
  for (const auto& [level, stars] : reported) {
    SCOPED_TRACE("level " + std::to_string(level));
    const auto& maps = p.progress->AllMapData;
    ASSERT_LT(static_cast<std::size_t>(level), maps.size() + 1);
    EXPECT_GE(maps[static_cast<std::size_t>(level - 1)].Star, stars);
    if (static_cast<std::size_t>(level) < maps.size()) {
      EXPECT_FALSE(maps[static_cast<std::size_t>(level)].IsLock) << "the next level is open";
    }
  }
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

}  // namespace
