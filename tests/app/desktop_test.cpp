// The program as a desktop player meets it: what a terminal shows, the window under a real
// window manager, and the manual page beside --help.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
