// Feeds a hostile or broken server sends: what reaches the log, what reaches the store, and
// what a failed download says.
#include <gtest/gtest.h>

#include <numeric>

#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

std::string Campaign(const std::string& id, int count = 1) {
  return "<c><Id>" + id + "</Id><AppName>App</AppName><PromoText>p</PromoText><ButtonText>Go</ButtonText>"
         "<ButtonURL>https://x.example/</ButtonURL><ImageURL>{base}icons/garden.png</ImageURL><ShowCount>" +
         std::to_string(count) + "</ShowCount></c>";
}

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
  std::string Start(promo_server::Faults f = {}) {
    server = std::make_unique<http_test::ServerFixture>();
    std::filesystem::remove_all(server->dir.path());
    std::filesystem::copy(folder.dir.path(), server->dir.path(), std::filesystem::copy_options::recursive);
    server->Start(std::move(f));
    return server->base;
  }
  void Run(std::string base, RunOptions o = {}) {
    GameRun run(base, *store, o);
    EXPECT_TRUE(run.Settle());
  }
  std::size_t LogBytes() const {
    return std::accumulate(log.lines.begin(), log.lines.end(), std::size_t{0},
                           [](std::size_t n, const std::string& l) { return n + l.size() + 1; });
  }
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
    std::string body;
    const char* length;
  } cases[] = {
      {"1.8 MB of text", std::string(1'843'200, 'w'), "(1,843,200 bytes)"},
      {"2 MB of NUL bytes", std::string(2'000'000, '\0'), "(2,000,000 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* feed : {"BannerXMLOut", "CrossPromotionXMLOut", "PushCampaignXMLOut"}) Write(feed, c.body);
    log.lines.clear();
    RunOptions o;
    o.settings.debugOn = false;
    Run(Start(), o);
    EXPECT_LT(LogBytes(), 16u << 10) << "a run's whole log";
    EXPECT_GE(promo_test::CountContaining(log.lines, c.length), 1u) << "the body is quoted, with its length";
  }
}

}  // namespace
