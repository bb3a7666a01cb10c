#include "engine/platform/resources.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

template <typename Out>
std::optional<Out> ReadWhole(const Resources& res, std::string_view path) {
  std::optional<fs::path> file = res.Resolve(path);
  if (!file) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) {
    // Asking for a file that is not there is how callers probe for optional data (a language
    // without its own file), so only a path that exists as something else is worth a line.
    if (fs::exists(*file, ec)) Log("Resources: \"" + std::string(path) + "\" is not a regular file");
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  Out data;
  char buf[1 << 16];
  while (in && (in.read(buf, sizeof buf), in.gcount() > 0))
    data.insert(data.end(), buf, buf + in.gcount());
  if (!in.is_open() || in.bad()) {
    Log("Resources: could not read \"" + std::string(path) + "\"");
    return std::nullopt;
  }
  return data;
}

}  // namespace

Resources::Resources(fs::path root) : root_(std::move(root)) {}

Resources Resources::Locate(const std::optional<fs::path>& option) {
  auto chosen = [](fs::path root, const char* why) {
    if (!IsDir(root)) Log("Resources: assets folder " + root.string() + " (" + why + ") does not exist");
    return Resources(std::move(root));
  };
  // An explicit choice is kept even when wrong, so a typo shows up as missing files and a log
  // line instead of silently running on some other copy of the data.
  if (option) return chosen(*option, "from the command line");
  if (const char* env = std::getenv("TILEMATCH_ASSETS"); env && *env)
    return chosen(env, "from TILEMATCH_ASSETS");
  if (fs::path exe = ExecutableDir(); !exe.empty() && IsDir(exe / "assets"))
    return Resources(exe / "assets");
  return chosen(TM_ASSETS_SOURCE_DIR, "source tree");
}

std::optional<fs::path> Resources::Resolve(std::string_view path) const {
  auto refuse = [&](const char* why) -> std::optional<fs::path> {
    Log("Resources: refused \"" + std::string(path) + "\": " + why);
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
  return ReadWhole<std::string>(*this, path);
}

std::optional<std::vector<std::uint8_t>> Resources::ReadBytes(std::string_view path) const {
  return ReadWhole<std::vector<std::uint8_t>>(*this, path);
}

}  // namespace engine
