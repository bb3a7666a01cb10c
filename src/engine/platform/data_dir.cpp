#include "engine/platform/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/log.hpp"

namespace engine {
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

std::filesystem::path DefaultDataDir() {
  // Relative values are invalid for the XDG variables and are to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return std::filesystem::path(xdg) / "tilematch";
  std::filesystem::path home = HomeDir();
  if (home.empty()) {
    Log("Data folder: no home folder known, using ./tilematch-data");
    return std::filesystem::path("tilematch-data");
  }
  return home / ".local" / "share" / "tilematch";
}

}  // namespace engine
