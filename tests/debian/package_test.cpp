// The debian/ folder is complete: a clean copy of the tree builds a package that lintian accepts,
// with the program in /usr/games, stripped, and the fonts taken from the font packages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using test_support::RunShell;

// Copies the source tree into a temporary folder, builds the Debian package there, and checks the
// result with lintian, dpkg-deb and readelf before running the unpacked program. It is one long
// test because each stage needs what an earlier one left in that folder: the copy, then the
// package beside it, then its unpacked root. Missing tools or build dependencies skip the test
// instead of failing it. Paths reach the shell in single quotes, so spaces survive, but a path
// must not itself hold a single quote.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A newline at the end adds no empty last line, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(DebianPackage, BuildsFromACleanCopyAndLintianAcceptsIt) {
  for (const char* tool : {"dpkg-buildpackage", "dh", "lintian", "dpkg-deb", "readelf"})
    if (RunShell(std::string("command -v ") + tool + " >/dev/null").code != 0)
      GTEST_SKIP() << "no " << tool << " here (debhelper, lintian): the package is not built";
  const fs::path src = TM_SOURCE_DIR;
  if (RunShell("cd " + Quote(src) + " && dpkg-checkbuilddeps 2>&1").code != 0)
    GTEST_SKIP() << "the package's build dependencies are not all installed";

  test_support::TempDir t;
  const fs::path copy = t.path() / "tilematch";
  fs::create_directories(copy);
  // The tree as a checkout has it: the files git knows (and new ones not ignored; deleted ones are
  // gone), no build output.
  const bool git = RunShell("git -C " + Quote(src) + " rev-parse --is-inside-work-tree >/dev/null 2>&1").code == 0;
  const std::string files = git ? "git -C " + Quote(src) + " ls-files -z -co --exclude-standard"
                                : "cd " + Quote(src) + " && find . -path ./build -prune -o -path ./.git -prune -o \\( -type f -o -type l \\) -print0";
  const auto copied = RunShell("cd " + Quote(src) + " && " + files + " | tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C " + Quote(copy) + " 2>&1");
  ASSERT_EQ(copied.code, 0) << copied.out;
  ASSERT_FALSE(fs::exists(copy / "build"));

  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  const auto build = RunShell("cd " + Quote(copy) + " && DEB_BUILD_OPTIONS=parallel=" + std::to_string(cores) +
                              " dpkg-buildpackage -b -us -uc 2>&1");
  ASSERT_EQ(build.code, 0) << build.out.substr(build.out.size() > 6000 ? build.out.size() - 6000 : 0);
  const fs::path deb = t.path() / ("tilematch_" TM_VERSION "_" + RunShell("dpkg --print-architecture").out);
  const fs::path debFile = deb.string().substr(0, deb.string().size() - 1) + ".deb";
  ASSERT_TRUE(fs::is_regular_file(debFile)) << debFile;

  // Errors fail the test; warnings are printed to be noted.
  const auto lint = RunShell("cd " + Quote(t.path()) + " && lintian --tag-display-limit 0 *.changes 2>&1");
  for (const std::string& line : Lines(lint.out)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    if (line.rfind("W: ", 0) == 0) std::cout << "lintian: " << line << "\n";
  }

  // The faces every text needs are required; those of other scripts (most of the size) are
  // recommended, and the game says what it cannot draw without them.
  const auto depends = RunShell("dpkg-deb -f " + Quote(debFile) + " Depends");
  const auto recommends = RunShell("dpkg-deb -f " + Quote(debFile) + " Recommends");
  for (const char* font : {"fonts-noto-color-emoji", "fonts-dejavu-core"})
    EXPECT_NE(depends.out.find(font), std::string::npos) << depends.out;
  for (const char* font : {"fonts-noto-core", "fonts-noto-cjk"}) {
    EXPECT_EQ(depends.out.find(font), std::string::npos) << depends.out;
    EXPECT_NE(recommends.out.find(font), std::string::npos) << recommends.out;
  }
  std::cout << "Installed-Size: " << RunShell("dpkg-deb -f " + Quote(debFile) + " Installed-Size").out
            << "Depends: " << depends.out << "Recommends: " << recommends.out;
  const auto listing = RunShell("dpkg-deb -c " + Quote(debFile));
  for (const std::string& line : Lines(listing.out)) {
    EXPECT_NE(line[0], 'l') << "the package ships a link: " << line;
    EXPECT_EQ(line.find("/fonts/"), std::string::npos) << line;
    EXPECT_EQ(line.find("crosspromo/server"), std::string::npos) << "the sample server's files: " << line;
  }
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"})
    EXPECT_NE(listing.out.find("./usr/share/icons/hicolor/" + std::string(size) + "/apps/org.tilematch.TileMatch.png"),
              std::string::npos)
        << size;

  const fs::path root = t.path() / "root";
  ASSERT_EQ(RunShell("dpkg-deb -x " + Quote(debFile) + " " + Quote(root)).code, 0);
  const fs::path program = root / "usr/games/tilematch";
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_FALSE(fs::exists(root / "usr/bin"));
  const auto libs = RunShell("find " + Quote(root / "usr/lib") + " -name '*.so'");
  for (const fs::path& binary : {program, root / "usr/libexec/tilematch/tilematch-fetch", fs::path(Lines(libs.out).at(0))}) {
    SCOPED_TRACE(binary.string());
    const auto sections = RunShell("readelf -S -W " + Quote(binary));
    ASSERT_EQ(sections.code, 0);
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << "not stripped";
  }
  // The unpacked program finds its library and assets from its own place, as the installed one does.
  EXPECT_EQ(RunShell(Quote(program) + " --version").out, "tilematch " TM_VERSION "\n");
  const auto run = RunShell(Quote(program) + " --verbose --headless --offline --run-seconds 2 --data-dir " + Quote(t.path() / "data") + " 2>&1");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("assets from " + (root / "usr/share/tilematch/assets").string()), std::string::npos) << run.out;
}

}  // namespace
