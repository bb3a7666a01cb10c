// Packaged data by path below the assets folder, and nothing outside it.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/platform/resources.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::WriteFile;

// Each test gets its own temporary folder holding two things: the assets folder with a text file
// and a binary file, and a secret file just outside it. Because the secret really exists, a path
// that climbs out would find something to read, so a missing value there means a refusal and not a
// missing file. The log member collects what the code under test writes, which the tests count
// line by line.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(root() / "Localisation" / "English.xml", "<strings>\n  <s name=\"a\">A</s>\n</strings>\n");
    // The length is given because the data begins with a NUL: built from the pointer alone, the
    // string would be empty.
    WriteFile(root() / "adMobSerializedData", std::string("\x00\x01\xff\x7f\x00", 5));
    // A secret beside the assets folder, which a path escaping the folder would reach.
    WriteFile(dir.path() / "secret.txt", "player's private file");
  }
  fs::path root() const { return dir.path() / "assets"; }

  TempDir dir;
  LogCapture log;
};

TEST_F(ResourcesTest, ReadsTextAndBytesWhole) {
  engine::platform::Resources res(root());
  EXPECT_EQ(res.ReadText("Localisation/English.xml"),
            "<strings>\n  <s name=\"a\">A</s>\n</strings>\n");
  // A NUL at both ends and a byte that is not UTF-8 show that the read neither stops at a
  // terminator nor treats the data as text.
  const std::vector<std::uint8_t> expected = {0x00, 0x01, 0xff, 0x7f, 0x00};
  EXPECT_EQ(res.ReadBytes("adMobSerializedData"), expected);
  EXPECT_EQ(res.Resolve("Localisation/English.xml"), root() / "Localisation" / "English.xml");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ResourcesTest, MissingFileIsNoValueAndNoNoise) {
  engine::platform::Resources res(root());
  EXPECT_EQ(res.ReadText("Localisation/Danish.xml"), std::nullopt);
  EXPECT_EQ(res.ReadBytes("nothing.bin"), std::nullopt);
  EXPECT_TRUE(log.lines.empty()) << "probing for an optional file is normal";
  // This comes after the log check, so a folder must give no value, but whether it logs a line is
  // left open.
  EXPECT_EQ(res.ReadText("Localisation"), std::nullopt) << "a folder is not a resource";
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
  using namespace std::string_literals;
  engine::platform::Resources res(root());
  const std::string secret = (dir.path() / "secret.txt").string();
  // The second entry goes down one folder and up two, from assets/Localisation to assets to the
  // temporary folder, and so names the real secret. The last needs the s suffix: without it the
  // string would end at the NUL and become the valid path of English.xml.
  const std::vector<std::string> cases = {
      "../secret.txt",
      "Localisation/../../secret.txt",
      "./../secret.txt",
      "..",
      secret,                        // absolute
      "//" + secret,                 // absolute, doubled root
      "Localisation/../English.xml", // would stay inside, but ".." is never followed
      "",
      "Localisation/English.xml\0../../secret.txt"s,  // a NUL would cut the path short
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // Emptied for each path, so the count below covers this path's three requests and no earlier
    // ones.
    log.lines.clear();
    EXPECT_EQ(res.Resolve(path), std::nullopt);
    EXPECT_EQ(res.ReadText(path), std::nullopt);
    EXPECT_EQ(res.ReadBytes(path), std::nullopt);
    // Resolve, ReadText and ReadBytes each log their own refusal. The assertion also keeps
    // lines[0] from being read when nothing was logged.
    ASSERT_EQ(log.lines.size(), 3u) << "one line per refused request";
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
  }
}

// A text too large to read whole (a language file grown past any real one) is refused before a
// byte is read, with one line a run however often the game asks for it; the bytes stay readable.
TEST_F(ResourcesTest, ATextTooLargeIsRefusedWithOneLineARun) {
  using engine::platform::Resources;
  const fs::path big = root() / "Localisation" / "Huge.xml";
  // The file must exist before resize_file can change its size.
  WriteFile(big, "");
  fs::resize_file(big, Resources::kMaxTextResourceBytes + 1);  // sparse: nothing is written
  Resources first(root());
  const Resources copy = first;  // the same run's resources, as its services hold them
  Resources second(root());     // another run's
  // The first three reads share one report, since a copy belongs to the same run as its source,
  // and the last two share another. Five refusals therefore leave two lines.
  const Resources* const asked[] = {&first, &copy, &first, &second, &second};
  for (const Resources* res : asked) {
    EXPECT_EQ(res->ReadText("Localisation/Huge.xml"), std::nullopt);
    // Read on every turn: one refused file must not block others, and a good read must add nothing
    // to the two lines counted below.
    EXPECT_TRUE(res->ReadText("Localisation/English.xml").has_value()) << "a file within the cap is read";
  }
  ASSERT_EQ(log.lines.size(), 2u) << "one line for each of the two runs";
  for (const std::string& line : log.lines)
    EXPECT_NE(line.find("\"Localisation/Huge.xml\" is 4194305 bytes, more than the 4194304"), std::string::npos) << line;
  // The cap applies to ReadText alone, so ReadBytes returns all 4194305 bytes.
  const auto bytes = second.ReadBytes("Localisation/Huge.xml");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), Resources::kMaxTextResourceBytes + 1);
}

TEST_F(ResourcesTest, LocateTakesTheOptionThenTheEnvironment) {
  TempDir other;
  {
    // Set for both calls, so the first shows that the option wins over the variable and the second
    // that the variable is used without an option.
    ScopedEnv env("TILEMATCH_ASSETS", other.path().c_str());
    EXPECT_EQ(engine::platform::Resources::Locate(root()).Root(), root());
    EXPECT_EQ(engine::platform::Resources::Locate().Root(), other.path());
  }
  ASSERT_EQ(log.lines.size(), 2u) << "one line per choice";
  EXPECT_NE(log.lines[0].find("assets from " + root().string() + " (from the command line)"), std::string::npos) << log.lines[0];

  log.lines.clear();
  // This folder is never created. Locate must still return it and say so in the log, instead of
  // moving on to another folder.
  ScopedEnv env("TILEMATCH_ASSETS", (dir.path() / "typo").c_str());
  EXPECT_EQ(engine::platform::Resources::Locate().Root(), dir.path() / "typo") << "an explicit choice is kept";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("does not exist"), std::string::npos);
}

TEST(ResourcesLocateTest, ThisBuildsProgramsFallBackToTheSourceTree) {
  ScopedEnv env("TILEMATCH_ASSETS", nullptr);
  const fs::path exeAssets = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
  // A folder beside the program is searched before the source tree, so if one exists the fallback
  // cannot be seen.
  if (fs::is_directory(exeAssets)) GTEST_SKIP() << "assets were copied next to this test";
  EXPECT_EQ(engine::platform::Resources::Locate().Root(), fs::path(TM_SOURCE_DIR) / "assets");
}

TEST(ResourcesLocateTest, SearchPathFollowsTheProgramThenTheXdgDataFolders) {
  struct Case {
    const char* what;
    std::string exe;
    const char* dataHome;  // nullptr: unset
    const char* dataDirs;
    std::vector<std::string> want;
  };
  const std::string build = TM_BINARY_DIR;
  const std::string source = std::string(TM_SOURCE_DIR) + "/assets";
  // For /opt/tm/bin/tilematch the search tries assets beside the program, then
  // share/tilematch/assets one level above its folder, then the XDG folders. The list "rel:/c::"
  // leaves only /c, as relative and empty entries drop out. In the defaults case /usr/share
  // appears twice, once from the prefix and once from the system list. The last case guards
  // against comparing plain text prefixes: the build folder's name also begins "-other"'s path,
  // yet the source tree must not be offered.
  const std::vector<Case> cases = {
      {"installed under a prefix", "/opt/tm/bin/tilematch", "/x/data", "/a:/b/",
       {"/opt/tm/bin/assets", "/opt/tm/share/tilematch/assets", "/x/data/tilematch/assets", "/a/tilematch/assets",
        "/b/tilematch/assets"}},
      {"XDG defaults", "/usr/games/tilematch", nullptr, nullptr,
       {"/usr/games/assets", "/usr/share/tilematch/assets", "/h/.local/share/tilematch/assets",
        "/usr/local/share/tilematch/assets", "/usr/share/tilematch/assets"}},
      {"relative XDG entries are ignored", "/opt/tm/bin/tilematch", "rel/data", "rel:/c::",
       {"/opt/tm/bin/assets", "/opt/tm/share/tilematch/assets", "/h/.local/share/tilematch/assets",
        "/c/tilematch/assets"}},
      {"a program of this build", build + "/app/tilematch", "/x/data", "/a",
       {build + "/app/assets", build + "/share/tilematch/assets", source, "/x/data/tilematch/assets",
        "/a/tilematch/assets"}},
      {"a build tree's sibling is not the build tree", build + "-other/app/tilematch", "/x/data", "/a",
       {build + "-other/app/assets", build + "-other/share/tilematch/assets", "/x/data/tilematch/assets",
        "/a/tilematch/assets"}},
  };
  // Fixes the home folder, so the fallback is /h/.local/share whoever runs the test.
  ScopedEnv home("HOME", "/h");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
    std::vector<std::string> got;
    // Compared as strings because path equality ignores doubled slashes, which would hide a badly
    // joined "/b/".
    for (const fs::path& p : engine::platform::Resources::SearchPath(c.exe)) got.push_back(p.string());
    EXPECT_EQ(got, c.want);
  }
}

TEST(ResourcesLocateTest, TheFirstFolderThatExistsIsTaken) {
  TempDir t;
  LogCapture log;
  ScopedEnv noEnv("TILEMATCH_ASSETS", nullptr);
  ScopedEnv dataHome("XDG_DATA_HOME", (t.path() / "home").c_str());
  ScopedEnv dataDirs("XDG_DATA_DIRS", ((t.path() / "sys1").string() + ":" + (t.path() / "sys2").string()).c_str());
  const fs::path exe = t.path() / "prefix" / "bin" / "tilematch";
  // Folders are added from the lowest rank to the highest, so each new one must win over those
  // already there. The first sits in sys2, which shows that the missing sys1 is passed over.
  WriteFile(t.path() / "sys2" / "tilematch" / "assets" / "x.txt", "system");
  EXPECT_EQ(engine::platform::Resources::Locate(std::nullopt, exe).Root(), t.path() / "sys2" / "tilematch" / "assets");
  WriteFile(t.path() / "home" / "tilematch" / "assets" / "x.txt", "user");
  EXPECT_EQ(engine::platform::Resources::Locate(std::nullopt, exe).Root(), t.path() / "home" / "tilematch" / "assets");
  WriteFile(t.path() / "prefix" / "share" / "tilematch" / "assets" / "x.txt", "installed");
  EXPECT_EQ(engine::platform::Resources::Locate(std::nullopt, exe).Root(), t.path() / "prefix" / "share" / "tilematch" / "assets");
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[2].find("assets from " + (t.path() / "prefix" / "share" / "tilematch" / "assets").string()),
            std::string::npos) << log.lines[2];

  log.lines.clear();
  fs::remove_all(t.path() / "prefix");
  fs::remove_all(t.path() / "home");
  fs::remove_all(t.path() / "sys2");
  // The result is dropped: with every candidate removed, what counts is the single line naming the
  // places tried, starting beside the program.
  engine::platform::Resources::Locate(std::nullopt, exe);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no assets folder found; looked in " + (t.path() / "prefix" / "bin" / "assets").string()),
            std::string::npos) << log.lines[0];
}

}  // namespace
