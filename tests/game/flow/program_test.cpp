// The whole program on data folders the test damaged, locked or took away: what the player finds
// at the next start (the level the level select opens on, the stars), what the log says, and what
// 'tilematch prefs restore' lists and puts back.
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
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

// A store prepared for 60 wins has levels 1 to 60 won with two stars each, so level 61 is the open
// one and the stars come to 60 * 2 = 120.
const std::string kWon60 = "Progress: 61 levels unlocked (up to level 61), 120 stars";
// The line for a record with nothing won, where level 1 alone is open. A store prepared for 0 wins
// reads the same, so the tests that use this line to prove a loss start from 60 wins or from no
// usable file.
const std::string kFresh = "Progress: 1 level unlocked (up to level 1), 0 stars";

// Runs SQL on the closed store behind the game's back. sqlite3_open would create a missing file,
// so WriteStore has to come first or the prefs table is not there. A failed ASSERT returns from
// this helper but does not stop the calling test.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Reads four bytes, highest first, as SQLite's file header stores its numbers: 00 00 01 02 gives
// 258. The caller must make sure that at + 4 is within the string. Without the cast to unsigned
// char a byte of 0x80 or more could be negative and set all the higher bits.
std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Gives each test a temporary root with two folders: data, which the game uses through With(), and
// scratch, where a started program's out and err files land. A test prepares or damages the store
// while no game runs, starts the program as a process of its own, then judges its exit code, its
// output and the files left behind.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(scratch);
    // The other user a root test plays as must reach the folder.
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(scratch, fs::perms::all);
  }
  // Some tests take write permission away from the data folder, and files in such a folder cannot
  // be deleted by an ordinary user. The error_code form keeps a folder that is no longer there
  // from throwing here.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(data, fs::perms::owner_all, ec);
  }
  fs::path Store() const { return data / "prefs.sqlite"; }
  // Takes the arguments by value, so the caller's list is unchanged. The folder goes at the end,
  // which leaves a command such as "prefs restore" in front.
  std::vector<std::string> With(std::vector<std::string> args) const {
    args.push_back("--data-dir");
    args.push_back(data.string());
    return args;
  }
  /// Starts the game the way a player would, long enough to reach the level select.
  Result StartGame(bool asOtherUser = false) {
    return program::Run(With({"--headless", "--run-seconds", "3"}), scratch, asOtherUser);
  }
  // With no arguments this runs the listing; Restore({"1"}) becomes "prefs restore 1 --data-dir"
  // and the folder. The command words go in at the front because the number must follow them.
  Result Restore(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"prefs", "restore"});
    return program::Run(With(args), scratch);
  }

  // Must stay declared before data and scratch: members are initialised in the order of
  // declaration, and both of those read root.path().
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
  // Offset 32 of the SQLite header holds the number of the first page of the free list. It is 0
  // when there are no free pages, and page 1 is the header's own, so the test can go on only with
  // a number above 1.
  const std::uint32_t trunk = BigEndian32(bytes, 32);
  ASSERT_GT(trunk, 1u);
  // Pages are counted from 1, so page 5 would start at (5 - 1) * 4096 = 16384. This relies on the
  // store having 4096-byte pages; with another size the zeros would land on something else.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((trunk - 1) * 4096), 4096, '\0');
  WriteFile(Store(), bytes);

  const Result first = StartGame();
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.Lines("was damaged"), 1) << first.err;
  EXPECT_EQ(first.Lines("kept 8 keys in a fresh store"), 1) << first.err;
  // SQLite's report of several lines sits inside that one line.
  std::istringstream lines(first.err);
  // Looks for both parts of SQLite's report in the very line that says the store was damaged. A
  // line break left in the report would put them on other lines and fail here.
  for (std::string line; std::getline(lines, line);) {
    if (line.find("was damaged") != std::string::npos) {
      EXPECT_NE(line.find("Main freelist"), std::string::npos) << line;
      EXPECT_NE(line.find("is never used"), std::string::npos) << line;
    }
  }
  // Counted over the whole log, so a second copy of the report on a line of its own would show up
  // too.
  EXPECT_EQ(first.Lines("is never used"), 1) << first.err;
  EXPECT_EQ(first.Lines(kWon60), 1) << first.err;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
  EXPECT_TRUE(ReadFile(data / "prefs.sqlite.damaged") == bytes);

  // The second start reads what the first one wrote. It shows that the kept keys reached the fresh
  // store, and that the damage is reported once and not at each start.
  const Result next = StartGame();
  EXPECT_EQ(next.Lines(kWon60), 1) << next.err;
  EXPECT_EQ(next.Lines("damaged"), 0) << next.err;

  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  // The "now" row is the record in use and the numbered rows are what "restore N" accepts. The
  // damaged file is offered although nothing was lost, since it still holds a readable record.
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 61 levels unlocked (up to level 61), 120 stars\n"
            "1\tprefs.sqlite.damaged, USER_DATA: 61 levels unlocked (up to level 61), 120 stars\n"
            "put one back with: tilematch prefs restore N\n");
}

TEST_F(ProgramTest, StoreCutShortOrEmptiedIsSaidAndTheGameStartsAfresh) {
  // SQLite takes a file of zero bytes for a new, empty database without an error, so the loss
  // would go unsaid unless the program looks at the size itself. One byte is too short for a
  // header and gets a message of its own.
  for (const std::string& bytes : {std::string(), std::string("S")}) {
    SCOPED_TRACE(bytes.size());
    // Clears away the fresh store and anything set aside in the round before, so the second case
    // meets its own bytes alone.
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
  // The values of fs::perms are the POSIX mode bits, so an octal mode can be cast as it is.
  const auto mode = [](unsigned bits) { return static_cast<fs::perms>(bits); };
  // Three ways to lose writing while reading still works. In the first, neither the file nor the
  // folder lets the other user write. In the second the folder does but the file does not. In the
  // third the file could be written, but SQLite cannot create its journal files beside it.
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
    // Undoes the 0555 of an earlier case, without which an ordinary user could not delete the
    // files in the folder.
    fs::permissions(data, fs::perms::owner_all);
    fs::remove_all(data);
    WriteStore(Store(), 60);
    const std::string before = ReadFile(Store());
    // The modes are set after the store is written and its bytes are read, as those steps need the
    // access that is taken away here.
    fs::permissions(Store(), c.file);
    fs::permissions(data, c.folder);

    // Two levels won: two writes of the record, one line about it.
    const Result r = program::Run(With({"--headless", "--autoplay", "61-62"}), scratch, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"levels\":2,\"cleared\":2"), std::string::npos) << r.out;
    EXPECT_EQ(r.Lines(kWon60), 1) << r.err;
    EXPECT_EQ(r.Lines("can be read but not written"), 1) << r.err;
    EXPECT_EQ(r.Lines("to keep them:"), 1) << r.err;
    // A win writes both USER_DATA and LevelMax, and each key is reported once, even though two
    // levels were won.
    EXPECT_EQ(r.Lines("\"USER_DATA\" is kept for this run only, " + Store().string() + " cannot be used"), 1) << r.err;
    EXPECT_EQ(r.Lines("\"LevelMax\" is kept for this run only, " + Store().string() + " cannot be used"), 1) << r.err;
    EXPECT_TRUE(ReadFile(Store()) == before) << "the store is left as it was";
    // A store that cannot be written is not a damaged one, so it must not be moved aside.
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite.damaged"));
  }
}

TEST_F(ProgramTest, StoreThatCannotBeReadAtAllIsLeftAloneAndTheLogSaysHowToFixIt) {
  WriteStore(Store(), 60);
  const std::string before = ReadFile(Store());
  fs::permissions(Store(), fs::perms::none);
  // Runs as the other user because a mode of 0 does not stop root from reading a file.
  const Result r = program::Run(With({"--headless", "--autoplay", "1-1"}), scratch, true);
  // Access is given back before the checks below, since ReadFile needs it when the test does not
  // run as root.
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
  // Spells each byte as two hex digits, so '+' (0x2B) becomes "2B". The x'...' literal below then
  // stores the same bytes as a BLOB instead of TEXT. The unsigned char keeps both digit indexes
  // within 0 to 15.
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
  // The bytes spell 60 wins, but a value of the wrong type must not be taken as progress.
  EXPECT_EQ(r.Lines(kWon60), 0);

  // Then an integer, then a real: each gets a key of its own, none is written over.
  for (const char* odd : {"7", "0.5"}) {
    Sql(Store(), std::string("UPDATE prefs SET value = ") + odd + " WHERE key = 'USER_DATA'");
    r = StartGame();
    EXPECT_EQ(r.code, 0) << r.err;
  }
  Result list = Restore();
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 1 level unlocked (up to level 1), 0 stars\n"
            "1\tUSER_DATA_BACKUP: 61 levels unlocked (up to level 61), 120 stars\n"
            "2\tUSER_DATA_BACKUP_2: no progress record: holds the integer 7, not a progress record\n"
            "3\tUSER_DATA_BACKUP_3: no progress record: holds the number 0.5, not a progress record\n"
            "put one back with: tilematch prefs restore N\n");

  // Row 2 exists but holds no progress, and row 4 is past the end of the list: both are refused
  // with code 1. "two" is not a number at all and gives code 2.
  const Result refused = Restore({"2"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("nothing changed"), std::string::npos) << refused.err;
  EXPECT_EQ(Restore({"4"}).code, 1);
  EXPECT_EQ(Restore({"two"}).code, 2);

  // The record in use is put under a backup key before it is replaced, so a restore can itself be
  // undone. The highest number so far is 3, so it becomes USER_DATA_BACKUP_4.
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
  WriteStore(data / "prefs.sqlite.damaged.1", 3);
  // Long enough to hold a SQLite header but without its opening text. Such a file gets no row; it
  // is named on the error output, and the listing still ends with code 0.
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
  // The test itself plays the first copy. The object must live until the runs below are over,
  // because they are refused only while it holds the lock.
  const engine::platform::InstanceLock held = engine::platform::InstanceLock::Acquire(data);
  ASSERT_EQ(held.state(), engine::platform::InstanceLock::State::Taken);
  std::vector<std::pair<fs::path, std::string>> files;
  // Taken once the lock is held, so a file made by locking is already in the snapshot and is not
  // counted as new.
  for (const auto& e : fs::directory_iterator(data)) files.emplace_back(e.path(), ReadFile(e.path()));

  // Two ways to play and one restore that would write. A restore without a number only lists and
  // is not refused, as the next test shows.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--run-seconds", "3"}, {"--headless", "--autoplay", "1-2"},
        {"prefs", "restore", "1"}}) {
    SCOPED_TRACE(args[1]);
    const Result r = program::Run(With(args), scratch);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("already running on the data folder " + data.string()), std::string::npos) << r.err;
  }
  // The count shows a file that was added, the comparison of bytes one that was changed; neither
  // check would find both.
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
  // The long run time means that the game ends by the kill below and not by itself. Its output
  // goes to the root folder, so the runs in scratch do not overwrite it.
  const pid_t first = program::Start(With({"--headless", "--run-seconds", "100000"}), root.path());
  // The first copy has the folder once its lock file names it.
  const fs::path lockFile = data / "tilematch.lock";
  // Waits up to 1000 * 10 ms = 10 seconds. Comparing the whole content, line end included, means
  // that a half-written number does not count.
  for (int i = 0; i < 1000 && ReadFile(lockFile) != std::to_string(first) + "\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(ReadFile(lockFile), std::to_string(first) + "\n");

  const Result second = StartGame();
  // Code 3 goes with a folder that is in use, and the process number in the message is the one the
  // lock file holds.
  EXPECT_EQ(second.code, 3);
  EXPECT_NE(second.err.find("already running on the data folder " + data.string() + " (process " +
                            std::to_string(first) + ")"),
            std::string::npos)
      << second.err;
  // Reading a key and listing the records both work while the first game holds the folder.
  const Result get = program::Run(With({"prefs", "get", "LevelMax"}), scratch);
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, "61\n");
  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out.find("now\tUSER_DATA: 61 levels unlocked"), 0u) << list.out;

  // SIGKILL cannot be caught, so the game gets no chance to clean up. The folder must come free
  // although no code of the game ran to release it.
  kill(first, SIGKILL);
  // The process has to be gone before the next start, or that start could still find the folder
  // taken.
  program::Wait(first, root.path());
  const Result after = StartGame();
  EXPECT_EQ(after.code, 0) << "a killed game lets go of the folder: " << after.err;
  EXPECT_EQ(after.Lines(kWon60), 1) << after.err;
}

TEST_F(ProgramTest, StoreLockedByAnotherProgramDoesNotHoldThePlayUp) {
  WriteStore(Store(), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Store().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock while others can still read. The game can therefore
  // load its record but cannot save a win.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto started = std::chrono::steady_clock::now();
  const Result r = program::Run(With({"--headless", "--autoplay", "1-6"}), scratch);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Put in the test report as a measurement; no limit is checked.
  RecordProperty("seconds_for_six_levels_while_locked", std::to_string(seconds));
  // Comes after the game has ended, so the lock covers the whole run. The transaction changed
  // nothing, which leaves the record of 0 wins for the last check.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"levels\":6,\"cleared\":6"), std::string::npos) << r.out;
  EXPECT_EQ(r.Lines("locked by another program; changes are held"), 1) << r.err;
  // It never let go while the game ran: the log says what did not reach the file.
  EXPECT_EQ(r.Lines("could not take the held changes before the game closed (database is locked); not written: "), 1)
      << r.err;
  EXPECT_EQ(r.Lines("\"USER_DATA\""), 1) << r.err;
  EXPECT_EQ(Restore().out.find("now\tUSER_DATA: 1 level unlocked (up to level 1), 0 stars\n"), 0u);
}

// The bot plays `levels` ("61-70") on the prepared folder: what it reported, and how much of it
// the next start finds in the store.
struct BotRun {
  Result r;
  std::vector<program::Win> reported;
  // How many of the reported wins the store holds. It equals reported.size() when none was lost,
  // and missing is the text shown when it does not.
  int found = 0;
  std::string missing;
};

// Adds the comparison of what the bot says it won with what the store holds. Bot() runs and judges
// in one go; a test that must start the program itself, or wait for something first, fills in r
// and then calls Judge().
class StoreTroubleTest : public ProgramTest {
 protected:
  BotRun Bot(const std::string& levels) {
    BotRun b;
    b.r = program::Run(With({"--headless", "--autoplay", levels}), scratch);
    Judge(b);
    return b;
  }
  // Needs r.out to be filled in and the game to have ended, because the reported wins are taken
  // from that output and then looked up in the store.
  void Judge(BotRun& b) {
    b.reported = program::ReportedWins(b.r.out);
    b.found = program::WinsInStore(data, scratch, b.reported, b.missing);
    RecordProperty("wins_reported", std::to_string(b.reported.size()));
    RecordProperty("wins_in_store", std::to_string(b.found));
  }
  /// No line blames what was not the cause.
  static void NoWrongHint(const Result& r) {
    for (const char* wrong : {"permission", "chmod", "can be read but not written", "for this run only"})
      EXPECT_EQ(r.Lines(wrong), 0) << wrong << " in: " << r.err;
  }
};

TEST_F(StoreTroubleTest, StoreLockedAtTheStartGetsEveryWinOnceTheOtherProgramLetsGo) {
  WriteStore(Store(), 60);
  // Another program takes the file in the old journal mode and lets go three seconds later.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_NE(holder, -1);
  // The child leaves through _exit in every branch, so it does not run the destructors it shares
  // with the test, such as the one of the temporary folder the parent is still using.
  if (holder == 0) {
    sqlite3* db = nullptr;
    // In WAL mode an exclusive transaction still lets others read. Switching to the DELETE journal
    // first makes the lock shut out readers too, so the game cannot even load the record until the
    // holder lets go.
    if (sqlite3_open(Store().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(2);
    if (write(ready[1], "L", 1) != 1) _exit(3);
    sleep(3);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  BotRun b;
  // Levels 61 to 160 are 100 wins, the number both checks below expect.
  b.r = program::Run(With({"--headless", "--autoplay", "61-160"}), scratch);
  int status = 0;
  // The holder must be finished before Judge reads the store. Its exit code 0 also shows that it
  // really had the lock.
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Judge(b);

  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.reported.size(), 100u) << b.r.out;
  EXPECT_EQ(b.found, 100) << b.missing;
  EXPECT_EQ(b.r.Lines(kWon60), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("is locked by another program (" ), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("process " + std::to_string(holder) + ")"), 1) << "the holder is named: " << b.r.err;
  EXPECT_GE(b.r.Lines("held values written to " + Store().string()), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("could not take the held changes"), 0) << b.r.err;
  NoWrongHint(b.r);
}

TEST_F(StoreTroubleTest, HeaderThatSQLiteWillNotWriteIsMendedNotBlamedOnPermissions) {
  WriteStore(Store(), 60);
  std::string bytes = ReadFile(Store());
  // Byte 18 of the SQLite header is the write version: 1 for a rollback journal, 2 for WAL. SQLite
  // treats a file with a higher one as read-only. Byte 19, the read version, is left alone, so the
  // keys can still be read.
  ASSERT_EQ(bytes[18], 2) << "a closed store in WAL mode";
  bytes[18] = 3;  // the file format's write version
  WriteFile(Store(), bytes);

  const BotRun b = Bot("61-70");
  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.reported.size(), 10u) << b.r.out;
  EXPECT_EQ(b.found, 10) << b.missing;
  EXPECT_EQ(b.r.Lines(kWon60), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("was damaged (its header asks for a newer SQLite to write it (write version 3)"), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("kept 8 keys in a fresh store"), 1) << b.r.err;
  NoWrongHint(b.r);
  EXPECT_TRUE(ReadFile(data / "prefs.sqlite.damaged") == bytes) << "the damaged file is kept as found";

  const Result next = StartGame();
  EXPECT_EQ(next.Lines("damaged"), 0) << next.err;
  // Ten wins on top of 60 make 70, so level 71 is open. The stars are left out because they depend
  // on how the bot played.
  EXPECT_EQ(next.Lines("Progress: 71 levels unlocked (up to level 71)"), 1) << next.err;
}

TEST_F(StoreTroubleTest, OneUnreadableEntryCostsOnlyItsLevelAndRestoreShowsWhatEachCopyGives) {
  WriteStore(Store(), 60);
  // Entry 30, a won level, lost its score; the 30 won levels after it are intact.
  std::string damaged = WonRecord(60);
  // The 29 entries before it are nine characters each, so entry 30 starts at 261. The check below
  // takes ten characters, to the next "+", and so proves that the offset falls on an entry's edge.
  const std::size_t at = 29 * 9;
  ASSERT_EQ(damaged.substr(at, 10), "+1-2-3000+");
  // Drops the score but keeps the dash before it, which leaves the last field empty. Fields count
  // from 0 and entries from 1, hence "entry 30 field 2" in the messages.
  damaged.replace(at, 9, "+1-2-");
  Sql(Store(), "UPDATE prefs SET value = '" + damaged + "' WHERE key = 'USER_DATA'");
  // What the game makes of the damaged record: level 30 stays open with no stars and no score.
  // That costs two stars, 120 - 2 = 118, while level 61 remains the highest one open.
  std::string mended = WonRecord(60);
  mended.replace(at, 9, "+1-0-0");
  const std::string won59 = "Progress: 61 levels unlocked (up to level 61), 118 stars";

  const BotRun b = Bot("61-70");
  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.reported.size(), 10u) << b.r.out;
  EXPECT_EQ(b.found, 10) << b.missing;
  EXPECT_EQ(b.r.Lines(won59), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("USER_DATA could not be read for level 30 (progress entry 30 field 2 is not a decimal "
                      "32-bit number); kept the 998 readable levels, the old value (a text of " +
                      std::to_string(damaged.size()) + " characters) is kept under USER_DATA_BACKUP"),
            1)
      << b.r.err;

  const std::string kept = "61 levels unlocked (up to level 61), 118 stars; level 30 is unreadable and starts "
                           "afresh (progress entry 30 field 2 is not a decimal 32-bit number)";
  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out,
            "now\tUSER_DATA: 71 levels unlocked (up to level 71), " + std::to_string(118 + [&] {
              int stars = 0;
              for (const auto& w : b.reported) stars += w.stars;
              return stars;
            }()) + " stars\n" +
                "1\tUSER_DATA_BACKUP: " + kept + "\n" + "put one back with: tilematch prefs restore N\n");

  // Putting the copy back gives every readable entry of it, as the game reads it.
  const Result back = Restore({"1"});
  EXPECT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(back.out, "restored USER_DATA_BACKUP: " + kept + "; the record it replaced is kept as USER_DATA_BACKUP_2\n");
  const Result get = program::Run(With({"prefs", "get", "USER_DATA"}), scratch);
  // The restore writes the mended text, not the backup as it was stored. That is why the next
  // start finds nothing unreadable to report.
  EXPECT_TRUE(get.out == mended + "\n");
  const Result next = StartGame();
  EXPECT_EQ(next.Lines(won59), 1) << next.err;
  EXPECT_EQ(next.Lines("could not be read"), 0) << next.err;
}

// Waits for a line holding `text` in the running program's log, at most `seconds`.
bool LogShows(const fs::path& errFile, const std::string& text, double seconds) {
  // A steady clock, so a change of the system time cannot shorten or stretch the wait. The program
  // ending early is not noticed: the full time then passes before false is returned.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ReadFile(errFile).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(StoreTroubleTest, PipeAtTheStoresPathHoldsNothingUpAndTheWindowAnswersSigterm) {
  // Opening a pipe for reading blocks until someone opens it for writing, so a program that simply
  // opened this path could hang at the start.
  ASSERT_EQ(mkfifo(Store().c_str(), 0600), 0);
  // In a window (offscreen): it must reach the game scene, then end on SIGTERM as on a close.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const pid_t game = program::Start(With({"--accept-privacy-policy"}), scratch);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  const bool started = LogShows(scratch / "err", "Progress: ", 30);
  // Sent whether or not the line appeared, so the game does not stay behind when the first check
  // fails.
  kill(game, SIGTERM);
  const int code = program::EndsWithin(game, 20);
  const std::string log = ReadFile(scratch / "err");
  EXPECT_TRUE(started) << "the game never reached its scene: " << log;
  EXPECT_EQ(code, 0) << "SIGTERM went unanswered: " << log;
  EXPECT_NE(log.find(Store().string() + " is a pipe, not a store file; moved it to " + Store().string() +
                     ".damaged and started a fresh store"),
            std::string::npos)
      << log;
  // The pipe itself was renamed; nothing was read from it or copied.
  EXPECT_TRUE(fs::is_fifo(data / "prefs.sqlite.damaged"));

  // And the bot plays on the fresh store, every win kept; should the pipe hold it up, it is
  // ended rather than the suite.
  BotRun b;
  // Start and EndsWithin do not collect the output, so it is read from scratch before Judge needs
  // it.
  b.r.code = program::EndsWithin(program::Start(With({"--headless", "--autoplay", "1-3"}), scratch), 60);
  b.r.out = ReadFile(scratch / "out");
  b.r.err = ReadFile(scratch / "err");
  Judge(b);
  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.reported.size(), 3u) << b.r.out;
  EXPECT_EQ(b.found, 3) << b.missing;
  const Result list = Restore();
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("no kept records"), std::string::npos) << "the pipe is not read: " << list.out;
}

// A real disk of 2 MB: a tmpfs mounted for the test, which needs root.
class SmallDiskTest : public StoreTroubleTest {
 protected:
  // The base class must make the data folder before anything can be mounted on it. GTEST_SKIP
  // leaves SetUp and the test body is not run, but TearDown still is, so mounted_ is set last and
  // tells it whether there is a mount to undo.
  void SetUp() override {
    StoreTroubleTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "a real small disk is a tmpfs mounted for the test, which needs root";
    if (mount("tmpfs", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0777") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    mounted_ = true;
  }
  void TearDown() override {
    // Has to come before the temporary folder is removed, since a mount point cannot be deleted.
    // MNT_DETACH works even if a file on the disk is still open.
    if (mounted_) umount2(data.c_str(), MNT_DETACH);
    StoreTroubleTest::TearDown();
  }
  bool mounted_ = false;
};

TEST_F(SmallDiskTest, TheGameNeverFillsASmallDiskWithItsOwnLogAndAFullOneIsSaidSo) {
  WriteStore(Store(), 60);
  // Each win rewrites a record of 999 entries, roughly 6 KB, so 200 wins write more than 1 MB of
  // record text alone. A write-ahead log that kept growing would soon press against the 2 MB.
  const BotRun b = Bot("61-260");
  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.reported.size(), 200u) << b.r.out;
  EXPECT_EQ(b.found, 200) << b.missing;
  EXPECT_EQ(b.r.Lines("Preferences:"), 0) << b.r.err;

  // Something else fills the disk while the game is closed.
  {
    std::ofstream filler(data / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // The flush sends each block to the disk at once, so the loop ends at the first one that does
    // not fit.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  // A win on a full disk cannot be kept; the log says why, and what to do, not something else.
  const BotRun full = Bot("261-261");
  EXPECT_EQ(full.r.code, 0) << full.r.err;
  EXPECT_EQ(full.r.Lines("Progress: 261 levels unlocked (up to level 261)"), 1) << full.r.err;
  EXPECT_EQ(full.r.Lines("failed, the disk is full (database or disk is full); changes are held and written when "
                         "there is room: free some space on the disk holding " + data.string()),
            1)
      << full.r.err;
  EXPECT_EQ(full.r.Lines("could not take the held changes before the game closed (database or disk is full)"), 1)
      << full.r.err;
  // "cannot rollback" is SQLite's complaint when a failed write has already ended the transaction
  // and a second rollback is tried. It would hide the real cause, the full disk.
  for (const char* wrong : {"permission", "chmod", "damaged", "cannot rollback"})
    EXPECT_EQ(full.r.Lines(wrong), 0) << wrong << ": " << full.r.err;

  // Room again: the store is used as before.
  fs::remove(data / "filler");
  // Starts at 261 again because that win was lost on the full disk. Both wins must now be in the
  // store.
  const BotRun again = Bot("261-262");
  EXPECT_EQ(again.r.Lines("Preferences:"), 0) << again.r.err;
  EXPECT_EQ(again.found, 2) << again.missing;
}

TEST_F(SmallDiskTest, ADiskMountedReadOnlyIsSaidSoNotBlamedOnTheFilesModes) {
  WriteStore(Store(), 60);
  // Remounting keeps the files on the tmpfs, so the store has to be written before this. Even root
  // cannot write to a read-only mount, so the file modes cannot be the cause here.
  ASSERT_EQ(mount("tmpfs", data.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=2m,mode=0777"), 0)
      << std::strerror(errno);
  const BotRun b = Bot("61-62");
  EXPECT_EQ(b.r.code, 0) << b.r.err;
  EXPECT_EQ(b.r.Lines(kWon60), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("can be read but not written"), 1) << b.r.err;
  EXPECT_EQ(b.r.Lines("to keep them: the disk holding " + data.string() + " is mounted read-only"), 1) << b.r.err;
  for (const char* wrong : {"chmod", "chown", "damaged", "disk is full"}) EXPECT_EQ(b.r.Lines(wrong), 0) << wrong << ": " << b.r.err;
}

}  // namespace
