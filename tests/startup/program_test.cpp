// Start-up of the real program on a store on disk: a fresh store stops at the consent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.hpp"

namespace {

using Result = test_support::ShellResult;

// Runs the built program through the shell and returns its exit code and what it printed. Each
// call is a new process, so the data folder named in the arguments is all that carries over from
// one call to the next. Error output is dropped, which lets the checks compare the printed value
// exactly.
Result RunProgram(const std::string& args) {
  const std::string cmd = std::string(TM_TILEMATCH) + " " + args + " 2>/dev/null";
  return test_support::RunShell(cmd);
}

TEST(ProgramStartup, FreshStoreStopsAtTheConsentAndAcceptingLetsTheGameIn) {
  test_support::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  ASSERT_EQ(RunProgram("--headless --run-seconds 5" + data).code, 0);
  EXPECT_EQ(RunProgram("prefs get Accepted" + data).out, "0\n");
  EXPECT_NE(RunProgram("prefs get USER_DATA" + data).code, 0) << "the game scene never started";

  // The same folder is used again, so this run meets the 0 that the first one left and must turn
  // it into 1.
  ASSERT_EQ(RunProgram("--headless --accept-privacy-policy --run-seconds 2" + data).code, 0);
  EXPECT_EQ(RunProgram("prefs get Accepted" + data).out, "1\n");
  EXPECT_EQ(RunProgram("prefs get USER_DATA" + data).code, 0) << "consent, splash, then the game";
}

}  // namespace
