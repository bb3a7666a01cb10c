// The whole program as a player or a script starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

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
