#include "engine/platform/resources.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/log.hpp"
#include "engine/platform/data_dir.hpp"

namespace engine::platform {
namespace fs = std::filesystem;

namespace {

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// `dir` lies inside `tree` (both made absolute and normal, without following links).
bool IsInside(const fs::path& dir, const fs::path& tree) {
  std::error_code ec;
  const fs::path a = fs::absolute(dir, ec).lexically_normal();
  const fs::path b = fs::absolute(tree, ec).lexically_normal();
  auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

// $XDG_DATA_HOME, then $XDG_DATA_DIRS, with their defaults; relative entries are to be ignored.
std::vector<fs::path> XdgDataDirs() {
  std::vector<fs::path> dirs;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home == '/')
    dirs.emplace_back(home);
  else if (fs::path data = DefaultDataDir(); data.is_absolute())
    dirs.push_back(data.parent_path());  // ~/.local/share
  const char* list = std::getenv("XDG_DATA_DIRS");
  const std::string all = list && *list ? list : "/usr/local/share:/usr/share";
  std::size_t from = 0;
  while (from <= all.size()) {
    std::size_t to = all.find(':', from);
    if (to == std::string::npos) to = all.size();
    const std::string entry = all.substr(from, to - from);
    if (!entry.empty() && entry[0] == '/') dirs.emplace_back(entry);
    from = to + 1;
  }
  return dirs;
}

}  // namespace

struct RefusedFiles {
  std::mutex mutex;
  std::set<std::string> paths;
};

namespace {

template <typename Out>
std::optional<Out> ReadWhole(const Resources& res, RefusedFiles& refused, std::string_view path,
                             std::uintmax_t maxBytes) {
  std::optional<fs::path> file = res.Resolve(path);
  if (!file) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) {
    // Asking for a file that is not there is how callers probe for optional data (a language
    // without its own file), so only a path that exists as something else is worth a line.
    if (fs::exists(*file, ec)) LogWarning("Resources: \"" + std::string(path) + "\" is not a regular file");
    return std::nullopt;
  }
  if (const std::uintmax_t size = fs::file_size(*file, ec); !ec && size > maxBytes) {
    // Refused before a byte is read; asked again (a language file is retried at every lookup),
    // it is not worth a second line.
    std::lock_guard lock(refused.mutex);
    if (refused.paths.insert(std::string(path)).second)
      LogWarning("Resources: \"" + std::string(path) + "\" is " + std::to_string(size) + " bytes, more than the " +
          std::to_string(maxBytes) + " such a file may hold; not read");
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  Out data;
  char buf[1 << 16];
  while (in && (in.read(buf, sizeof buf), in.gcount() > 0))
    data.insert(data.end(), buf, buf + in.gcount());
  if (!in.is_open() || in.bad()) {
    LogWarning("Resources: could not read \"" + std::string(path) + "\"");
    return std::nullopt;
  }
  return data;
}

}  // namespace

Resources::Resources(fs::path root) : root_(std::move(root)), refused_(std::make_shared<RefusedFiles>()) {}

fs::path Resources::Executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

std::vector<fs::path> Resources::SearchPath(const fs::path& executable) {
  std::vector<fs::path> dirs;
  if (!executable.empty()) {
    const fs::path bin = executable.parent_path();
    dirs.push_back(bin / "assets");
    dirs.push_back((bin.parent_path() / "share" / "tilematch" / "assets").lexically_normal());
    // Only a program of this build reads the source tree: an installed copy must never run on
    // whatever the source tree holds today.
    if (IsInside(bin, TM_BUILD_DIR)) dirs.emplace_back(TM_ASSETS_SOURCE_DIR);
  }
  for (const fs::path& data : XdgDataDirs()) dirs.push_back(data / "tilematch" / "assets");
  return dirs;
}

Resources Resources::Locate(const std::optional<fs::path>& option, const fs::path& executable) {
  auto chosen = [](fs::path root, const std::string& why) {
    if (IsDir(root))
      Log("Resources: assets from " + root.string() + " (" + why + ")");
    else
      LogWarning("Resources: assets folder " + root.string() + " (" + why + ") does not exist");
    return Resources(std::move(root));
  };
  // An explicit choice is kept even when wrong, so a typo shows up as missing files and a log
  // line instead of silently running on some other copy of the data.
  if (option) return chosen(*option, "from the command line");
  if (const char* env = std::getenv("TILEMATCH_ASSETS"); env && *env)
    return chosen(env, "from TILEMATCH_ASSETS");
  const std::vector<fs::path> dirs = SearchPath(executable);
  for (const fs::path& dir : dirs)
    if (IsDir(dir)) return chosen(dir, "found");
  std::string looked;
  for (const fs::path& dir : dirs) looked += (looked.empty() ? "" : ", ") + dir.string();
  LogError("Resources: no assets folder found; looked in " + looked);
  return Resources(dirs.empty() ? fs::path("assets") : dirs.front());
}

std::optional<fs::path> Resources::Resolve(std::string_view path) const {
  auto refuse = [&](const char* why) -> std::optional<fs::path> {
    LogWarning("Resources: refused \"" + std::string(path) + "\": " + why);
    return std::nullopt;
  };
  if (path.empty()) return refuse("empty path");
  if (path.find('\0') != std::string_view::npos) return refuse("contains a NUL character");
  const fs::path rel(path);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
    return refuse("absolute paths are not resources");
  // A lexical check on purpose: symlinks inside the assets folder (fonts shared with the system,
  // for one) are part of the packaged data and may point anywhere.
  for (const fs::path& part : rel)
    if (part == "..") return refuse("\"..\" would leave the assets folder");
  return root_ / rel;
}

std::optional<std::string> Resources::ReadText(std::string_view path) const {
  return ReadWhole<std::string>(*this, *refused_, path, kMaxTextResourceBytes);
}

std::optional<std::vector<std::uint8_t>> Resources::ReadBytes(std::string_view path) const {
  return ReadWhole<std::vector<std::uint8_t>>(*this, *refused_, path, std::numeric_limits<std::uintmax_t>::max());
}

}  // namespace engine::platform
