/*
 * Holds the steps that the start-up program and the game library both go through before a game
 * runs. A step that can end the run returns the exit status, and nullopt means go on, so callers
 * return the status at once. The language is checked before the folder is locked, and the lock is
 * taken before the window opens, so a refused run shows no window.
 */
#include "prelude.hpp"

#include <iostream>

#include "engine/log.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/sdl/early_window.hpp"

namespace app {

bool IsSubcommand(const std::vector<std::string>& args) {
  return !args.empty() && (args[0] == "prefs" || args[0] == "strings");
}

std::optional<int> AnswerWithoutGame(const ParseResult& parsed, std::ostream& out, std::ostream& err) {
  // The error comes first: when the line also asked for help or the version, the fault still
  // decides the status.
  if (!parsed.error.empty()) {
    err << "tilematch: " << parsed.error << "\n(see tilematch --help)\n";
    return 2;
  }
  if (parsed.help) {
    out << Usage();
    return 0;
  }
  if (parsed.version) {
    out << "tilematch " TM_VERSION "\n";
    return 0;
  }
  if (parsed.options.headless && parsed.options.screenshot) {
    err << "tilematch: --screenshot needs the window; leave out --headless\n";
    return 2;
  }
  return std::nullopt;
}

void ApplyLogLevel(const Options& o) {
  if (o.verbose) engine::SetLogLevel(engine::LogLevel::Debug);
}

bool WantsWindow(const Options& o) { return !o.headless && !o.autoplay; }

std::optional<int> ApplyLanguage(const Options& o, engine::platform::DeviceInfo& device, std::ostream& err) {
  if (!o.language || device.ForceLanguage(*o.language)) return std::nullopt;
  err << "tilematch: unknown language \"" << *o.language
      << "\": give a language name such as English or Russian, or a locale such as de_DE\n";
  return 2;
}

std::optional<int> LockDataFolder(const std::filesystem::path& dataDir, std::optional<engine::platform::InstanceLock>& lock,
                                  std::ostream& err) {
  // The lock is left in the caller's optional even when the folder can't be locked, so the game
  // sees that the start-up program has already tried and doesn't try again.
  lock.emplace(engine::platform::InstanceLock::Acquire(dataDir));
  if (lock->state() == engine::platform::InstanceLock::State::HeldByOther) {
    err << "tilematch: " << lock->message() << "\n";
    return 3;
  }
  if (lock->state() == engine::platform::InstanceLock::State::Unavailable) engine::Log("Data folder: " + lock->message());
  return std::nullopt;
}

std::shared_ptr<engine::sdl::PreparedWindow> ShowEarlyWindow(const Options& o, const std::filesystem::path& dataDir) {
  engine::sdl::WindowOptions opt;
  opt.fullscreen = o.fullscreen;
  opt.geometryFile = dataDir / kWindowGeometryFile;
  return engine::sdl::OpenWindow(opt);
}

}  // namespace app
