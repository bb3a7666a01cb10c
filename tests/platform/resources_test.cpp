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

// Each test gets its own temporary folder with a small assets tree inside it, and a log capture,
// since silence or a logged line is part of the expected result.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(root() / "Localisation" / "English.xml", "<strings>\n  <s name=\"a\">A</s>\n</strings>\n");
    // The length is given because the data starts with a NUL; built from a plain C string it would
    // be empty.
    WriteFile(root() / "adMobSerializedData", std::string("\x00\x01\xff\x7f\x00", 5));
    // A secret beside the assets folder, which a path escaping the folder would reach.
    WriteFile(dir.path() / "secret.txt", "player's private file");
  }
  fs::path root() const { return dir.path() / "assets"; }

  TempDir dir;
  LogCapture log;
};

TEST_F(ResourcesTest, ReadsTextAndBytesWhole) {
  engine::Resources res(root());
  EXPECT_EQ(res.ReadText("Localisation/English.xml"),
            "<strings>\n  <s name=\"a\">A</s>\n</strings>\n");
  const std::vector<std::uint8_t> expected = {0x00, 0x01, 0xff, 0x7f, 0x00};
  EXPECT_EQ(res.ReadBytes("adMobSerializedData"), expected);
  EXPECT_EQ(res.Resolve("Localisation/English.xml"), root() / "Localisation" / "English.xml");
  EXPECT_TRUE(log.lines.empty());
}

// A missing file gives no value just as a refused path does; the difference is that nothing is
// logged.
TEST_F(ResourcesTest, MissingFileIsNoValueAndNoNoise) {
  engine::Resources res(root());
  EXPECT_EQ(res.ReadText("Localisation/Danish.xml"), std::nullopt);
  EXPECT_EQ(res.ReadBytes("nothing.bin"), std::nullopt);
  EXPECT_TRUE(log.lines.empty()) << "probing for an optional file is normal";
  EXPECT_EQ(res.ReadText("Localisation"), std::nullopt) << "a folder is not a resource";
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
  using namespace std::string_literals;
  engine::Resources res(root());
  // The secret really exists, so a path that got through would return its text and not pass as
  // merely missing.
  const std::string secret = (dir.path() / "secret.txt").string();
  // In the last entry the s suffix keeps the NUL and what follows it. As a plain literal the
  // string would end at the NUL and name a file that can be read.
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
    // Cleared for each path, so the three lines expected below are one each from Resolve, ReadText
    // and ReadBytes.
    log.lines.clear();
    EXPECT_EQ(res.Resolve(path), std::nullopt);
    EXPECT_EQ(res.ReadText(path), std::nullopt);
    EXPECT_EQ(res.ReadBytes(path), std::nullopt);
    ASSERT_EQ(log.lines.size(), 3u) << "one line per refused request";
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
  }
}

TEST_F(ResourcesTest, LocateTakesTheOptionThenTheEnvironment) {
  TempDir other;
  {
    // With an option given the environment is ignored; without one the variable decides.
    ScopedEnv env("TILEMATCH_ASSETS", other.path().c_str());
    EXPECT_EQ(engine::Resources::Locate(root()).Root(), root());
    EXPECT_EQ(engine::Resources::Locate().Root(), other.path());
  }
  EXPECT_TRUE(log.lines.empty()) << "both folders exist";

  // A folder that does not exist is still used as named, with one warning, and no other place is
  // tried in its stead.
  ScopedEnv env("TILEMATCH_ASSETS", (dir.path() / "typo").c_str());
  EXPECT_EQ(engine::Resources::Locate().Root(), dir.path() / "typo") << "an explicit choice is kept";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("does not exist"), std::string::npos);
}

TEST(ResourcesLocateTest, FallsBackToTheSourceTree) {
  ScopedEnv env("TILEMATCH_ASSETS", nullptr);
  // An assets folder beside the executable would be found before the source tree, so the fallback
  // can be tested only where there is none.
  const fs::path exeAssets = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
  if (fs::is_directory(exeAssets)) GTEST_SKIP() << "assets were copied next to this test";
  EXPECT_EQ(engine::Resources::Locate().Root(), fs::path(TM_SOURCE_DIR) / "assets");
}

}  // namespace
