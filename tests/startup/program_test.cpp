// Start-up of the real program on a store on disk: a fresh store stops at the consent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.hpp"

namespace {

struct Result {
  int code = -1;
  std::string out;
};

Result RunProgram(const std::string& args) {
  const std::string cmd = std::string(TM_TILEMATCH) + " " + args + " 2>/dev/null";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ProgramStartup, FreshStoreStopsAtTheConsentAndAcceptingLetsTheGameIn) {
  test_support::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  ASSERT_EQ(RunProgram("--headless --run-seconds 5" + data).code, 0);
  EXPECT_EQ(RunProgram("prefs get Accepted" + data).out, "0\n");
  EXPECT_NE(RunProgram("prefs get USER_DATA" + data).code, 0) << "the game scene never started";

  ASSERT_EQ(RunProgram("--headless --accept-privacy-policy --run-seconds 2" + data).code, 0);
  EXPECT_EQ(RunProgram("prefs get Accepted" + data).out, "1\n");
  EXPECT_EQ(RunProgram("prefs get USER_DATA" + data).code, 0) << "consent, splash, then the game";
}

}  // namespace
