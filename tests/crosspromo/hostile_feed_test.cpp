// Feeds a hostile or broken server sends: what reaches the log, what reaches the store, and
// what a failed download says.
#include <gtest/gtest.h>

#include <iostream>
#include <numeric>

#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

// The id is pasted in unescaped, so a character reference such as &#10; becomes a real line feed
// only when the XML is parsed.
std::string Campaign(const std::string& id, int count = 1) {
  return "<c><Id>" + id + "</Id><AppName>App</AppName><PromoText>p</PromoText><ButtonText>Go</ButtonText>"
         "<ButtonURL>https://x.example/</ButtonURL><ImageURL>{base}icons/garden.png</ImageURL><ShowCount>" +
         std::to_string(count) + "</ShowCount></c>";
}

// Members are destroyed in reverse order: the store closes its database before the temporary
// folder that holds it goes, and the server goes before the sample folder.
struct HostileFeedTest : ::testing::Test {
  promo_test::SampleFolder folder;
  std::unique_ptr<http_test::ServerFixture> server;
  test_support::TempDir data;
  std::unique_ptr<engine::sqlite::SqlitePreferenceStore> store =
      engine::sqlite::SqlitePreferenceStore::OpenInFolder(data.path());
  test_support::LogCapture log;

  void Write(const std::string& feed, const std::string& text) {
    test_support::WriteFile(folder.dir.path() / (feed + ".xml"), text);
  }
  void PushFeed(const std::string& campaigns) {
    Write("PushCampaignXMLOut", "<?xml version=\"1.0\" encoding=\"utf-8\"?><PushCampaigns>" + campaigns + "</PushCampaigns>");
  }
  // Replaces the server of an earlier case. The address is returned as a copy, so a caller can
  // keep it across the next Start.
  std::string Start(promo_server::Faults f = {}) {
    server = promo_test::Serve(folder, std::move(f));
    return server->base;
  }
  // One whole start of the game: the GameRun ends with this call, so only the store and the
  // captured log carry over to the next one.
  void Run(std::string base, RunOptions o = {}) {
    GameRun run(base, *store, o);
    EXPECT_TRUE(run.Settle());
  }
  // Adds one byte per line for its line break.
  std::size_t LogBytes() const {
    return std::accumulate(log.lines.begin(), log.lines.end(), std::size_t{0},
                           [](std::size_t n, const std::string& l) { return n + l.size() + 1; });
  }
  // rfind with position 0 can match only at the start of the key, so a prefix further inside does
  // not count.
  std::vector<std::string> KeysStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : store->List())
      if (e.key.rfind(prefix, 0) == 0) out.push_back(e.key);
    return out;
  }
};

TEST_F(HostileFeedTest, AFloodOfTextThatIsNoXmlIsLoggedCutWithItsLength) {
  const struct {
    const char* name;
    // A std::string with its own length: as a C string the body of NUL bytes would be empty.
    std::string body;
    const char* length;
  } cases[] = {
      {"1.8 MB of text", std::string(1'843'200, 'w'), "(1,843,200 bytes)"},
      {"2 MB of NUL bytes", std::string(2'000'000, '\0'), "(2,000,000 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* feed : {"BannerXMLOut", "CrossPromotionXMLOut", "PushCampaignXMLOut"}) Write(feed, c.body);
    // The capture belongs to the fixture, so without this the second case would also be charged
    // for the first one's lines.
    log.lines.clear();
    RunOptions o;
    o.settings.debugOn = false;
    Run(Start(), o);
    // 16u << 10 is 16,384 bytes, under one percent of either body.
    EXPECT_LT(LogBytes(), 16u << 10) << "a run's whole log";
    EXPECT_GE(promo_test::CountContaining(log.lines, c.length), 1u) << "the body is quoted, with its length";
  }
}

TEST_F(HostileFeedTest, AFailedDownloadSaysWhereAndWhyOnOneLine) {
  promo_server::Faults hang, error500;
  hang.hang = true;
  error500.error500 = true;
  const struct {
    const char* name;
    promo_server::Faults faults;
    bool serverDown;
    const char* reason;
  } cases[] = {
      {"nobody listening", {}, true, "connection refused"},
      {"no answer in time", hang, false, "timed out"},
      {"an error page", error500, false, "HTTP status 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Start(c.faults);
    // Stopped only after its address is taken: the port was real, and now nobody listens on it.
    if (c.serverDown) server->server->Stop();
    log.lines.clear();
    RunOptions o;
    o.settings.debugOn = false;
    o.totalTimeoutMs = 1500;
    Run(base, o);
    // Ends at "platform=" so that the test does not depend on the platform's value.
    const std::string url = base + "PushCampaignXMLOut.php?language=English&platform=";
    std::size_t named = 0;
    for (const std::string& line : log.lines) {
      EXPECT_FALSE(line.empty()) << "no empty line";
      EXPECT_EQ(line.find("No document element"), std::string::npos) << line;
      // The two checks above hold for every line of the log; the reason is required only on lines
      // that name the push feed.
      if (line.find(url) == std::string::npos) continue;
      ++named;
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
    EXPECT_EQ(named, 1u) << "one line for the push feed";
  }
}

TEST_F(HostileFeedTest, CampaignIdsTooLongOrHoldingControlsAreRefusedWithOneLine) {
  const std::string longest(128, 'b');
  // In order: one byte over the limit of 128, a line feed, U+009B, U+202E, and an id of exactly
  // 128 bytes. The y after each \x escape is not a hex digit; a letter from a to f there would be
  // swallowed into the escape.
  PushFeed(Campaign(std::string(129, 'a')) + Campaign("x&#10;y") + Campaign("x\xC2\x9By") + Campaign("x\xE2\x80\xAEy") +
           Campaign(longest));
  log.lines.clear();
  Run(Start());
  EXPECT_EQ(KeysStartingWith("Count"), std::vector<std::string>{"Count" + longest});
  EXPECT_EQ(store->GetInt("Count" + longest), 1);
  // Four ids are refused, yet they share a single line.
  EXPECT_EQ(promo_test::CountContaining(log.lines, "refused"), 1u);
}

TEST_F(HostileFeedTest, TheStoreKeepsTheShowKeysOfAtMost64CampaignsDroppingTheOldestShown) {
  const Culture culture = CultureFromLocale("en_US.UTF-8");
  const LocalDateTime day0{2026, 3, 1, 12, 0, 0};
  // 64 campaigns shown before, c0 longest ago.
  for (int i = 0; i < 64; ++i) {
    const std::string id = "c" + std::to_string(i);
    store->SetInt("Count" + id, 1);
    // c0 was shown 100 days before day0 and c63 37 days before, so a lower number means longer
    // ago.
    store->SetString("ShowTime" + id, FormatGeneral(culture, AddSeconds(day0, -86400LL * (100 - i))));
  }
  for (const char* id : {"n1", "n2"}) {
    PushFeed(Campaign(id));
    RunOptions o;
    // n1 is shown on day0 and makes 65 campaigns, which pushes out c0. n2 follows three days later
    // and pushes out c1.
    o.now = AddSeconds(day0, id[1] == '1' ? 0 : 3 * 86400);
    Run(Start(), o);
    EXPECT_EQ(store->GetInt(std::string("Count") + id), 1) << id << " was shown";
  }
  EXPECT_EQ(KeysStartingWith("Count").size(), 64u);
  EXPECT_EQ(KeysStartingWith("ShowTime").size(), 64u);
  for (const char* gone : {"c0", "c1"}) {
    EXPECT_FALSE(store->HasKey(std::string("Count") + gone)) << gone;
    EXPECT_FALSE(store->HasKey(std::string("ShowTime") + gone)) << gone;
  }
  EXPECT_TRUE(store->HasKey("Countc2"));
  EXPECT_TRUE(store->HasKey("ShowTimen1"));
}

TEST_F(HostileFeedTest, TwentyStartsWithChangingIdsKeepTheStoreSmall) {
  const LocalDateTime day0{2026, 3, 1, 12, 0, 0};
  for (int i = 0; i < 20; ++i) {
    // A huge id that changes at every start, and the longest id that may be stored.
    const std::string n = std::to_string(i) + "-";
    // The padding brings the second id to exactly 128 bytes: "3-" gets 126 letters, "10-" gets
    // 125. The number in front makes each id new.
    PushFeed(Campaign(n + std::string(1'500'000, 'h'), 5) + Campaign(n + std::string(128 - n.size(), 'k'), 5));
    RunOptions o;
    o.now = AddSeconds(day0, 3LL * 86400 * i);
    o.settings.debugOn = false;
    Run(Start(), o);
  }
  // One key per start, from the 128-byte ids. Twenty is below the cap of 64, so nothing was
  // dropped to reach it.
  EXPECT_EQ(KeysStartingWith("Count").size(), 20u);
  // Closes the database before its files are measured. The store is null from here on.
  store.reset();
  std::uintmax_t bytes = 0;
  for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(data.path() / name, ec);
    // SQLite normally removes the -wal file on a clean close, so a missing file counts as zero
    // bytes.
    if (!ec) bytes += size;
  }
  std::cout << "store after 20 starts: " << bytes << " bytes\n";
  EXPECT_LT(bytes, 100'000u);
}

TEST_F(HostileFeedTest, OfflineFeedsSayNothing) {
  log.lines.clear();
  // Declared before the run so that it outlives the GameRun given a pointer to it.
  engine::http::OfflineHttp offline;
  RunOptions o;
  o.settings.debugOn = false;
  o.http = &offline;
  GameRun run("http://127.0.0.1:9/", *store, o);
  for (int i = 0; i < 30; ++i) run.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(offline.Pending(), 0u);
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
