#pragma once
// The program's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::string> language;
  std::optional<std::uint32_t> seed;
  bool headless = false;
  std::optional<std::string> screenshot;
  std::optional<double> runSeconds;
  bool fullscreen = false;
  bool demo = false;     ///< the engine's own check scene instead of the game
  bool verbose = false;  ///< every log line on standard error, not only warnings and errors
  bool offline = false;  ///< send and fetch nothing: the cross-promotion runs as with no connection
  bool acceptPrivacyPolicy = false;  ///< the player accepts the privacy policy on the command line
  std::optional<int> level;          ///< open the play screen on this level
  std::optional<std::pair<int, int>> autoplay;  ///< levels for the bot
  bool autoplayKeys = false;         ///< the bot plays with the keyboard
  std::optional<std::filesystem::path> replay;  ///< input to feed, JSON lines at game times
  std::optional<std::filesystem::path> record;  ///< where the player's input is written
  std::optional<std::filesystem::path> state;   ///< where the state is written when the run ends
  std::vector<std::string> extra;    ///< options for subsystems: "--ads-fill-rate 0.5" and such
};

struct ParseResult {
  Options options;
  bool help = false;
  bool version = false;
  std::string error;  ///< non-empty: a usage error (exit code 2)
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
