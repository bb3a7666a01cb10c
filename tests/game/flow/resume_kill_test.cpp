// The whole program ended in the middle of a level, by a kill, a SIGTERM or its window closed:
// the next plain start shows the table it kept last, no other.
#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/flow/table_record.hpp"
#include "program_support.hpp"
#include "window_close.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

/// The player's folders of a run, inside the test's own.
struct OwnFolders {
  explicit OwnFolders(const fs::path& root)
      : data(Var("XDG_DATA_HOME", root / "xdg-data")), config(Var("XDG_CONFIG_HOME", root / "xdg-config")),
        dirs(Var("XDG_DATA_DIRS", root / "xdg-dirs")), home(Var("HOME", root / "home")) {}
  // The folder is created before the variable points to it. The guard is returned as a temporary
  // and so built directly in its member, without a copy or move.
  static test_support::ScopedEnv Var(const char* name, const fs::path& dir) {
    fs::create_directories(dir);
    return test_support::ScopedEnv(name, dir.c_str());
  }
  test_support::ScopedEnv data, config, dirs, home;
};

/// The table the store in `data` holds, read as the next start reads it.
std::optional<game::flow::TableRecord> KeptTable(const fs::path& data) {
  // A store that cannot be opened counts as no kept table, and its error text is dropped.
  std::string error;
  auto store = engine::sqlite::SqlitePreferenceStore::OpenReadOnly(data / "prefs.sqlite", error);
  if (!store) return std::nullopt;
  return game::flow::ParseTableRecord(store->GetString("TABLE_DATA"), 999).record;
}

struct Shown {
  std::string screens, dialogs;
  // The dump pattern allows no minus sign for level, clock or cards, so -1 there means that no
  // dump was read. A score may really be negative.
  int level = -1, clock = -1, score = -1, cards = -1;
};

/// A plain start of a few seconds on `data`, and what it shows at the end.
Shown RestartAndLook(const fs::path& data, const fs::path& scratch) {
  const fs::path state = scratch / "state.json";
  // Without this, a start that wrote no dump would be judged by the one from the previous start.
  fs::remove(state);
  const program::Result r =
      program::Run({"--headless", "--run-seconds", "8", "--state", state.string(), "--data-dir", data.string()}, scratch);
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string json = test_support::ReadFile(state);
  static const std::regex form(
      R"re(\{"screens": \[(.*)\], "overlay": \w+, "dialogs": \[(.*)\], "status": "\w+", "level": (\d+), "clock": (\d+), "score": (-?\d+), "cards": (\d+)\})re");
  // The matches point into json, which must stay alive until the fields are copied out.
  std::smatch m;
  Shown s;
  if (!std::regex_search(json, m, form)) {
    // The function returns a value, so a fatal assertion cannot be used here; the failure is
    // recorded and the unset fields go back to the caller.
    ADD_FAILURE() << "no state dump: " << json << "\n" << r.err;
    return s;
  }
  // The text keeps its JSON quotes, which is why the comparisons below expect "\"Play\"" and not a
  // bare Play.
  s.screens = m[1];
  s.dialogs = m[2];
  s.level = std::stoi(m[3]);
  s.clock = std::stoi(m[4]);
  s.score = std::stoi(m[5]);
  s.cards = std::stoi(m[6]);
  return s;
}

/// The start shows the kept table under the pause dialog, or, with none kept, no table at all.
void ExpectComesBackTo(const std::optional<game::flow::TableRecord>& kept, const Shown& shown) {
  if (!kept) {
    EXPECT_EQ(shown.screens, "\"Home\"");
    EXPECT_EQ(shown.cards, 0);
    return;
  }
  EXPECT_EQ(shown.screens, "\"Play\"");
  EXPECT_EQ(shown.dialogs, "\"Pause\"");
  EXPECT_EQ(shown.level, kept->level);
  EXPECT_EQ(shown.cards, game::board::CardsOnTable(kept->table));
  EXPECT_EQ(shown.score, kept->table.point);
  // The start ran for seconds before its dump, so equal clocks also show that no time passed under
  // the pause dialog.
  EXPECT_EQ(shown.clock, kept->table.seconds);
}

TEST(ResumeKillTest, AGameKilledAtRandomMomentsComesBackToTheTableItKeptLast) {
  TempDir root;
  const OwnFolders folders(root.path());
  const fs::path data = root.path() / "data";
  fs::create_directories(data);
  program::WriteStore(data / "prefs.sqlite", 0);
  // The seed repeats the delays, but not the exact point in the game where a kill lands.
  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(150, 1500);

  constexpr int kKills = 50;
  int kept = 0;
  int level = 1;
  // All runs share one data folder, so each bot starts from the store that the previous kill and
  // restart left behind.
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run + 1) + ", from level " + std::to_string(level));
    // The bot plays by taps, level after level, as a player does.
    const pid_t bot = program::Start({"--headless", "--autoplay", std::to_string(level) + "-999", "--seed",
                                      std::to_string(run + 1), "--data-dir", data.string()},
                                     root.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    // SIGKILL cannot be caught, so the program gets no chance to save on its way out: whatever is
    // found was written during play.
    ASSERT_EQ(kill(bot, SIGKILL), 0);
    const program::Result r = program::Wait(bot, root.path());
    // Signalling a child that has ended but was not yet waited for also succeeds, so only the exit
    // code, 128 + 9 = 137, proves that the kill ended it.
    ASSERT_EQ(r.code, 128 + SIGKILL) << "the bot ended before it was killed: " << r.err;

    // Read before the restart, so the comparison uses what the kill left and not something the new
    // start wrote.
    const auto table = KeptTable(data);
    kept += table ? 1 : 0;
    ExpectComesBackTo(table, RestartAndLook(data, root.path()));
    // The next bot goes on from the kept level; with no table kept it repeats the same starting
    // level.
    if (table) level = table->level;
    // The checks in the helpers do not stop the test, so it ends here at the first bad kill
    // instead of running the rest.
    if (HasFailure()) return;
  }
  RecordProperty("tables_kept", std::to_string(kept));
  EXPECT_GE(kept, kKills / 2) << "most kills should fall in the middle of a level";
}

/// A level played with the aids (each a change the game keeps), in a replay: hints, highlight
/// mode, shuffles, undo.
fs::path AidsReplay(const fs::path& dir) {
  std::string lines;
  const char* taps[] = {"Hint", "HightLightButton", "Shuffle", "Undo", "Hint", "Shuffle", "HightLightButton"};
  // Taps come every 1.3 s from 1.5 on. Six rounds of seven make 42, the last at 54.8, far beyond
  // the longest wait of 9 s before the game is ended.
  double t = 1.5;
  for (int round = 0; round < 6; ++round)
    for (const char* tap : taps) {
      lines += "{\"t\": " + std::to_string(t) + ", \"tap\": \"" + tap + "\"}\n";
      t += 1.3;
    }
  const fs::path file = dir / "aids.jsonl";
  test_support::WriteFile(file, lines);
  return file;
}

/// An X server of the test's own, on a free display.
class XServer {
 public:
  // Xvfb picks a free display itself and writes its number to the pipe once it is ready, so the
  // read below also waits for the start-up. On any failure the name stays empty, which the test
  // checks.
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp", nullptr);
      // Reached only when Xvfb could not be run; _exit leaves without running the exit handlers
      // inherited from the test program.
      _exit(127);
    }
    // The parent must drop its own write end, or the read would wait forever if Xvfb ended without
    // writing.
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    // Cuts the closing newline: "99" and a newline become ":99".
    if (n > 0) name_ = ":" + std::string(buf, static_cast<std::size_t>(n - (buf[n - 1] == '\n')));
  }
  ~XServer() {
    // The check matters because kill with a pid of -1 would signal every process the user may
    // signal. Waiting afterwards leaves no zombie.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

TEST(ResumeKillTest, AClosedWindowAndASigtermComeBackToTheTableKeptLast) {
  TempDir root;
  const OwnFolders folders(root.path());
  const fs::path replay = AidsReplay(root.path());
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(2500, 9000);
  XServer x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start: the set-up installs xvfb";
  for (const bool closed : {true, false, true, false}) {
    SCOPED_TRACE(closed ? "the window closed" : "SIGTERM");
    const fs::path data = root.path() / (closed ? "closed" : "term");
    // Each way of ending runs twice in the same folder, so the second run must not find the table
    // of the first.
    fs::remove_all(data);
    fs::create_directories(data);
    program::WriteStore(data / "prefs.sqlite", 4);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (closed) setenv("DISPLAY", x.name().c_str(), 1);
    else setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Started without --headless, so that there is a real window to close on the X server.
    const pid_t game = program::Start({"--level", "5", "--replay", replay.string(), "--data-dir", data.string()}, root.path());
    // The game already has its own copy of the environment, so clearing these affects only the
    // later starts.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    if (closed) ASSERT_TRUE(window_close::CloseWindows(x.name())) << "no window to close";
    else ASSERT_EQ(kill(game, SIGTERM), 0);
    const int code = program::EndsWithin(game, 20);
    // Unlike after SIGKILL, the program is expected to shut down by itself and report success.
    EXPECT_EQ(code, 0) << test_support::ReadFile(root.path() / "err");

    const auto table = KeptTable(data);
    // A missing table is a failure here, not an allowed outcome as in the random kills, since the
    // replay keeps changing the game.
    ASSERT_TRUE(table) << "nothing kept of a level played with the aids: " << test_support::ReadFile(root.path() / "err");
    EXPECT_EQ(table->level, 5);
    ExpectComesBackTo(table, RestartAndLook(data, root.path()));
  }
}

}  // namespace
