// The whole program on data folders the test damaged, locked or took away: what the player finds
// at the next start (the level the level select opens on, the stars), what the log says, and what
// 'tilematch prefs restore' lists and puts back.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/instance_lock.hpp"
#include "program_support.hpp"

namespace {

namespace fs = std::filesystem;
using program::Result;
using program::WonRecord;
using program::WriteStore;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// What WriteStore's 60 won levels come to: two stars each make 120, and the level after the last
// win is open, hence 61.
const std::string kWon60 = "Progress: 61 levels unlocked (up to level 61), 120 stars";
const std::string kFresh = "Progress: 1 level unlocked (up to level 1), 0 stars";

// Works through a connection of its own, closed before the program starts. A failed ASSERT ends
// this helper, not the test that called it.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// SQLite keeps the numbers in its file header with the highest byte first. The bytes 00 00 01 02
// give 258. The cast matters where char is signed: a byte of 0xff would otherwise be widened to -1
// and set every higher bit.
std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(scratch);
    // The other user a root test plays as must reach the folder.
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    // Runs as another user are handed this folder too, so it is open to everybody.
    fs::permissions(scratch, fs::perms::all);
  }
  // A test may leave the data folder without write permission, and its files could then not be
  // deleted. The error code keeps a failure here from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(data, fs::perms::owner_all, ec);
  }
  fs::path Store() const { return data / "prefs.sqlite"; }
  // Puts the test's own folder on the command line, so a run does not touch the player's real
  // data.
  std::vector<std::string> With(std::vector<std::string> args) const {
    args.push_back("--data-dir");
    args.push_back(data.string());
    return args;
  }
  /// Starts the game the way a player would, long enough to reach the level select.
  Result StartGame(bool asOtherUser = false) {
    return program::Run(With({"--headless", "--run-seconds", "3"}), scratch, asOtherUser);
  }
  Result Restore(std::vector<std::string> args = {}) {
    // The command goes in front of the caller's arguments: {"2"} becomes prefs restore 2, and no
    // argument gives the listing.
    args.insert(args.begin(), {"prefs", "restore"});
    return program::Run(With(args), scratch);
  }

  // Must stay ahead of the two paths below, which are initialised from it in order of declaration.
  TempDir root;
  fs::path data = root.path() / "data";
  fs::path scratch = root.path() / "scratch";
};

TEST_F(ProgramTest, DamagedStoreWithEveryKeyReadableOpensOnTheSameLevel) {
  WriteStore(Store(), 60);
  // A long value written and dropped leaves free pages; zeroing the first of them fails the
  // check while every key still reads.
  Sql(Store(), "INSERT INTO prefs VALUES ('Old', zeroblob(30000)); DELETE FROM prefs WHERE key = 'Old';");
  std::string bytes = ReadFile(Store());
  // Offset 32 of the SQLite header holds the number of the first free-list page, or 0 when there
  // is none.
  const std::uint32_t trunk = BigEndian32(bytes, 32);
  // Page 1 holds the header itself, and 0 would make the subtraction below wrap round.
  ASSERT_GT(trunk, 1u);
  // Pages count from 1, so page 5 would start at 4 * 4096 = 16384. This relies on the store using
  // pages of 4096 bytes.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((trunk - 1) * 4096), 4096, '\0');
  WriteFile(Store(), bytes);

  const Result first = StartGame();
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.Lines("was damaged"), 1) << first.err;
  EXPECT_EQ(first.Lines("kept 8 keys in a fresh store"), 1) << first.err;
  // SQLite's report of several lines sits inside that one line.
  std::istringstream lines(first.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("was damaged") != std::string::npos) {
      EXPECT_NE(line.find("Main freelist"), std::string::npos) << line;
      EXPECT_NE(line.find("is never used"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(first.Lines("is never used"), 1) << first.err;
  EXPECT_EQ(first.Lines(kWon60), 1) << first.err;
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
  EXPECT_TRUE(ReadFile(data / "prefs.sqlite.damaged") == bytes);

  // The second start finds the fresh store made by the first and has no damage to report.
  const Result next = StartGame();
  EXPECT_EQ(next.Lines(kWon60), 1) << next.err;
  EXPECT_EQ(next.Lines("damaged"), 0) << next.err;

  // The record in use is listed as now, without a number; numbers go to what can be put back, here
  // the file set aside.
  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 61 levels unlocked (up to level 61), 120 stars\n"
            "1\tprefs.sqlite.damaged, USER_DATA: 61 levels unlocked (up to level 61), 120 stars\n"
            "put one back with: tilematch prefs restore N\n");
}

TEST_F(ProgramTest, StoreCutShortOrEmptiedIsSaidAndTheGameStartsAfresh) {
  // No bytes at all, then a single one: both are shorter than an SQLite header, but each has its
  // own message.
  for (const std::string& bytes : {std::string(), std::string("S")}) {
    SCOPED_TRACE(bytes.size());
    // Clears what the first pass left behind, the fresh store included, so the second starts from
    // its damaged file alone.
    fs::remove_all(data);
    WriteFile(Store(), bytes);
    // Nothing was kept, the privacy consent neither: the bot goes straight to the game scene.
    const Result r = program::Run(With({"--headless", "--autoplay", "1-1"}), scratch);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Lines(bytes.empty() ? "was an empty file" : "only 1 bytes long"), 1) << r.err;
    EXPECT_EQ(r.Lines(kFresh), 1) << r.err;
  }
}

TEST_F(ProgramTest, StoreThatCanBeReadButNotWrittenIsReadAndPlayGoesOn) {
  struct Case {
    const char* name;
    fs::perms folder, file;
  };
  const auto mode = [](unsigned bits) { return static_cast<fs::perms>(bits); };
  const std::vector<Case> cases = {
      // The game runs as another user than the one owning the files.
      {"another user's file", mode(0755), mode(0644)},
      {"file without write permission", mode(0777), mode(0444)},
      {"folder without write permission", mode(0555), mode(0666)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root plays as another user; anyone else is that user already, and cannot give files away.
    if (geteuid() != 0 && &c == &cases.front()) continue;
    // The case before may have left the folder read-only, and nothing in it could then be deleted
    // or created.
    fs::permissions(data, fs::perms::owner_all);
    fs::remove_all(data);
    WriteStore(Store(), 60);
    const std::string before = ReadFile(Store());
    // Permissions come last, once the store has been written and its bytes read for the comparison
    // below.
    fs::permissions(Store(), c.file);
    fs::permissions(data, c.folder);

    // Two levels won: two writes of the record, one line about it.
    const Result r = program::Run(With({"--headless", "--autoplay", "61-62"}), scratch, true);
    EXPECT_EQ(r.code, 0) << r.err;
    // Both levels are played and cleared although neither result can be saved.
    EXPECT_NE(r.out.find("\"levels\":2,\"cleared\":2"), std::string::npos) << r.out;
    EXPECT_EQ(r.Lines(kWon60), 1) << r.err;
    EXPECT_EQ(r.Lines("can be read but not written"), 1) << r.err;
    EXPECT_EQ(r.Lines("to keep them:"), 1) << r.err;
    // One line for each key, however often it is written: USER_DATA here and LevelMax next.
    EXPECT_EQ(r.Lines("\"USER_DATA\" is kept for this run only, " + Store().string() + " cannot be used"), 1) << r.err;
    EXPECT_EQ(r.Lines("\"LevelMax\" is kept for this run only, " + Store().string() + " cannot be used"), 1) << r.err;
    EXPECT_TRUE(ReadFile(Store()) == before) << "the store is left as it was";
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite.damaged"));
  }
}

TEST_F(ProgramTest, StoreThatCannotBeReadAtAllIsLeftAloneAndTheLogSaysHowToFixIt) {
  WriteStore(Store(), 60);
  const std::string before = ReadFile(Store());
  fs::permissions(Store(), fs::perms::none);
  const Result r = program::Run(With({"--headless", "--autoplay", "1-1"}), scratch, true);
  // Given back before the checks, because the test has to read the file itself and may not be
  // running as root.
  fs::permissions(Store(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Lines("Preferences: cannot read " + Store().string()), 1) << r.err;
  EXPECT_EQ(r.Lines("to keep them:"), 1) << r.err;
  EXPECT_EQ(r.Lines(kFresh), 1) << r.err;
  EXPECT_TRUE(ReadFile(Store()) == before);
  EXPECT_FALSE(fs::exists(data / "prefs.sqlite.damaged")) << "a file we may not read is not damaged";
}

TEST_F(ProgramTest, OddRecordsAreKeptAndTheBackupCanBePutBack) {
  WriteStore(Store(), 60);
  std::string hex;
  // Taken as unsigned so that the shift gives an index from 0 to 15. The byte 0x2B, a plus sign,
  // becomes the digits 2 and B.
  for (unsigned char ch : WonRecord(60)) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[ch >> 4];
    hex += digits[ch & 15];
  }
  // Valid progress, but stored as bytes: the game reads text only and starts afresh.
  Sql(Store(), "UPDATE prefs SET value = x'" + hex + "' WHERE key = 'USER_DATA'");
  Result r = StartGame();
  const std::string size = std::to_string(WonRecord(60).size());
  EXPECT_EQ(r.Lines("could not be read (it holds " + size + " bytes, not a text); the old value (" + size +
                    " bytes) is kept under USER_DATA_BACKUP and a fresh record is used"),
            1)
      << r.err;
  EXPECT_EQ(r.Lines(kWon60), 0);

  // Then an integer, then a real: each gets a key of its own, none is written over.
  for (const char* odd : {"7", "0.5"}) {
    // The start before left a fresh text record under this key. Each odd value replaces it, and
    // the next start must move that value to a new backup key.
    Sql(Store(), std::string("UPDATE prefs SET value = ") + odd + " WHERE key = 'USER_DATA'");
    r = StartGame();
    EXPECT_EQ(r.code, 0) << r.err;
  }
  Result list = Restore();
  // The listing does read progress stored as bytes, so the first backup can be put back even
  // though the game itself refused it. The two numbers are listed with the reason they cannot.
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 1 level unlocked (up to level 1), 0 stars\n"
            "1\tUSER_DATA_BACKUP: 61 levels unlocked (up to level 61), 120 stars\n"
            "2\tUSER_DATA_BACKUP_2: no progress record: holds the integer 7, not a progress record\n"
            "3\tUSER_DATA_BACKUP_3: no progress record: holds the number 0.5, not a progress record\n"
            "put one back with: tilematch prefs restore N\n");

  // Exit code 1 means the entry cannot be restored: 2 holds no progress and 4 does not exist. Code
  // 2 is for an argument that is not a number.
  const Result refused = Restore({"2"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("nothing changed"), std::string::npos) << refused.err;
  EXPECT_EQ(Restore({"4"}).code, 1);
  EXPECT_EQ(Restore({"two"}).code, 2);

  // Restoring keeps the record it replaces under the next free number, 4, so the restore can
  // itself be undone.
  const Result back = Restore({"1"});
  EXPECT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(back.out,
            "restored USER_DATA_BACKUP: 61 levels unlocked (up to level 61), 120 stars; the record it replaced "
            "is kept as USER_DATA_BACKUP_4\n");
  r = StartGame();
  EXPECT_EQ(r.Lines(kWon60), 1) << r.err;
  list = Restore();
  EXPECT_NE(list.out.find("now\tUSER_DATA: 61 levels unlocked"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("4\tUSER_DATA_BACKUP_4: 1 level unlocked (up to level 1), 0 stars\n"), std::string::npos)
      << list.out;
}

TEST_F(ProgramTest, ProgressLostToADamagedFileIsPutBackFromIt) {
  // The damaged file went aside whole before any row could be saved from it.
  WriteStore(data / "prefs.sqlite.damaged", 60);
  // Three won levels at two stars each are listed as 4 unlocked and 6 stars.
  WriteStore(data / "prefs.sqlite.damaged.1", 3);
  // Not an SQLite file at all: it gets no number in the list, just a line in the log, and the
  // command still succeeds.
  WriteFile(data / "prefs.sqlite.damaged.2", std::string(5000, 'z'));
  WriteStore(Store(), 0);
  const Result list = Restore();
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 1 level unlocked (up to level 1), 0 stars\n"
            "1\tprefs.sqlite.damaged, USER_DATA: 61 levels unlocked (up to level 61), 120 stars\n"
            "2\tprefs.sqlite.damaged.1, USER_DATA: 4 levels unlocked (up to level 4), 6 stars\n"
            "put one back with: tilematch prefs restore N\n");
  EXPECT_NE(list.err.find("nothing can be read from " + (data / "prefs.sqlite.damaged.2").string()),
            std::string::npos)
      << list.err;

  const Result back = Restore({"1"});
  EXPECT_EQ(back.code, 0) << back.err;
  const Result r = StartGame();
  EXPECT_EQ(r.Lines(kWon60), 1) << r.err;
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite.damaged")) << "the damaged file stays where it is";
}

TEST_F(ProgramTest, ASecondCopyOnTheSameFolderLeavesTheStoreAlone) {
  WriteStore(Store(), 60);
  // The test process itself plays the first copy. The lock has to be held until the end of the
  // test, through all the runs below.
  const engine::InstanceLock held = engine::InstanceLock::Acquire(data);
  ASSERT_EQ(held.state(), engine::InstanceLock::State::Taken);
  // Taken after the lock, so that any file the lock made belongs to the picture before the runs.
  std::vector<std::pair<fs::path, std::string>> files;
  for (const auto& e : fs::directory_iterator(data)) files.emplace_back(e.path(), ReadFile(e.path()));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--run-seconds", "3"}, {"--headless", "--autoplay", "1-2"},
        {"prefs", "restore", "1"}}) {
    SCOPED_TRACE(args[1]);
    // Putting a backup back writes to the store, so it is refused like a second game; the plain
    // listing is not, as the next test shows.
    const Result r = program::Run(With(args), scratch);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("already running on the data folder " + data.string()), std::string::npos) << r.err;
  }
  // The count catches a file that was added, the comparison of bytes one that was changed.
  std::size_t now = 0;
  for (const auto& e : fs::directory_iterator(data)) {
    ++now;
    (void)e;
  }
  EXPECT_EQ(now, files.size()) << "no file was made";
  for (const auto& [path, bytes] : files) EXPECT_TRUE(ReadFile(path) == bytes) << path << " was touched";
}

TEST_F(ProgramTest, OneGamePerDataFolderWhileThePrefsCommandKeepsReading) {
  WriteStore(Store(), 60);
  // Far longer than the test, so that this copy runs until it is killed below.
  const pid_t first = program::Start(With({"--headless", "--run-seconds", "100000"}), root.path());
  // The first copy has the folder once its lock file names it.
  const fs::path lockFile = data / "tilematch.lock";
  // Waits up to 1000 * 10 ms, ten seconds. The loop also ends when the time is up, hence the check
  // after it.
  for (int i = 0; i < 1000 && ReadFile(lockFile) != std::to_string(first) + "\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(ReadFile(lockFile), std::to_string(first) + "\n");

  const Result second = StartGame();
  // Code 3 tells a folder already in use from other failures.
  EXPECT_EQ(second.code, 3);
  EXPECT_NE(second.err.find("already running on the data folder " + data.string() + " (process " +
                            std::to_string(first) + ")"),
            std::string::npos)
      << second.err;
  // Commands that just read need no hold on the folder and see the store while the game has it.
  const Result get = program::Run(With({"prefs", "get", "LevelMax"}), scratch);
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, "61\n");
  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out.find("now\tUSER_DATA: 61 levels unlocked"), 0u) << list.out;

  // SIGKILL gives the game no chance to tidy up, so the next start must succeed even if the lock
  // file still names the dead process.
  kill(first, SIGKILL);
  // Collects the process first, so that it is surely gone when the next copy starts.
  program::Wait(first, root.path());
  const Result after = StartGame();
  EXPECT_EQ(after.code, 0) << "a killed game lets go of the folder: " << after.err;
  EXPECT_EQ(after.Lines(kWon60), 1) << after.err;
}

TEST_F(ProgramTest, StoreLockedByAnotherProgramDoesNotHoldThePlayUp) {
  WriteStore(Store(), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Store().c_str(), &other), SQLITE_OK);
  // Takes SQLite's write lock at once while others may still read: the game can load its progress
  // but cannot save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto started = std::chrono::steady_clock::now();
  const Result r = program::Run(With({"--headless", "--autoplay", "1-6"}), scratch);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The time goes into the test report and is not checked against a limit.
  RecordProperty("seconds_for_six_levels_while_locked", std::to_string(seconds));
  // Comes after the run has ended, so the lock lasted for the whole of it.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"levels\":6,\"cleared\":6"), std::string::npos) << r.out;
  EXPECT_EQ(r.Lines("locked by another program; changes are held"), 1) << r.err;
  // It never let go while the game ran: the log says what did not reach the file.
  EXPECT_EQ(r.Lines("could not take the held changes before the game closed (database is locked); not written: "), 1)
      << r.err;
  EXPECT_EQ(r.Lines("\"USER_DATA\""), 1) << r.err;
  // With the lock gone the store can be read and still holds the record from before the six
  // levels. A find result of 0 means the output begins with this line.
  EXPECT_EQ(Restore().out.find("now\tUSER_DATA: 1 level unlocked (up to level 1), 0 stars\n"), 0u);
}

}  // namespace
