// The start-up program: what it needs to start, and what it says when the game library beside it
// is missing or broken.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "test_support.hpp"
#include "engine/platform/instance_lock.hpp"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellResult;

Result Shell(const std::string& cmd) {
  return test_support::RunShell(cmd + " 2>&1");
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

/// A folder of its own for the test, removed at the end.
struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("tilematch-launch-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

/// A shared object of this process other than the game, for a library without the entry point.
fs::path SomeOtherSharedLibrary() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto at = line.find('/');
    if (at != std::string::npos && line.find("libstdc++.so") != std::string::npos) return line.substr(at);
  }
  return {};
}

TEST(Launcher, NeedsNothingButSdlAndTheRuntimes) {
  const Result r = Shell("readelf -d " + Quote(TM_TILEMATCH));
  ASSERT_EQ(r.code, 0) << r.out;
  // The sanitizer builds add their runtimes; every other library waits for the game library.
  const std::regex allowed(R"(lib(SDL2-2\.0|stdc\+\+|gcc_s|c|m|asan|ubsan|tsan)\.so(\.[0-9]+)*)");
  const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  std::set<std::string> libs;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), needed); it != std::sregex_iterator(); ++it)
    libs.insert((*it)[1]);
  EXPECT_TRUE(libs.count("libSDL2-2.0.so.0")) << r.out;
  for (const std::string& lib : libs) EXPECT_TRUE(std::regex_match(lib, allowed)) << lib;
}

TEST(Launcher, AGameLibraryThatIsMissingOrBrokenIsOneLineAndStatusOne) {
  Folder dir("broken");
  const fs::path program = dir.path / "tilematch";
  const fs::path library = dir.path / "libtilematch-game.so";
  fs::copy_file(TM_TILEMATCH, program);
  const fs::path other = SomeOtherSharedLibrary();
  ASSERT_FALSE(other.empty());

  // Answers that need no game come from the start-up program alone.
  const Result version = Shell(Quote(program) + " --version");
  EXPECT_EQ(version.code, 0) << version.out;
  EXPECT_EQ(version.out, "tilematch " TM_VERSION "\n");

  struct Case {
    const char* name;
    std::string contents;  // empty: no library at all
    std::string named;     // the file the line names
    const char* reason;    // what the loader said
  };
  const std::string installed = (dir.path.parent_path() / "lib" / "tilematch" / "libtilematch-game.so").string();
  std::ifstream in(other, std::ios::binary);
  std::stringstream otherBytes;
  otherBytes << in.rdbuf();
  const std::vector<Case> cases = {
      {"missing", "", installed, "No such file"},
      {"not a library", std::string(4096, '#'), library.string(), "invalid ELF header"},
      {"another library", otherBytes.str(), library.string(), "undefined symbol: tilematch_game_main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(library);
    if (!c.contents.empty()) std::ofstream(library, std::ios::binary) << c.contents;
    // Windowed (on SDL's window-less driver), headless and a tool.
    for (const char* args : {"--data-dir ", "--headless --run-seconds 1 --data-dir ", "prefs list --data-dir "}) {
      const Result r = Shell("SDL_VIDEODRIVER=dummy " + Quote(program) + " " + args + Quote(dir.path / "data"));
      EXPECT_EQ(r.code, 1) << args << "\n" << r.out;
      EXPECT_EQ(Lines(r.out), 1) << args << "\n" << r.out;
      EXPECT_EQ(r.out.rfind("tilematch: ", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    }
  }
}

TEST(Launcher, ASecondCopyInAWindowExitsBeforeItOpensOne) {
  Folder dir("second");
  const fs::path data = dir.path / "data";
  const engine::platform::InstanceLock held = engine::platform::InstanceLock::Acquire(data);
  ASSERT_EQ(held.state(), engine::platform::InstanceLock::State::Taken);
  // No video driver: a copy that tried to open its window would say it could not.
  const Result r = Shell("SDL_VIDEODRIVER=no-such-driver " + Quote(TM_TILEMATCH) + " --data-dir " + Quote(data));
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_EQ(r.out, "tilematch: the game is already running on the data folder " + data.string() + " (process " +
                       std::to_string(::getpid()) + "); close it first, or give this copy its own folder with --data-dir\n");
  EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
}

}  // namespace
