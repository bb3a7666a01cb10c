#include "engine/platform/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/platform/app_identity.hpp"
#include "engine/platform/instance_lock.hpp"

namespace engine::platform {
namespace {

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (started from a service, or a stripped environment): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

namespace {

/// $XDG_DATA_HOME, else ~/.local/share; empty when neither is known.
std::filesystem::path DataHome() {
  // Relative values are invalid for the XDG variables and are to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  std::filesystem::path home = HomeDir();
  if (home.empty()) return {};
  return home / ".local" / "share";
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  const std::filesystem::path base = DataHome();
  if (base.empty()) {
    LogWarning("Data folder: no home folder known, using ./tilematch-data");
    return std::filesystem::path("tilematch-data");
  }
  return base / kDesktopAppId;
}

std::filesystem::path OldDataDir() {
  const std::filesystem::path base = DataHome();
  return base.empty() ? std::filesystem::path() : base / kOldDataFolderName;
}

std::filesystem::path AdoptOldDataDir(const std::filesystem::path& dataDir, const std::filesystem::path& oldDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (oldDir.empty() || fs::exists(dataDir, ec) || !fs::is_directory(oldDir, ec)) return dataDir;
  // An earlier version still running holds the old folder: it keeps it for this run.
  InstanceLock lock = InstanceLock::Acquire(oldDir);
  if (lock.state() == InstanceLock::State::HeldByOther) {
    // A copy of this version may have just moved it.
    if (fs::exists(dataDir, ec)) return dataDir;
    Log("Data folder: " + oldDir.string() + " is in use, moving it to " + dataDir.string() + " at a later start");
    return oldDir;
  }
  fs::create_directories(dataDir.parent_path(), ec);
  // One rename: the folder moves whole or not at all; the held lock file moves with it.
  fs::rename(oldDir, dataDir, ec);
  if (ec) {
    if (fs::exists(dataDir) && !fs::exists(oldDir)) return dataDir;  // another copy moved it first
    LogWarning("Data folder: cannot move " + oldDir.string() + " to " + dataDir.string() + " (" + ec.message() +
        "), using it where it is");
    return oldDir;
  }
  Log("Data folder: moved " + oldDir.string() + " to " + dataDir.string());
  return dataDir;
}

std::filesystem::path ResolveDefaultDataDir() { return AdoptOldDataDir(DefaultDataDir(), OldDataDir()); }

}  // namespace engine::platform
