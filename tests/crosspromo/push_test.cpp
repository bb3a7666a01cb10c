// Push campaigns over several runs on days the test sets, with the store in a SQLite file and
// the feed from the promo server.
#include <gtest/gtest.h>

#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

// Plays the whole game several times against a promo server and checks which push campaign
// appears. Campaign and Feed write the XML feed, Start puts up a server, and RunAt plays one run
// at a chosen time and names the campaign shown. The runs of a test share one preference store, so
// the counts and show times that one run records decide what a later run may show. Feed and Start
// come before RunAt, which reads the server's address.
std::string Campaign(const std::string& id, const std::string& app, int count) {
  return "<c><Id>" + id + "</Id><AppName>" + app + "</AppName><PromoText>p " + id +
         "</PromoText><ButtonText>Go " + id + "</ButtonText><ButtonURL>https://x.example/" + id +
         "</ButtonURL><ImageURL>{base}icons/garden.png</ImageURL><ShowCount>" + std::to_string(count) + "</ShowCount></c>";
}

struct PushTest : ::testing::Test {
  promo_test::SampleFolder folder;
  std::unique_ptr<http_test::ServerFixture> server;
  test_support::TempDir data;
  // Declared after data, whose path it opens, so the store also closes before its folder is
  // removed.
  std::unique_ptr<engine::sqlite::SqlitePreferenceStore> store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(data.path());
  test_support::LogCapture log;
  const LocalDateTime day0{2026, 3, 1, 10, 0, 0};

  // Replaces the whole feed. The campaign text goes in unescaped, so ids and names must be free of
  // XML markup characters.
  void Feed(const std::string& campaigns) {
    test_support::WriteFile(folder.dir.path() / "PushCampaignXMLOut.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?><PushCampaigns>" + campaigns + "</PushCampaigns>");
  }
  // A second call replaces the server, and its request list with it, while the store keeps what
  // earlier runs recorded.
  std::string Start(promo_server::Faults f = {}) {
    server = promo_test::Serve(folder, std::move(f));
    return server->base;
  }
  /// One run of the program at `now`: the id of the campaign it showed, or "" for none.
  std::string RunAt(LocalDateTime now, RunOptions o = {}) {
    o.now = now;
    GameRun run(server->base, *store, o);
    // EXPECT rather than ASSERT, because a gtest ASSERT needs a function that returns void.
    EXPECT_TRUE(run.Settle());
    // Copied out here because the state belongs to the run, which is gone when this method
    // returns.
    showedInLastRun = Main::Of(run.eng.services).ShowedInThisLaunch;
    PushPanel* w = run.objects.pushWindow;
    // An inactive window means that nothing was shown, whatever id it holds. A campaign with an
    // empty id would look the same as none.
    return w->gameObject()->activeSelf() ? w->PushCampaignId : "";
  }
  /// The last run's ShowedInThisLaunch as that run ended.
  bool showedInLastRun = false;
  // Cuts to whole seconds. Negative hours give times before day0: Hours(-1) is 09:00 on 1 March.
  LocalDateTime Hours(double h) const { return AddSeconds(day0, static_cast<long long>(h * 3600)); }
};

TEST_F(PushTest, ShowCountThreeShowsOnThreeDaysTwoDaysApartAndNeverAgain) {
  Feed(Campaign("garden", "Tile Garden", 3));
  Start();
  // The times must rise, since each run builds on what the earlier ones stored. Hour 47.9 is six
  // minutes short of two days, 48 is exactly enough, and 96 is two days after the second showing.
  // At 200 the wait is long over, but the count of 3 is used up.
  const std::pair<double, const char*> runs[] = {
      {0, "garden"}, {1, ""}, {24, ""}, {47.9, ""}, {48, "garden"}, {60, ""}, {96, "garden"}, {200, ""}, {400, ""}};
  for (auto [hours, want] : runs) EXPECT_EQ(RunAt(Hours(hours)), want) << "at hour " << hours;
  EXPECT_EQ(store->GetInt("Countgarden"), 3);
  // The time is that of the last showing, so the runs at 200 and 400 left it alone.
  EXPECT_EQ(store->GetString("ShowTimegarden"), FormatGeneral(CultureFromLocale("en_US"), Hours(96)));
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Сохраняю что кампания Tile Garden была показана "), 3u);
  EXPECT_TRUE(promo_test::Has(log.lines, "Сохраняю что кампания Tile Garden была показана 3 раз"));
}

TEST_F(PushTest, ShownFortySevenHoursAgoIsSkippedForTheNextInFeedOrder) {
  Feed(Campaign("a", "Alpha", 5) + Campaign("b", "Beta", 5));
  Start();
  EXPECT_EQ(RunAt(Hours(0)), "a");
  // Drops the first run's lines, so the skip line looked for below must come from the second run.
  log.lines.clear();
  EXPECT_EQ(RunAt(Hours(47)), "b");
  EXPECT_TRUE(promo_test::Has(log.lines, "Кампания Alpha не будет показана в этот раз"));
  // Alpha had four showings left, so the time rule alone held it back: 47 hours is under 48.
  EXPECT_EQ(store->GetInt("Counta"), 1);
  EXPECT_EQ(store->GetInt("Countb"), 1);
}

TEST_F(PushTest, OfTwoEligibleOnlyTheFirstIsShownAndRecorded) {
  Feed(Campaign("a", "Alpha", 2) + Campaign("b", "Beta", 2));
  Start();
  EXPECT_EQ(RunAt(day0), "a");
  // The keys must be absent altogether; a stored zero would fail here too.
  EXPECT_FALSE(store->HasKey("Countb"));
  EXPECT_FALSE(store->HasKey("ShowTimeb"));
  EXPECT_TRUE(showedInLastRun);
}

TEST_F(PushTest, ShowCountZeroIsNeverShownButItsTimeRuleStillRuns) {
  Feed(Campaign("zero", "Zero", 0) + Campaign("b", "Beta", 1));
  Start();
  // A showing one hour ago puts Zero inside the two-day wait, which is what brings out the skip
  // line checked below.
  store->SetString("ShowTimezero", FormatGeneral(CultureFromLocale("en_US"), Hours(-1)));
  EXPECT_EQ(RunAt(day0), "b");
  EXPECT_TRUE(promo_test::Has(log.lines, "Кампания Zero не будет показана в этот раз"));
  EXPECT_FALSE(store->HasKey("Countzero"));
}

TEST_F(PushTest, DisabledPackageAsksForNoFeedAndShowsNothing) {
  Feed(Campaign("a", "Alpha", 2));
  Start();
  RunOptions o;
  o.settings.crossPromoEnabled = false;
  EXPECT_EQ(RunAt(day0, o), "");
  EXPECT_EQ(promo_test::CountStartingWith(server->server->Requests(), "/PushCampaignXMLOut.php"), 0u);
  // The start report still arrives, which shows that the run did reach the server and that the
  // missing feed request means something.
  EXPECT_EQ(promo_test::CountStartingWith(server->server->Requests(), "/ReportReceiver.php"), 1u);
  EXPECT_FALSE(store->HasKey("Counta"));
}

TEST_F(PushTest, AStoredShowTimeThatDoesNotReadBackEndsTheChoiceForTheRun) {
  Feed(Campaign("a", "Alpha", 2) + Campaign("b", "Beta", 2));
  Start();
  // Written under another culture: a ru-RU text does not read back in en-US, nor in the
  // invariant culture (which the line names as such).
  for (auto [locale, named] : {std::pair{"en_US", "of culture en-US;"}, {"C", "of the invariant culture;"}}) {
    SCOPED_TRACE(locale);
    log.lines.clear();
    // 100 hours before day0 is 25 February, 06:00. Day first, its 25 cannot pass for a month where
    // the month comes first.
    store->SetString("ShowTimea", FormatGeneral(CultureFromLocale("ru_RU"), Hours(-100)));
    RunOptions o;
    o.culture = CultureFromLocale(locale);
    EXPECT_EQ(RunAt(day0, o), "");
    EXPECT_FALSE(store->HasKey("Counta"));
    // Campaign b has no stored time and would be eligible, yet it is not shown either: the
    // unreadable time of a stops the choice instead of skipping to the next.
    EXPECT_FALSE(store->HasKey("Countb"));
    EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Push campaign a: the stored show time \"25.02.2026 6:00:00\""), 1u);
    EXPECT_EQ(promo_test::CountContaining(log.lines, named), 1u);
    EXPECT_FALSE(showedInLastRun);
  }
}

TEST_F(PushTest, AShowTimeWrittenUnderAnotherLocaleStillReads) {
  // Written by a run under LANG=C (24-hour, invariant order), read by one under en-US.
  Feed(Campaign("a", "Alpha", 2));
  Start();
  store->SetString("ShowTimea", FormatGeneral(CultureFromLocale("C"), Hours(-47)));
  EXPECT_EQ(RunAt(day0), "");  // read, and 47 hours is not two days
  EXPECT_FALSE(store->HasKey("Counta"));
  // One hour later the stored time is exactly 48 hours old, which is enough.
  EXPECT_EQ(RunAt(Hours(1)), "a");
  // The showing rewrites the time in the format of the run's own culture, so the C text is gone.
  EXPECT_EQ(store->GetString("ShowTimea"), FormatGeneral(CultureFromLocale("en_US"), Hours(1)));
}

TEST_F(PushTest, FeedsThatFailShowAndRecordNothing) {
  Feed(Campaign("a", "Alpha", 2));
  promo_server::Faults error500, drop;
  error500.error500 = true;
  drop.dropElement = "ShowCount";
  // One feed request answered with an error, then one feed lacking an element. Both passes use the
  // same store, so a showing recorded by either would be seen.
  for (const auto& faults : {error500, drop}) {
    Start(faults);
    EXPECT_EQ(RunAt(day0), "");
    EXPECT_FALSE(showedInLastRun);
    EXPECT_FALSE(store->HasKey("Counta"));
  }
}

TEST_F(PushTest, TheWindowReportsItsShowingAndItsButton) {
  Feed(Campaign("spring", "Tile Garden", 2));
  Start();
  RunOptions o;
  o.now = day0;
  // Made by hand instead of through RunAt, because the window must be tapped while the run is
  // still alive.
  GameRun run(server->base, *store, o);
  ASSERT_TRUE(run.Settle());
  PushPanel* w = run.objects.pushWindow;
  ASSERT_TRUE(w->gameObject()->activeSelf());
  EXPECT_EQ(w->AppName->GetComponent<engine::Text>()->text, "Tile Garden");
  EXPECT_EQ(w->ButtonText->GetComponent<engine::Text>()->text, "Go spring");
  EXPECT_EQ(w->AppPromoText->GetComponent<engine::Text>()->text, "p spring");
  EXPECT_TRUE(w->AppIcon->GetComponent<engine::Image>()->sprite->bitmap);
  const std::string head = "/ReportReceiver.php?platform=Android&language=English&BundleName=org.tilematch.game&ReportType=";
  // The report travels over the network apart from the frames, so the test waits for it instead of
  // looking at once.
  ASSERT_TRUE(server->server->WaitForRequest(head + "PushShow&PushCampaignId=spring", 5));
  run.eng.Tap("Action");
  run.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(run.opened, std::vector<std::string>{"https://x.example/spring"});
  EXPECT_FALSE(w->gameObject()->activeSelf());
  ASSERT_TRUE(server->server->WaitForRequest(head + "PushTransition&PushCampaignId=spring", 5));
  // The tap closes the push window and leaves the coin as it was.
  EXPECT_EQ(run.coin->CurrentState, CoinState::Idle);
  // Counted after the tap, so a second showing report sent on closing would be caught.
  EXPECT_EQ(promo_test::CountStartingWith(server->server->Requests(), head + "PushShow"), 1u);
}

}  // namespace
