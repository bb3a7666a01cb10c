#pragma once
// Running the real program on a data folder the test prepared, and building the stores it finds.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/flow/progress_record.hpp"
#include "test_support.hpp"

namespace program {

namespace fs = std::filesystem;

struct Result {
  int code = -1;  ///< exit status, or 128 + signal
  std::string out;
  std::string err;
  /// Lines of `err` that contain `text`.
  int Lines(const std::string& text) const {
    std::istringstream in(err);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
};

/// The user a root test runs the game as, so that file modes mean what they mean to a player.
constexpr uid_t kOtherUser = 65534;

/// A copy of the program and its assets that the other user can reach: the build tree may lie
/// where only root can go (a checkout under /root), and the program must still start there.
/// Made once per test program, removed when it ends.
inline const fs::path& ProgramCopyForOtherUser() {
  struct Copy {
    fs::path dir;
    Copy() {
      std::string tmpl = (fs::temp_directory_path() / "tilematch-other-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) return;
      dir = tmpl;
      fs::copy_file(TM_TILEMATCH, dir / "tilematch");
      // The program loads the game from the library beside it.
      fs::copy_file(fs::path(TM_TILEMATCH).parent_path() / "libtilematch-game.so", dir / "libtilematch-game.so");
      fs::copy(fs::path(TM_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_symlink())
          fs::permissions(e.path(), e.is_directory() || (e.path().parent_path() == dir && e.is_regular_file()) ? fs::perms(0755) : fs::perms(0644),
                          fs::perm_options::replace);
      fs::permissions(dir, fs::perms(0755));
    }
    ~Copy() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  };
  static Copy copy;
  return copy.dir;
}

/// Starts the program; stdout and stderr go to files in `scratch`. With `asOtherUser`, a test
/// running as root drops to another user first (a non-root test stays itself).
inline pid_t Start(const std::vector<std::string>& args, const fs::path& scratch, bool asOtherUser = false,
                   int stdoutFd = -1) {
  const bool other = asOtherUser && geteuid() == 0;
  std::vector<std::string> words = {TM_TILEMATCH};
  if (other) {
    const fs::path& copy = ProgramCopyForOtherUser();
    words = {(copy / "tilematch").string(), "--assets", (copy / "assets").string()};
  }
  words.insert(words.end(), args.begin(), args.end());
  const std::string outFile = (scratch / "out").string(), errFile = (scratch / "err").string();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = stdoutFd >= 0 ? stdoutFd : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
  if (other) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(126);
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

inline Result Wait(pid_t pid, const fs::path& scratch) {
  Result r;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid) {
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  r.out = test_support::ReadFile(scratch / "out");
  r.err = test_support::ReadFile(scratch / "err");
  return r;
}

/// Waits for the program to end, at most `seconds`; kills it past that. Its exit code, or -1.
inline int EndsWithin(pid_t pid, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

/// Runs the program to its end.
inline Result Run(const std::vector<std::string>& args, const fs::path& scratch, bool asOtherUser = false) {
  return Wait(Start(args, scratch, asOtherUser), scratch);
}

/// A record with levels 1 to `won` won with two stars and 3000 points, the next one open.
inline std::string WonRecord(int won) {
  std::string r;
  for (int level = 1; level <= 999; ++level) {
    if (level <= won) {
      r += "+1-2-3000";
    } else {
      r += level == won + 1 ? "+1-0-0" : "+0-0-0";
    }
  }
  return r;
}

/// A store as a player who won `won` levels leaves it, closed.
inline void WriteStore(const fs::path& file, int won) {
  auto store = engine::sqlite::SqlitePreferenceStore::Open(file);
  store->SetInt("RATE_DATA", 0);
  store->SetInt("LEVEL_RATING", won);
  store->SetInt("LevelMax", won + 1);
  store->SetFloat("MUSIC_VOLUME", 1.0f);
  store->SetFloat("SOUND_VOLUME", 1.0f);
  store->SetInt("Accepted", 1);
  store->SetString("TIP_DATA", "FALSE");
  store->SetString("USER_DATA", WonRecord(won));
}

/// A win the bot reported: the level and its stars.
struct Win {
  int level;
  int stars;
};

/// The wins in the bot's output. Only whole lines: a line cut by a kill was not reported.
inline std::vector<Win> ReportedWins(const std::string& out) {
  static const std::regex line(R"(\{"level":(\d+),"cleared":true,.*"stars":(\d+),)");
  std::vector<Win> wins;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::smatch m;
    const std::string l = out.substr(start, end - start);
    if (std::regex_search(l, m, line)) wins.push_back({std::stoi(m[1]), std::stoi(m[2])});
  }
  return wins;
}

/// The wins the store in `data` holds, as the next start reads it: the level has at least the
/// stars reported and the level after it is open. `missing` lists the others.
inline int WinsInStore(const fs::path& data, const fs::path& scratch, const std::vector<Win>& wins,
                       std::string& missing) {
  const Result stored = Run({"prefs", "get", "USER_DATA", "--data-dir", data.string()}, scratch);
  if (stored.code != 0) {
    missing = "no record: " + stored.err;
    return 0;
  }
  std::string text = stored.out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const game::flow::ParsedProgress p = game::flow::ParseUserData(text);
  if (!p.ok()) {
    missing = "unreadable record: " + p.error.reason;
    return 0;
  }
  const auto& maps = p.progress->AllMapData;
  int found = 0;
  for (const Win& w : wins) {
    const auto at = static_cast<std::size_t>(w.level - 1);
    const bool kept = at < maps.size() && maps[at].Star >= w.stars && (at + 1 >= maps.size() || !maps[at + 1].IsLock);
    found += kept ? 1 : 0;
    if (!kept) missing += "level " + std::to_string(w.level) + " ";
  }
  return found;
}

}  // namespace program
