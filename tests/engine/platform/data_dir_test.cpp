// Where the player's files go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/platform/app_identity.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/instance_lock.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::ReadFile;
using test_support::WriteFile;

// An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; only an
// absolute one is used.
TEST(DataDirTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/player/data", "/home/p", "/srv/player/data/org.tilematch.TileMatch"},
      {nullptr, "/home/p", "/home/p/.local/share/org.tilematch.TileMatch"},
      {"", "/home/p", "/home/p/.local/share/org.tilematch.TileMatch"},
      {"relative/data", "/home/p", "/home/p/.local/share/org.tilematch.TileMatch"},  // relative: to be ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Both variables are set anew for each case and must stay in force until the two folder calls
    // below have run.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::platform::DefaultDataDir(), std::filesystem::path(c.expected));
    // The old folder follows the same base directory as the new one, for example
    // /srv/player/data/tilematch in the first case.
    EXPECT_EQ(engine::platform::OldDataDir(), std::filesystem::path(c.expected).parent_path() / "tilematch");
  }
}

// The home directory found this way depends on the account running the test, so only the last
// component and the path being absolute can be checked.
TEST(DataDirTest, WithoutHomeAsksTheUserDatabase) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::filesystem::path dir = engine::platform::DefaultDataDir();
  EXPECT_EQ(dir.filename(), engine::platform::kDesktopAppId);
  EXPECT_TRUE(dir.is_absolute()) << dir;
}

// A player of an earlier version keeps the progress in the old folder; the first start moves it.
TEST(DataDirTest, AdoptsTheOldFolderOnlyWhenTheNewOneIsMissing) {
  struct Case {
    const char* name;
    bool oldThere, newThere;
    const char* expectedStore;  ///< what the folder the run uses holds; empty: no store
    bool oldStays;
  };
  const Case cases[] = {
      {"first start after the change", true, false, "old progress", false},
      {"both there: the new one wins, the old is left alone", true, true, "new progress", true},
      {"a fresh player", false, false, "", false},
      {"already moved", false, true, "new progress", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    const fs::path oldDir = t.path() / "tilematch", newDir = t.path() / engine::platform::kDesktopAppId;
    // The comma puts both writes under the one condition. The second file is there to show that a
    // move takes more than the store.
    if (c.oldThere) WriteFile(oldDir / "prefs.sqlite", "old progress"), WriteFile(oldDir / "window-geometry", "1 2 3 4");
    if (c.newThere) WriteFile(newDir / "prefs.sqlite", "new progress");
    const fs::path used = engine::platform::AdoptOldDataDir(newDir, oldDir);
    // The new path is returned in all four cases, even for a fresh player with nothing to move.
    // Only the store's text and the old folder's presence tell the cases apart.
    EXPECT_EQ(used, newDir);
    EXPECT_EQ(ReadFile(used / "prefs.sqlite"), c.expectedStore);
    EXPECT_EQ(fs::exists(oldDir), c.oldStays);
    if (c.oldThere && !c.newThere) {
      EXPECT_EQ(ReadFile(newDir / "window-geometry"), "1 2 3 4") << "the whole folder moves";
    }
  }
}

TEST(DataDirTest, AnOldFolderInUseIsUsedWhereItIs) {
  TempDir t;
  const fs::path oldDir = t.path() / "tilematch", newDir = t.path() / engine::platform::kDesktopAppId;
  WriteFile(oldDir / "prefs.sqlite", "old progress");
  {
    // An earlier version still running on it: moving the folder under it would split the player's
    // files between two places.
    engine::platform::InstanceLock running = engine::platform::InstanceLock::Acquire(oldDir);
    // The rest means nothing unless the lock is really held. It is held by this same process, so
    // the lock must also count as busy for a second attempt from within its own holder.
    ASSERT_EQ(running.state(), engine::platform::InstanceLock::State::Taken);
    test_support::LogCapture log;
    EXPECT_EQ(engine::platform::AdoptOldDataDir(newDir, oldDir), oldDir);
    // No new folder may be left behind, as its presence would make a later start prefer it and
    // leave the old progress where it is.
    EXPECT_FALSE(fs::exists(newDir));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("is in use, moving it to"), std::string::npos) << log.lines[0];
  }
  // The block's end has released the lock, so the same call with the same arguments now moves the
  // folder.
  EXPECT_EQ(engine::platform::AdoptOldDataDir(newDir, oldDir), newDir) << "once it is free, a later start moves it";
  EXPECT_EQ(ReadFile(newDir / "prefs.sqlite"), "old progress");
}

// The lock file names its holder alone, whatever an earlier holder left in it.
TEST(InstanceLockFile, HoldsJustTheHoldersProcessOverALongerOldName) {
  // The process number keeps parallel runs apart. Numbers are reused, so a folder left by an
  // earlier run is removed first.
  const fs::path dir = fs::temp_directory_path() / ("tm-lock-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // lock opens the file. Overwriting without truncation would show: "4321\n" over it would leave
  // "6789012" and the second line behind.
  std::ofstream(dir / engine::platform::kInstanceLockFileName) << "123456789012\nleft over by an old copy\n";
  {
    engine::platform::InstanceLock lock = engine::platform::InstanceLock::Acquire(dir);
    ASSERT_EQ(lock.state(), engine::platform::InstanceLock::State::Taken);
    // Read while the lock is still held, since the content is promised for the holder's time only.
    EXPECT_EQ(ReadFile(dir / engine::platform::kInstanceLockFileName), std::to_string(::getpid()) + "\n");
  }
  fs::remove_all(dir);
}

}  // namespace
