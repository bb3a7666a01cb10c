// The game as a player gets it: installed into a prefix, started from elsewhere with the source
// tree out of reach, and its desktop entry and metainfo accepted by the desktop's own checkers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/app_identity.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellResult;

Result Shell(const std::string& cmd) {
  return test_support::RunShell(cmd + " 2>&1");
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

constexpr const char* kAppId = engine::platform::kDesktopAppId;

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("tilematch-install-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "elsewhere");
    fs::create_directories(root_ / "empty");
    install_ = Shell(std::string(TM_CMAKE) + " --install " + Quote(TM_BINARY_DIR) + " --prefix " + Quote(prefix()));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void SetUp() override { ASSERT_EQ(install_.code, 0) << install_.out; }

  static fs::path prefix() { return root_ / "prefix"; }
  static fs::path share() { return prefix() / "share"; }

  // The installed program, started in another folder. Where the system lets us, the source
  // tree (and the build tree in it) is covered by an empty folder for the run, so that any
  // reading of it fails.
  static Result Game(const std::string& args) {
    const std::string game = "cd " + Quote(root_ / "elsewhere") + " && " + Quote(prefix() / "bin" / "tilematch") + " " + args;
    static const bool canHide = Shell("unshare --user --map-root-user --mount true").code == 0;
    if (!canHide) {
      std::cout << "note: unshare refused; the source tree stays in place for this run\n";
      return Shell("sh -c " + Quote(game));
    }
    const std::string hidden = "mount --bind " + Quote(root_ / "empty") + " " + Quote(TM_SOURCE_DIR) + " && " +
                               "test ! -e " + Quote(fs::path(TM_SOURCE_DIR) / "assets") + " && " + game;
    return Shell("unshare --user --map-root-user --mount sh -c \"" + hidden + "\"");
  }

  static inline fs::path root_;
  static inline Result install_;
};

TEST_F(Installed, FilesGoToTheStandardPlaces) {
  for (const fs::path& f : {prefix() / "bin" / "tilematch", prefix() / TM_LIBDIR / "tilematch" / "libtilematch-game.so", prefix() / "libexec/tilematch/tilematch-fetch", share() / "applications" / (std::string(kAppId) + ".desktop"),
                            share() / "icons/hicolor/scalable/apps" / (std::string(kAppId) + ".svg"),
                            share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml"),
                            share() / "man/man6/tilematch.6",
                            share() / "tilematch/assets/AdMobWrapper/Resources/adMobSerializedData.bytes",
                            share() / "tilematch/assets/art/card_face.svg", share() / "tilematch/assets/sounds/click.wav"})
    EXPECT_TRUE(fs::is_regular_file(f)) << f;
  // Notes for developers and the desktop files' sources are not game data.
  EXPECT_FALSE(fs::exists(share() / "tilematch/assets/README.md"));
  // Of the desktop files the game keeps only the icon, for its window.
  EXPECT_EQ(test_support::RunShell("ls " + Quote(share() / "tilematch/assets/desktop")).out, std::string(kAppId) + ".svg\n");
  EXPECT_FALSE(fs::exists(share() / "tilematch/assets/AdMobWrapper/Resources/adMobSerializedData.json"));
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators) {
  ASSERT_EQ(Shell("command -v desktop-file-validate && command -v appstreamcli").code, 0)
      << "the set-up installs desktop-file-utils and appstream";
  Result desktop = Shell("desktop-file-validate " + Quote(share() / "applications" / (std::string(kAppId) + ".desktop")));
  EXPECT_EQ(desktop.code, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "") << "warnings count as faults here";
  // The entry names the icon it installs and the window class the game's window carries.
  const std::string entry = Slurp(share() / "applications" / (std::string(kAppId) + ".desktop"));
  EXPECT_NE(entry.find("\nIcon=" + std::string(kAppId) + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nStartupWMClass=" + std::string(kAppId) + "\n"), std::string::npos) << entry;
  Result meta = Shell("appstreamcli validate --pedantic --no-net " + Quote(share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml")));
  EXPECT_EQ(meta.code, 0) << meta.out;
  // The release the metainfo announces is the program's own version.
  const std::string xml = Slurp(share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml"));
  EXPECT_NE(xml.find("<release version=\"" TM_VERSION "\""), std::string::npos) << xml;
}

TEST_F(Installed, TheManualPageRendersWithoutAWarning) {
  const fs::path page = prefix() / "share/man/man6/tilematch.6";
  ASSERT_TRUE(fs::is_regular_file(page)) << page;
  if (Shell("command -v man").code != 0) GTEST_SKIP() << "no man on this machine (man-db)";
  const Result warnings = test_support::RunShell("MANWIDTH=80 man --warnings -l " + Quote(page) + " 2>&1 >/dev/null");
  EXPECT_EQ(warnings.code, 0);
  EXPECT_EQ(warnings.out, "") << "groff's warnings";
  const Result text = test_support::RunShell("MANWIDTH=80 man -l " + Quote(page) + " 2>/dev/null");
  for (const char* part : {"TILEMATCH(6)", "--offline", "org.tilematch.TileMatch", "tilematch " TM_VERSION})
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
}

// The metainfo's screenshots are the pictures in doc/screenshots, at the sizes it gives.
TEST_F(Installed, TheMetainfoScreenshotsAreInTheTree) {
  const std::string xml = Slurp(share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml"));
  std::size_t at = 0, count = 0;
  while ((at = xml.find("<image type=\"source\" width=\"", at)) != std::string::npos) {
    const std::size_t end = xml.find("</image>", at);
    const std::string image = xml.substr(at, end - at);
    at = end;
    ++count;
    const std::string name = image.substr(image.rfind('/') + 1);
    SCOPED_TRACE(name);
    const fs::path png = fs::path(TM_SOURCE_DIR) / "doc/screenshots" / name;
    ASSERT_TRUE(fs::is_regular_file(png));
    // The size from the PNG's header: width and height, big-endian, at bytes 16 and 20.
    const std::string head = Slurp(png).substr(0, 24);
    ASSERT_EQ(head.substr(1, 3), "PNG");
    auto word = [&](std::size_t i) {
      return (static_cast<unsigned char>(head[i]) << 24) | (static_cast<unsigned char>(head[i + 1]) << 16) |
             (static_cast<unsigned char>(head[i + 2]) << 8) | static_cast<unsigned char>(head[i + 3]);
    };
    EXPECT_NE(image.find("width=\"" + std::to_string(word(16)) + "\" height=\"" + std::to_string(word(20)) + "\""),
              std::string::npos)
        << image;
  }
  EXPECT_GE(count, 2u) << xml;
}

TEST_F(Installed, RunsHeadlessOnItsInstalledAssetsFromAnotherFolder) {
  Result version = Game("--version");
  EXPECT_EQ(version.code, 0) << version.out;
  EXPECT_EQ(version.out, "tilematch " TM_VERSION "\n");

  Result run = Game("--verbose --headless --run-seconds 6 --seed 3 --data-dir " + Quote(root_ / "data"));
  ASSERT_EQ(run.code, 0) << run.out;
  const std::string assets = (share() / "tilematch" / "assets").string();
  EXPECT_NE(run.out.find("Resources: assets from " + assets), std::string::npos) << run.out;
  // What the game reads at start-up (tile sets, ads settings) came from there.
  for (const char* fault : {"could not be read", "not found", "does not exist", "not loaded"})
    EXPECT_EQ(run.out.find(fault), std::string::npos) << fault << "\n" << run.out;
  EXPECT_TRUE(fs::exists(root_ / "data")) << "the preference store was written";
}

TEST_F(Installed, WithoutItsAssetsItSaysWhereItLookedAndFallsBackNowhereElse) {
  const fs::path assets = share() / "tilematch" / "assets";
  const fs::path aside = root_ / "assets-aside";
  fs::rename(assets, aside);
  Result run = Game("--headless --run-seconds 1 --data-dir " + Quote(root_ / "data2"));
  fs::rename(aside, assets);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("Resources: no assets folder found; looked in " + (prefix() / "bin" / "assets").string() + ", " +
                         assets.string()),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find(TM_SOURCE_DIR), std::string::npos) << "the source tree is never a candidate\n" << run.out;
}

}  // namespace
