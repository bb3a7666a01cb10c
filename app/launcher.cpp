// tilematch: the start-up program. It needs SDL2 and the C and C++ runtimes alone, so it starts
// in a few milliseconds; it locks the data folder, shows the window in the frame's colour, and only
// then loads the rest of the game (a shared library beside it, or in the prefix's lib folder),
// which draws into that same window.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/data_dir.hpp"
#include "engine/platform/device_info.hpp"
#include "prelude.hpp"

namespace fs = std::filesystem;

namespace {

/// Where the game library is looked for: beside the program (a build tree), then in the install
/// prefix's lib folder. Found from the program's own file, never from the current folder or a
/// search path; empty when the program cannot tell where it is.
std::vector<fs::path> GameLibraryCandidates() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return {};
  const fs::path bin = exe.parent_path();
  return {bin / app::kGameLibrary, (bin / TM_GAME_LIBRARY_DIR / app::kGameLibrary).lexically_normal()};
}

/// The first candidate that is there; the installed place when none is.
fs::path GameLibrary() {
  const std::vector<fs::path> candidates = GameLibraryCandidates();
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
  }
  return candidates.empty() ? fs::path() : candidates.back();
}

/// The game's entry point, or null after one line on stderr naming the file and the loader's reason.
app::GameEntry LoadGame(const fs::path& library) {
  if (library.empty()) {
    std::cerr << "tilematch: cannot find the game library " << app::kGameLibrary
              << ": the program's own place (/proc/self/exe) cannot be read\n";
    return nullptr;
  }
  // Loaded for good: its statics live until the program exits. Bound lazily, as the loader binds a
  // program's own libraries: binding every symbol up front costs about a third more time.
  void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "tilematch: cannot load the game library " << library.string() << ": " << dlerror() << "\n";
    return nullptr;
  }
  void* entry = dlsym(handle, app::kGameEntry);
  if (!entry) {
    std::cerr << "tilematch: the game library " << library.string() << " has no entry point: " << dlerror() << "\n";
    return nullptr;
  }
  return reinterpret_cast<app::GameEntry>(entry);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const fs::path library = GameLibrary();
  if (app::IsSubcommand(args)) {
    const app::GameEntry game = LoadGame(library);
    return game ? game(argc, argv, nullptr) : 1;
  }
  const app::ParseResult parsed = app::ParseOptions(args);
  if (auto code = app::AnswerWithoutGame(parsed, std::cout, std::cerr)) return *code;
  const app::Options& o = parsed.options;
  app::ApplyLogLevel(o);
  app::Launch launch;
  std::error_code ec;
  // A missing library is told before any window opens.
  if (app::WantsWindow(o) && fs::exists(library, ec)) {
    engine::platform::DeviceInfo device = engine::platform::DeviceInfo::Detect();
    if (auto code = app::ApplyLanguage(o, device, std::cerr)) return *code;
    launch.dataDir = o.dataDir ? *o.dataDir : engine::platform::ResolveDefaultDataDir();
    // A second copy on the same folder exits before it opens a window.
    if (auto code = app::LockDataFolder(launch.dataDir, launch.lock, std::cerr)) return *code;
    launch.window = app::ShowEarlyWindow(o, launch.dataDir);
  }
  const app::GameEntry game = LoadGame(library);
  if (!game) return 1;
  return game(argc, argv, launch.lock ? &launch : nullptr);
}
