// Start-up of the package and its reports, checked from what the promo server received.
#include <gtest/gtest.h>

#include "crosspromo/reports.hpp"
#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

// Starts the game against a promo server and compares the reports that arrive there, and the lines
// logged, with the settings given to the run. SetUp fills the server's folder with the sample feed
// and starts it; a test then makes a GameRun, lets it settle so that its requests are through, and
// reads them back with Reports. Preferences are kept in memory and are fresh for each test.
struct StartupTest : ::testing::Test {
  promo_test::SampleFolder folder;
  http_test::ServerFixture server;
  engine::MemoryPreferenceStore prefs;
  test_support::LogCapture log;
  void SetUp() override {
    // The folder is removed first so that the copy makes it anew with the sample's files alone,
    // and it is filled before the server starts.
    std::filesystem::remove_all(server.dir.path());
    std::filesystem::copy(folder.dir.path(), server.dir.path(), std::filesystem::copy_options::recursive);
    server.Start();
  }
  // Picks the report requests out of all that the server received, in order of arrival. Requests
  // run side by side, so a test expecting several must not rely on that order.
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    for (const auto& r : server.server->Requests())
      if (r.rfind("/ReportReceiver.php", 0) == 0) out.push_back(r);
    return out;
  }
};

TEST_F(StartupTest, SettingsReachMainAndOneStartReportGoesOut) {
  RunOptions o;
  o.settings.androidBundleId = "org.example.tiles";
  o.settings.crossPromoEnabled = false;  // no push feed: only the report is asked for
  GameRun run(server.base, prefs, o);
  EXPECT_EQ(Main::platform(), Platform::Android);  // every platform but iOS counts as Android
  EXPECT_EQ(Main::bundleId(), "org.example.tiles");
  // The address ends in a slash, which is why the expected log line below drops the leading slash
  // of the path.
  EXPECT_EQ(Main::ServerURL(), server.base);
  EXPECT_TRUE(Main::twitterButton());
  EXPECT_FALSE(Main::enabled());
  EXPECT_TRUE(promo_test::Has(log.lines, "Platform detected:Android"));
  EXPECT_TRUE(promo_test::Has(log.lines, "BundleId selected:org.example.tiles"));
  ASSERT_TRUE(run.Settle());
  const std::string start =
      "/ReportReceiver.php?platform=Android&language=English&BundleName=org.example.tiles&ReportType=AppStart";
  EXPECT_EQ(Reports(), std::vector<std::string>{start});
  EXPECT_TRUE(promo_test::Has(log.lines, "Application Start Report URL:" + server.base + start.substr(1)));
  // A further second of play must not send the start report again.
  run.eng.RunFor(1.0);
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(StartupTest, WithoutDebuggingOnlyTheUnconditionalLinesAppear) {
  RunOptions o;
  o.settings.debugOn = false;
  // Promotion stays enabled here, unlike in most of these tests, so that a campaign is shown and
  // its recording gets logged.
  GameRun run(server.base, prefs, o);
  ASSERT_TRUE(run.Settle());
  for (const auto& l : log.lines) {
    EXPECT_EQ(l.find("Platform detected:"), std::string::npos) << l;
    EXPECT_EQ(l.find("Report URL:"), std::string::npos) << l;
    EXPECT_EQ(l.find("Создан URL"), std::string::npos) << l;
  }
  // The recording of a shown campaign is always written.
  EXPECT_TRUE(promo_test::Has(log.lines, "Сохраняю что кампания Tile Garden была показана 1 раз"));
}

TEST_F(StartupTest, ReferralTextIsReportedOnceEscapedAsAWholeUri) {
  RunOptions o;
  o.settings.crossPromoEnabled = false;
  // Mixes characters that get escaped with ones that do not: the space becomes %20, the percent
  // sign %25 and ü the two UTF-8 bytes %C3%BC, while = & / : ? and # stay as they are.
  o.referral = "utm_source=a b&utm_term=50%/ü:?#";
  GameRun run(server.base, prefs, o);
  ASSERT_TRUE(run.Settle());
  const std::string install =
      "ReportReceiver.php?platform=Android&language=English&BundleName=org.tilematch.game&ReportType=AppInstall"
      "&RefLink=utm_source=a%20b&utm_term=50%25/%C3%BC:?#";
  EXPECT_TRUE(promo_test::Has(log.lines, "Application Start Report URL:" + server.base + install));
  // The "#" is kept, so what follows it is the URL's fragment and stays off the wire.
  const auto reports = Reports();
  // The install report comes on top of the usual start report and does not replace it.
  ASSERT_EQ(reports.size(), 2u);
  // The log has the whole URL, while the request has a leading slash and lacks the final #.
  EXPECT_TRUE(promo_test::Has(reports, "/" + install.substr(0, install.size() - 1)));  // in either order
  // Both reports are logged with the same opening words, hence two lines.
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Application Start Report URL:"), 2u);
}

TEST_F(StartupTest, WithoutAReferralThereIsNoInstallReport) {
  RunOptions o;
  o.settings.crossPromoEnabled = false;
  GameRun run(server.base, prefs, o);
  ASSERT_TRUE(run.Settle());
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(StartupTest, ReportsKeepTheLanguageOfTheFirstUseAndTheIdsAsTheyAre) {
  RunOptions o;
  o.language = "Russian";
  o.settings.crossPromoEnabled = false;
  o.settings.androidBundleId = "my game&co";
  GameRun run(server.base, prefs, o);
  ASSERT_TRUE(run.Settle());
  // Changed after the start report has used Russian; the four reports below must still say
  // Russian.
  run.eng.services.device.language = "German";
  // Before :: the compiler looks for types and namespaces and passes over functions, so this
  // Reports is the package's and not the fixture's method of the same name.
  Reports::ReportPushMessageShowed(run.eng.services, "id 1");
  Reports::ReportPushMessageTransition(run.eng.services, "id2");
  Reports::ReportCrossLnikTransition(run.eng.services, "org.a");
  // An empty target is still reported, with nothing after the equals sign.
  Reports::ReportBannerTransition(run.eng.services, "");
  ASSERT_TRUE(run.Settle());
  const std::string head = "/ReportReceiver.php?platform=Android&language=Russian&BundleName=my%20game&co&ReportType=";
  // Requests run side by side and may arrive in any order.
  auto got = Reports();
  // Both lists are sorted, so the comparison ignores order but still catches a missing, extra or
  // doubled report.
  std::sort(got.begin(), got.end());
  std::vector<std::string> want{head + "AppStart", head + "PushShow&PushCampaignId=id%201",
                                head + "PushTransition&PushCampaignId=id2",
                                head + "CrosspromoTransition&TargetBundleName=org.a",
                                head + "BannerTransition&TargetBundleName="};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // The log shows the URL as built; only the wire encodes the space.
  EXPECT_TRUE(promo_test::Has(log.lines, "Push Message Show Report URL:" + server.base +
                                             "ReportReceiver.php?platform=Android&language=Russian&BundleName=my game&co"
                                             "&ReportType=PushShow&PushCampaignId=id 1"));
}

TEST_F(StartupTest, CanvasReferenceFollowsTheScreensOrientationAtCreation) {
  const struct {
    int w, h;
    // Portrait, landscape and square; the square screen takes the portrait reference.
    engine::Vec2 want;
  } cases[] = {{720, 1280, {1080, 1920}}, {1280, 720, {1920, 1080}}, {900, 900, {1080, 1920}}};
  for (const auto& c : cases) {
    RunOptions o;
    o.screenW = c.w;
    o.screenH = c.h;
    o.settings.crossPromoEnabled = false;
    // Made inside the loop, so the previous run is gone before the next and the Main accessors
    // below read this one. No settling is needed, as the canvas is there once the run is made.
    GameRun run(server.base, prefs, o);
    ASSERT_TRUE(Main::CrosspromoCanvas());
    EXPECT_EQ(Main::CrosspromoCanvas()->GetComponent<engine::CanvasScaler>()->referenceResolution, c.want) << c.w << "x" << c.h;
  }
}

TEST_F(StartupTest, UnknownDeviceLanguageIsWrittenAsUnknown) {
  EXPECT_EQ(LanguageName("Klingon"), "Unknown");
  EXPECT_EQ(LanguageName("SerboCroatian"), "SerboCroatian");
  // The size and three positions pin the order of the table: a name added or removed before
  // English, for example, would shift all three. Unknown is the last entry.
  EXPECT_EQ(kLanguageNames.size(), 43u);
  EXPECT_EQ(kLanguageNames[10], "English");
  EXPECT_EQ(kLanguageNames[30], "Russian");
  EXPECT_EQ(kLanguageNames[42], "Unknown");
}

}  // namespace
