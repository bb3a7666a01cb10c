// The program as a desktop player meets it: what a terminal shows, the window under a real
// window manager, and the manual page beside --help.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellResult;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

/// The environment of a player of our own: home and XDG folders in `dir`.
std::string OwnFolders(const fs::path& dir) {
  return "env HOME=" + Quote(dir / "home") + " XDG_DATA_HOME=" + Quote(dir / "data") + " XDG_CONFIG_HOME=" +
         Quote(dir / "config") + " XDG_DATA_DIRS=" + Quote(dir / "share") + " ";
}

/// Runs the program with `env` before it; its standard error alone comes back.
Result StderrOf(const test_support::TempDir& t, const std::string& env, const std::string& args) {
  return test_support::RunShell(OwnFolders(t.path()) + env + " " + TM_TILEMATCH + " " + args + " 2>&1 >/dev/null");
}

TEST(Terminal, ANormalStartIsQuietAndVerboseOrTheEnvironmentBringsEveryLineBack) {
  test_support::TempDir t;
  const std::string run = "--headless --offline --accept-privacy-policy --run-seconds 3";
  const Result quiet = StderrOf(t, "", run);
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out, "") << "a start with nothing wrong says nothing";

  // The diagnostic lines keep their wording, one per line, when asked for.
  for (const auto& [env, flag] : {std::pair{"", "--verbose"}, std::pair{"TILEMATCH_LOG=debug", ""},
                                  std::pair{"TILEMATCH_LOG=DEBUG", ""}}) {
    SCOPED_TRACE(std::string(env) + flag);
    const Result loud = StderrOf(t, env, run + " " + flag);
    EXPECT_EQ(loud.code, 0);
    EXPECT_NE(loud.out.find("\nLoadLanguage\n"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("Network: off (--offline); nothing is sent or fetched\n"), std::string::npos) << loud.out;
  }
  const Result errorsOnly = StderrOf(t, "TILEMATCH_LOG=error", run + " --level 3");
  EXPECT_EQ(errorsOnly.out, "");

  // A name the log does not know is said once, and the start goes on quietly.
  const Result unknown = StderrOf(t, "TILEMATCH_LOG=chatty", run);
  EXPECT_EQ(unknown.code, 0);
  EXPECT_EQ(unknown.out, "TILEMATCH_LOG=chatty is none of debug, warning, error; showing warnings\n");
}

TEST(Terminal, WhatGoesWrongStillShowsByDefault) {
  test_support::TempDir t;
  const fs::path data = t.path() / "data" / "org.tilematch.TileMatch";
  fs::create_directories(data);
  test_support::WriteFile(data / "prefs.sqlite", std::string(4096, 'x'));
  const Result r = StderrOf(t, "", "--headless --offline --accept-privacy-policy --run-seconds 1");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Preferences: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("LoadLanguage"), std::string::npos) << r.out;
}

/// The options a text lists, each with its value's name ("--seed N"): the lines of `text` that
/// start with `indent` and then "--", up to the first gap of two spaces.
std::vector<std::string> OptionsIn(const std::string& text, const std::string& indent) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(indent + "--", 0) != 0) continue;
    std::string entry = line.substr(indent.size());
    entry = entry.substr(0, entry.find("  "));
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    out.push_back(entry);
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// The options of a rendered manual page's section: each tag at column 7, alone on its line, or,
/// when it is short, sharing it with the start of its description at column 14.
std::vector<std::string> OptionsOfPage(const std::string& section) {
  std::vector<std::string> lines, out;
  std::istringstream in(section);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string tag(7, ' '), text(14, ' ');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(tag + "--", 0) != 0) continue;
    const bool alone = i + 1 < lines.size() && lines[i + 1].rfind(text, 0) == 0 && lines[i + 1].size() > text.size();
    std::string entry = alone ? lines[i].substr(tag.size()) : lines[i].substr(tag.size(), text.size() - tag.size() - 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    out.push_back(entry);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ManualPage, ListsEveryOptionOfHelpAndNoOther) {
  const Result help = test_support::RunShell(TM_TILEMATCH " --help");
  ASSERT_EQ(help.code, 0);
  const std::vector<std::string> fromHelp = OptionsIn(help.out, "  ");
  ASSERT_GT(fromHelp.size(), 20u) << help.out;
  const Result page = test_support::RunShell("LC_ALL=C MANWIDTH=200 man -l " TM_MAN_PAGE " 2>&1");
  ASSERT_EQ(page.code, 0) << page.out;
  const auto from = page.out.find("\nOPTIONS\n"), to = page.out.find("\nCOMMANDS\n");
  ASSERT_NE(from, std::string::npos) << page.out;
  ASSERT_NE(to, std::string::npos) << page.out;
  EXPECT_EQ(OptionsOfPage(page.out.substr(from, to - from)), fromHelp);
}

/// An X server of the test's own with a window manager on it (openbox, as a desktop has one).
class UnderWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v Xvfb openbox xdotool >/dev/null"), 0)
        << "Xvfb, openbox and xdotool are missing: the set-up installs them";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display_ = ":" + std::string(buf, static_cast<std::size_t>(n)).substr(0, std::string(buf).find('\n'));
    // The window manager is the machine's: it reads its own settings where the system keeps them,
    // not in the test's folders.
    wm_ = Spawn("XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share exec openbox >/dev/null 2>&1");
    ASSERT_EQ(Tool("wm").code, 0) << "openbox did not take the screen";
  }
  void TearDown() override {
    for (pid_t p : games_) ExitOf(p, 0);
    for (pid_t p : {wm_, xvfb_}) {
      if (p <= 0) continue;
      ::kill(p, SIGTERM);
      ::waitpid(p, nullptr, 0);
    }
  }

  pid_t Spawn(const std::string& cmd) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  Result Tool(const std::string& command) const {
    return test_support::RunShell("DISPLAY=" + display_ + " " TM_X_WINDOW_TOOL " " + command);
  }
  /// The game as a player starts it, on the data folder of `t`.
  pid_t StartGame(const test_support::TempDir& t) {
    std::error_code ec;
    fs::remove(t.path() / "log", ec);
    return games_.emplace_back(Spawn("exec " + OwnFolders(t.path()) + "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " TM_TILEMATCH
                 " --verbose --offline --accept-privacy-policy >/dev/null 2>" + Quote(t.path() / "log")));
  }
  /// The window as it shows once the game runs in it (not only the start-up program's window).
  Result Shown(const test_support::TempDir& t) const {
    for (int i = 0; i < 600; ++i) {
      if (test_support::ReadFile(t.path() / "log").find("drawing with the ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Tool("geometry");
  }
  /// The player ends the session: SDL turns the signal into the same quit as the close button.
  static void Quit(pid_t game) { ::kill(game, SIGTERM); }
  /// Waits for the game's end (`seconds` at most, then it is killed: -1).
  int ExitOf(pid_t pid, int seconds = 20) {
    std::erase(games_, pid);
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  static fs::path GeometryFile(const test_support::TempDir& t) {
    return t.path() / "data" / "org.tilematch.TileMatch" / "window-geometry";
  }

  std::string display_;
  pid_t xvfb_ = -1, wm_ = -1;
  std::vector<pid_t> games_;
};

// Every start puts the window where the last one left it: its client area, in one frame of
// reference, however the window manager frames it; maximised comes back maximised.
TEST_F(UnderWindowManager, TwentyStartsKeepTheWindowWhereItWasAndMaximizedComesBack) {
  test_support::TempDir t;
  std::vector<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const pid_t game = StartGame(t);
    const Result shown = Shown(t);
    ASSERT_EQ(shown.code, 0) << "start " << i + 1 << ": no window; " << test_support::ReadFile(t.path() / "log");
    seen.push_back(Trim(shown.out));
    Quit(game);
    ASSERT_EQ(ExitOf(game), 0) << test_support::ReadFile(t.path() / "log");
    EXPECT_EQ(Trim(test_support::ReadFile(GeometryFile(t))), seen.back()) << "start " << i + 1;
  }
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]) << "start " << i + 1;
  int x, y, w, h;
  ASSERT_EQ(std::sscanf(seen[0].c_str(), "%d %d %d %d", &x, &y, &w, &h), 4) << seen[0];
  EXPECT_GE(y, 16) << "its title bar is on the screen";
  EXPECT_LE(y + h, 768) << "its bottom edge is on the screen";

  // Maximised by the player, it comes back maximised; the place it had before is still known.
  pid_t game = StartGame(t);
  ASSERT_EQ(Shown(t).code, 0);
  ASSERT_EQ(Tool("maximize").code, 0);
  Quit(game);
  ASSERT_EQ(ExitOf(game), 0);
  EXPECT_EQ(Trim(test_support::ReadFile(GeometryFile(t))), seen[0] + " maximized");
  for (int i = 0; i < 2; ++i) {
    game = StartGame(t);
    const Result shown = Shown(t);
    EXPECT_NE(shown.out.find(" maximized"), std::string::npos) << shown.out;
    EXPECT_NE(Trim(shown.out), seen[0] + " maximized") << "it fills the screen";
    Quit(game);
    ASSERT_EQ(ExitOf(game), 0);
    EXPECT_EQ(Trim(test_support::ReadFile(GeometryFile(t))), seen[0] + " maximized");
  }
}

// A window destroyed from outside (a tool, a crashed session) ends the game as a close does.
TEST_F(UnderWindowManager, AWindowDestroyedFromOutsideIsAClose) {
  test_support::TempDir t;
  const pid_t game = StartGame(t);
  const Result shown = Shown(t);
  ASSERT_EQ(shown.code, 0) << test_support::ReadFile(t.path() / "log");
  ASSERT_EQ(test_support::RunShell("DISPLAY=" + display_ + " xdotool search --name '^Tile Match$' windowclose").code, 0);
  EXPECT_EQ(ExitOf(game), 0) << test_support::ReadFile(t.path() / "log");
  EXPECT_EQ(Trim(test_support::ReadFile(GeometryFile(t))), Trim(shown.out)) << "the window's place is kept";
  // The game's store is closed as a quit leaves it: the next start reads it and runs.
  const Result accepted = test_support::RunShell(OwnFolders(t.path()) + TM_TILEMATCH " prefs get Accepted");
  EXPECT_EQ(accepted.out, "1\n");
}

}  // namespace
