#pragma once
// Packaged, read-only game data (language files, the ads settings, art, sounds) by path below
// one assets folder chosen at start.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

struct RefusedFiles;

class Resources {
 public:
  /// Serves files below `root` as given; nothing is checked until a file is asked for.
  explicit Resources(std::filesystem::path root);

  /// Picks the assets folder: `option` (the command line) when given, else $TILEMATCH_ASSETS,
  /// else the first folder of SearchPath(executable) that exists. Logs the choice in one line.
  static Resources Locate(const std::optional<std::filesystem::path>& option = std::nullopt,
                          const std::filesystem::path& executable = Executable());
  /// Where a program at `executable` looks for its assets, in order: "assets" beside it (an
  /// unpacked folder), "../share/tilematch/assets" from it (installed under any prefix), the
  /// source tree's when it runs from this build tree, then "tilematch/assets" in each XDG data
  /// folder ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
  static std::vector<std::filesystem::path> SearchPath(const std::filesystem::path& executable);
  /// The running program, from /proc/self/exe; empty when unknown.
  static std::filesystem::path Executable();

  const std::filesystem::path& Root() const { return root_; }

  /// The file for a relative resource path such as "Localisation/English.xml"; nullopt (with a
  /// log line) for a path that would leave the assets folder: absolute, or with a ".." part.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;
  /// The whole file; nullopt when it is absent, unreadable, refused by Resolve or larger than
  /// kMaxTextResourceBytes (a text the game reads whole: language files, tile sets).
  std::optional<std::string> ReadText(std::string_view path) const;
  static constexpr std::uintmax_t kMaxTextResourceBytes = 4u << 20;
  std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view path) const;

 private:
  std::filesystem::path root_;
  /// Files already refused for their size: one line each for the run these resources serve
  /// (copies share it; any thread may read).
  std::shared_ptr<RefusedFiles> refused_;
};

}  // namespace engine::platform
