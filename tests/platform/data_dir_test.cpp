// Where the player's files go.
#include <gtest/gtest.h>

#include "engine/platform/data_dir.hpp"
#include "test_support.hpp"

namespace {

using test_support::ScopedEnv;

TEST(DataDirTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME is used with the game's folder added; unset, empty and relative
  // values each fall back to .local/share below HOME.
  const Case cases[] = {
      {"/srv/player/data", "/home/p", "/srv/player/data/tilematch"},
      {nullptr, "/home/p", "/home/p/.local/share/tilematch"},
      {"", "/home/p", "/home/p/.local/share/tilematch"},
      {"relative/data", "/home/p", "/home/p/.local/share/tilematch"},  // relative: to be ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Declared inside the loop so that each case's settings end with it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path(c.expected));
  }
}

// Without either variable the home folder depends on the account running the test, so just the
// last part and absoluteness are checked.
TEST(DataDirTest, WithoutHomeAsksTheUserDatabase) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::filesystem::path dir = engine::DefaultDataDir();
  EXPECT_EQ(dir.filename(), "tilematch");
  EXPECT_TRUE(dir.is_absolute()) << dir;
}

}  // namespace
