// Which links are opened, and how: the argv handed to the launcher, never a shell.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/open_url.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::platform::UrlKind;
using test_support::LogCapture;
using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::TempDir;

// Replaces the launcher behind OpenUrl with a lambda that records each argv and returns
// launcherAnswer, so the tests built on this fixture start no process. The lambda keeps a pointer
// to the fixture, which is why it has to be taken out again before the fixture is destroyed.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::platform::SetUrlLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return launcherAnswer;
    });
  }
  // An empty function removes the recorder. The SpawnDetached test further down relies on this: it
  // calls OpenUrl and expects a program found on PATH to run.
  void TearDown() override { engine::platform::SetUrlLauncher({}); }

  std::vector<std::vector<std::string>> launched;
  // What the recorder tells OpenUrl; false plays a launcher that could not start.
  bool launcherAnswer = true;
  LogCapture log;
};

TEST_F(OpenUrlTest, WebLinksGoToXdgOpenAsOneArgument) {
  // The third link has its scheme and host in mixed case. It must be recognised as a web link and
  // still reach the launcher with its spelling unchanged.
  const std::vector<std::string> urls = {
      "https://example.com/privacy",
      "http://example.com",
      "HTTPS://Example.COM/Game?id=com.example.tilematch&lang=Russian",
      "https://example.com/q?a=$(touch%20x);b=`id`|c&d",  // shell text means nothing here
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Emptied for each link so that the size check below counts the launches of this link alone.
    launched.clear();
    EXPECT_EQ(engine::platform::ClassifyUrl(url), UrlKind::Web);
    EXPECT_TRUE(engine::platform::OpenUrl(url));
    ASSERT_EQ(launched.size(), 1u);
    // Comparing the whole vector proves there are exactly two elements: a link split at "&", ";"
    // or a space, or one with an added option, would not match.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
  }
  EXPECT_TRUE(log.lines.empty());

  launcherAnswer = false;
  EXPECT_FALSE(engine::platform::OpenUrl("https://example.com")) << "a launcher that could not start is reported";
}

TEST(DesktopStoreLinkTest, DetailsGoToTheSoftwareCentreElseTheWebStoreSearchesToTheWebStore) {
  struct Case {
    const char* market;
    const char* withCentre;  ///< nullptr: refused
    const char* withoutCentre;
  };
  // The id is found wherever it stands in the query and the other parameters are dropped:
  // "details?hl=ru&id=com.other_studio.x-1" yields just com.other_studio.x-1. A search takes its
  // text from either id= or q= and goes to the web store in both columns. Its escapes are kept, so
  // "%20" stays "%20".
  const Case cases[] = {
      {"market://details?id=org.tilematch.game", "appstream://org.tilematch.game",
       "https://play.google.com/store/apps/details?id=org.tilematch.game"},
      {"MARKET://Details?id=org.tilematch.garden&referrer=push", "appstream://org.tilematch.garden",
       "https://play.google.com/store/apps/details?id=org.tilematch.garden"},
      {"market://details?hl=ru&id=com.other_studio.x-1", "appstream://com.other_studio.x-1",
       "https://play.google.com/store/apps/details?id=com.other_studio.x-1"},
      {"market://search?id=TilematchStudio", "https://play.google.com/store/search?c=apps&q=TilematchStudio",
       "https://play.google.com/store/search?c=apps&q=TilematchStudio"},
      {"market://search?q=pub:Tilematch%20Studio", "https://play.google.com/store/search?c=apps&q=pub:Tilematch%20Studio",
       "https://play.google.com/store/search?c=apps&q=pub:Tilematch%20Studio"},
      // Nothing to show, or an id that is no application id: nothing is made up.
      {"market://details?id=", nullptr, nullptr},
      {"market://details", nullptr, nullptr},
      {"market://details?idx=org.tilematch.game", nullptr, nullptr},
      {"market://details?id=org.tilematch.game%2F..%2F", nullptr, nullptr},
      {"market://details?id=a/b", nullptr, nullptr},
      {"market://search?id=", nullptr, nullptr},
      {"market://collection/featured", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.market);
    const auto centre = engine::platform::DesktopStoreLink(c.market, true);
    const auto web = engine::platform::DesktopStoreLink(c.market, false);
    // Both sides turn "no link" into the same text, so a refusal can be compared like any other
    // answer and a null pointer is never read as a string.
    EXPECT_EQ(centre.value_or("(refused)"), c.withCentre ? c.withCentre : "(refused)");
    EXPECT_EQ(web.value_or("(refused)"), c.withoutCentre ? c.withoutCentre : "(refused)");
  }
}

TEST_F(OpenUrlTest, StoreLinksOpenWhatTheDesktopHas) {
  bool centre = true;
  std::vector<std::string> asked;
  // The probe reads centre at the time of the call, so changing the variable between two OpenUrl
  // calls changes what the desktop appears to have.
  engine::platform::SetSchemeHandlerProbe([&](std::string_view scheme) {
    asked.emplace_back(scheme);
    return centre;
  });
  EXPECT_TRUE(engine::platform::OpenUrl("market://details?id=org.tilematch.game"));
  centre = false;
  EXPECT_TRUE(engine::platform::OpenUrl("market://details?id=org.tilematch.game"));
  EXPECT_TRUE(engine::platform::OpenUrl("market://search?id=TilematchStudio"));
  ASSERT_EQ(launched.size(), 3u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "appstream://org.tilematch.game"}));
  EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=org.tilematch.game"}));
  EXPECT_EQ(launched[2], (std::vector<std::string>{"xdg-open", "https://play.google.com/store/search?c=apps&q=TilematchStudio"}));
  // Three store links, three questions: the answer is asked for anew each time, and also for the
  // search link, whose target does not depend on it.
  EXPECT_EQ(asked, (std::vector<std::string>(3, "appstream")));
  EXPECT_TRUE(log.lines.empty());

  // A link that names no application opens nothing, and says so.
  EXPECT_FALSE(engine::platform::OpenUrl("market://details?id="));
  // Still the three launches from above: the refusal comes before the launcher is reached.
  EXPECT_EQ(launched.size(), 3u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("names no application"), std::string::npos) << log.lines[0];
  // No browser to start: the caller learns the page was not opened.
  launcherAnswer = false;
  EXPECT_FALSE(engine::platform::OpenUrl("market://details?id=org.tilematch.game"));
  // The probe refers to this test's local variables, so it is removed before they go out of scope.
  engine::platform::SetSchemeHandlerProbe({});
}

// The desktop's own answer: xdg-mime names the program for the scheme, or prints nothing.
TEST(DesktopHandlesSchemeTest, AsksXdgMime) {
  struct Case {
    const char* script;  ///< the stand-in xdg-mime's body; nullptr: no xdg-mime at all
    bool handled;
  };
  // "$*" joins the arguments with single spaces, so the first script prints a program name only
  // when it is asked exactly "query default x-scheme-handler/appstream". With other arguments it
  // prints nothing and the case fails.
  const Case cases[] = {
      {"[ \"$*\" = 'query default x-scheme-handler/appstream' ] && echo software-centre.desktop\n", true},
      {"exit 0\n", false},            // known scheme, no program
      {"echo '  '\n", false},          // blank is no name
      {"echo x.desktop; exit 4\n", false},  // a failing query is no answer
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script ? c.script : "(no xdg-mime)");
    // A fresh folder for each case, so the last one really finds no xdg-mime left over from the
    // case before.
    TempDir bin;
    if (c.script) {
      // The temporary stream closes at the end of this statement. Linux refuses to execute a file
      // that is still open for writing.
      std::ofstream(bin.path() / "xdg-mime") << "#!/bin/sh\n" << c.script;
      fs::permissions(bin.path() / "xdg-mime", fs::perms::owner_all);
    }
    ScopedEnv path("PATH", bin.path().c_str());  // the stand-in alone: sh needs no search path here
    EXPECT_EQ(engine::platform::DesktopHandlesScheme("appstream"), c.handled);
  }
}

TEST_F(OpenUrlTest, OtherSchemesAndMalformedLinksAreRefused) {
  // The link with a NUL is built with an explicit length, 20 + 1 + 18 = 39 characters; without it
  // the string would end at the NUL and be a valid web link.
  const std::vector<std::string> urls = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/file",
      "mailto:someone@example.com",
      "data:text/html,<script>alert(1)</script>",
      "intent://details#Intent;scheme=market;end",
      "xdg-open",
      "--help",
      "-https://example.com",
      "httpx://example.com",
      "http:example.com",
      "https://",
      "https:///etc/passwd",
      "https://?q=1",
      "https://exa mple.com",
      "market://search?id=Example Studio",  // unescaped space
      "market://",
      "https://example.com/\n--some-flag",
      std::string("https://example.com/\0file:///etc/passwd", 39),
      "https://example.com/" + std::string(9000, 'a'),
      "",
  };
  for (const std::string& url : urls) {
    // Keeps the trace readable for the link of more than 9000 characters.
    SCOPED_TRACE(url.substr(0, 60));
    log.lines.clear();
    EXPECT_EQ(engine::platform::ClassifyUrl(url), UrlKind::Refused);
    EXPECT_FALSE(engine::platform::OpenUrl(url));
    // One line for both calls together, so a link that is classified and then opened is not
    // reported twice.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos);
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << "the log line stays one line";
  }
  EXPECT_TRUE(launched.empty());
}

// Children of this process, with their state letter from /proc.
std::vector<char> ChildStates() {
  std::vector<char> states;
  const std::string me = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Processes are the entries whose names are all digits; the rest of /proc is skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a ")", so the fields
    // are counted from the last one. "812 (xdg-open) Z 800" leaves "Z 800": state Z, parent 800. A
    // process that ended since the listing gives no text and is skipped.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    std::string ppid;
    rest >> state >> ppid;
    if (ppid == me) states.push_back(state);
  }
  return states;
}

// Polls every 10 ms, 1000 times, so it gives up after about ten seconds. The last call catches a
// condition that came true during the final sleep.
template <typename Pred>
bool WaitFor(Pred done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(SpawnDetachedTest, RealLauncherPassesTheLinkVerbatimAndLeavesNoZombie) {
  TempDir bin;
  const fs::path out = bin.path() / "argv.txt";
  {
    std::ofstream script(bin.path() / "xdg-open");
    // Writes the argument count and the first argument to a temporary name and then renames it, so
    // the waiting test cannot see the output file half written.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$TM_FAKE_OUT.tmp\"\nmv \"$TM_FAKE_OUT.tmp\" \"$TM_FAKE_OUT\"\n";
  }
  fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  // The fake opener's folder comes first so that it is found before a real xdg-open; the system
  // folders are there for the script's mv.
  ScopedEnv path("PATH", (bin.path().string() + ":/usr/bin:/bin").c_str());
  ScopedEnv target("TM_FAKE_OUT", out.c_str());
  // With no children at the start, a child seen at the end can only come from this launch.
  ASSERT_TRUE(ChildStates().empty());

  // Were this read by a shell, it would leave files named pwned and pwned2 behind.
  const std::string url = "https://example.com/q?a=$(id>pwned);b=`id>pwned2`&c=\"'|id>pwned";
  ASSERT_TRUE(engine::platform::OpenUrl(url));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(out); })) << "the fake opener never ran";
  // "1|" shows that the link arrived as a single argument, quotes and spaces of shell syntax
  // included.
  EXPECT_EQ(ReadFile(out), "1|" + url);
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned2"));
  // A child that has exited but was not waited for stays in /proc under its parent, so an empty
  // list means it was collected.
  EXPECT_TRUE(WaitFor([] { return ChildStates().empty(); })) << "the finished opener was not reaped";
}

TEST(SpawnDetachedTest, MissingProgramIsReportedNotThrown) {
  LogCapture log;
  EXPECT_FALSE(engine::platform::SpawnDetached({"tm-no-such-program-for-this-test"}));
  EXPECT_FALSE(engine::platform::SpawnDetached({}));
  // One line for two failures: the missing program is named in the log, while an empty argv
  // returns false without a line.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("tm-no-such-program-for-this-test"), std::string::npos);
}

}  // namespace
