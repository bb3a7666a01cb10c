// The more-games panel against the promo server: games, banner, icons, the faults of the feeds
// and pictures, landscape tables, reopening, links and reports.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <functional>

#include "crosspromo/cross_links.hpp"
#include "crosspromo/downloaders.hpp"
#include "crosspromo/picture_budget.hpp"
#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

// The server is declared after the folder it is started from, so it is destroyed first. The
// preferences live in memory and last for one test, across all the runs in it.
struct PanelTest : ::testing::Test {
  promo_test::SampleFolder folder;
  std::unique_ptr<http_test::ServerFixture> server;
  engine::MemoryPreferenceStore prefs;
  test_support::LogCapture log;

  // Replaces any earlier server, so a test can loop over faults; the sample folder stays the same.
  std::string Start(promo_server::Faults faults = {}) {
    server = promo_test::Serve(folder, std::move(faults));
    return server->base;
  }
  static RunOptions Quiet(int w = 720, int h = 1280) {
    RunOptions o;
    o.settings.crossPromoEnabled = false;  // no push window in the way
    o.screenW = w;
    o.screenH = h;
    return o;
  }
  // The pointers are borrowed from the table and hold only as long as it keeps these children.
  static std::vector<engine::GameObject*> Entries(engine::GameObject* table) {
    std::vector<engine::GameObject*> out;
    for (auto& c : table->children()) out.push_back(c.get());
    return out;
  }
  // The child must exist and carry a Text; neither is checked here.
  static std::string Text(engine::GameObject* entry, const char* child) {
    return entry->FindDeep(child)->GetComponent<engine::Text>()->text;
  }
  static const engine::Image* Icon(engine::GameObject* entry) {
    return entry->FindDeep("AppIcon")->GetComponent<engine::Image>();
  }
  // Counts what reached the server, not what the package says it sent. As a prefix match, a bare
  // path counts whatever query follows it.
  std::size_t Requested(const std::string& prefix) const {
    return promo_test::CountStartingWith(server->server->Requests(), prefix);
  }
};

TEST_F(PanelTest, TapOnTheCoinOpensThePortraitPanelWithGamesIconsAndBanner) {
  GameRun run(Start(), prefs, Quiet());
  CrossLinks* panel = run.objects.vertical;
  run.coin->OpenCrosslinksPanel();
  // One frame is enough to show the loading state; the answers are awaited only in Settle below.
  run.eng.Frame(1.0 / 60.0);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->LoadingAnimation->activeSelf());
  ASSERT_TRUE(run.Settle());
  EXPECT_FALSE(panel->LoadingAnimation->activeSelf());
  EXPECT_FALSE(panel->NoConnection->activeSelf());
  const auto entries = Entries(panel->AppsContainer);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(Text(entries[0], "AppName"), "Tile Garden");
  EXPECT_EQ(Text(entries[0], "AppPromoText"), "Match tiles among spring flowers & grow 60 gardens.");
  EXPECT_EQ(Text(entries[4], "AppName"), "Sudoku Lanterns");
  for (auto* e : entries) {
    ASSERT_TRUE(Icon(e)->sprite);
    // The sprite is set in either case; only a downloaded picture gives it a bitmap, so this tells
    // the two looks apart.
    ASSERT_TRUE(Icon(e)->sprite->bitmap) << Text(e, "AppName") << " kept its template icon";
    // The 256-pixel icons are kept at twice the 104 units they are drawn at in a 720-wide window.
    EXPECT_EQ(Icon(e)->gameObject()->size.x, 104);
    EXPECT_EQ(Icon(e)->sprite->bitmap->width, 208);
    EXPECT_EQ(Icon(e)->color, (engine::Color{1, 1, 1, 1}));
  }
  // Entries stack in feed order, each below the one before.
  EXPECT_GT(entries[0]->localPosition.y, entries[1]->localPosition.y);
  const auto* banner = panel->BannerPanel->GetComponent<engine::Image>();
  ASSERT_TRUE(banner->sprite->bitmap) << "the JPEG banner did not arrive";
  EXPECT_EQ(banner->sprite->bitmap->width, 640);
  EXPECT_EQ(panel->BannerPanel->GetComponent<BannerPanel>()->BundleName, "org.tilematch.garden");
  // The Russian log texts are compared byte for byte, so a change in the package's wording or in
  // this file's encoding breaks these checks.
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Загружен CrossLinks XML:<?xml"), 1u);
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Загружен Banner XML:"), 1u);
  EXPECT_TRUE(promo_test::Has(log.lines, "Создан URL для загрузки XML данных \"Кросс-промо\": " + server->base +
                                             "CrossPromotionXMLOut.php?language=English&platform=Android"
                                             "&bundlename=org.tilematch.game"));
  // The full query is matched at the server as well as in the log, and a count of one shows that
  // opening the panel fetches each feed once.
  EXPECT_EQ(Requested("/CrossPromotionXMLOut.php?language=English&platform=Android&bundlename=org.tilematch.game"), 1u);
  EXPECT_EQ(Requested("/BannerXMLOut.php?language=English&platform=Android&bundlename=org.tilematch.game"), 1u);
}

TEST_F(PanelTest, ClosingAndReopeningNeitherRefetchesNorDuplicates) {
  GameRun run(Start(), prefs, Quiet());
  CrossLinks* panel = run.objects.vertical;
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  panel->ClosePanel();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // Closing starts the coin's spin-down, about a second long, and the coin ignores
  // OpenCrosslinksPanel until it is idle again. Without this wait the panel would stay closed.
  run.eng.RunFor(1.0);
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  // Entries added a second time would make this ten.
  EXPECT_EQ(Entries(panel->AppsContainer).size(), 5u);
  EXPECT_EQ(Requested("/CrossPromotionXMLOut.php"), 1u);
  EXPECT_EQ(Requested("/BannerXMLOut.php"), 1u);
}

TEST_F(PanelTest, LandscapeMovesTheFirstTwoGamesToTheSideTable) {
  GameRun run(Start(), prefs, Quiet(1280, 720));
  // The coin picks the variant from the screen's shape: 1280 x 720 is wider than high, so the
  // vertical panel must stay hidden.
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  EXPECT_FALSE(run.objects.vertical->gameObject()->activeSelf());
  CrossLinks* panel = run.objects.horizontal;
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  auto* hack = panel->gameObject()->GetComponent<HorizontalLayoutHack>();
  const auto side = Entries(hack->SideAppsTable), common = Entries(hack->CommonAppsTable);
  // The five sample games split into two at the side and three in the common table, both in feed
  // order.
  ASSERT_EQ(side.size(), 2u);
  ASSERT_EQ(common.size(), 3u);
  EXPECT_EQ(Text(side[0], "AppName"), "Tile Garden");
  EXPECT_EQ(Text(side[1], "AppName"), "Word Brook");
  EXPECT_EQ(Text(common[0], "AppName"), "Solitaire Harbor");
}

TEST_F(PanelTest, LandscapeWithOneGameMovesNothing) {
  test_support::WriteFile(folder.dir.path() / "CrossPromotionXMLOut.xml",
                          "<?xml version=\"1.0\"?><r><g><AppName>Only</AppName><BundleName>b</BundleName><ButtonText>t"
                          "</ButtonText><ButtonURL>u</ButtonURL><ImageURL>{base}icons/words.png</ImageURL><PromoText>p"
                          "</PromoText></g></r>");
  GameRun run(Start(), prefs, Quiet(1280, 720));
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  auto* hack = run.objects.horizontal->gameObject()->GetComponent<HorizontalLayoutHack>();
  // With fewer than two games to move, even the first one stays in the common table.
  EXPECT_EQ(Entries(hack->CommonAppsTable).size(), 1u);
  EXPECT_EQ(Entries(hack->SideAppsTable).size(), 0u);
}

// A games feed of `n` entries named "Game 1" ... with their own bundle names.
std::string GamesFeed(int n) {
  std::string xml = "<?xml version=\"1.0\"?><CrossLinks>";
  // Numbering starts at 1 while entries are indexed from 0: entries[6] is "Game 7" and links to
  // .../7.
  for (int i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    xml += "<CrossLink><AppName>Game " + k + "</AppName><BundleName>org.game" + k +
           "</BundleName><PromoText>Promo " + k + "</PromoText><ButtonText>Play</ButtonText><ButtonURL>https://g.example/" +
           k + "</ButtonURL><ImageURL>{base}icons/words.png</ImageURL></CrossLink>";
  }
  return xml + "</CrossLinks>";
}

TEST_F(PanelTest, SevenGamesScrollInTheirWindowAndTheSocialButtonsStayReachable) {
  test_support::WriteFile(folder.dir.path() / "CrossPromotionXMLOut.xml", GamesFeed(7));
  GameRun run(Start(), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  CrossLinks* panel = run.objects.vertical;
  const auto entries = Entries(panel->AppsContainer);
  ASSERT_EQ(entries.size(), 7u);
  // The scroll component sits on the table's parent, whose rectangle is the visible window; the
  // table itself moves inside it.
  auto* list = panel->AppsContainer->parent()->GetComponent<ScrollList>();
  ASSERT_NE(list, nullptr);
  const engine::Rect window = panel->AppsContainer->parent()->WorldRect();
  // Rectangles are given by their centre and y grows upwards. The entry must lie wholly inside,
  // with half a unit of tolerance: in a window 200 high centred on 0, an entry 40 high fits at y =
  // 80 (top edge 100) but not at 81 (top edge 101). Only the vertical extent is compared.
  auto inWindow = [&](engine::GameObject* e) {
    const engine::Rect r = e->WorldRect();
    return r.y + r.h / 2 <= window.y + window.h / 2 + 0.5f && r.y - r.h / 2 >= window.y - window.h / 2 - 0.5f;
  };
  // Five entries fill the window, so the sixth is the first that needs scrolling.
  EXPECT_TRUE(inWindow(entries[4]));
  EXPECT_FALSE(inWindow(entries[5]));
  EXPECT_GT(list->MaxOffset(), 0.0f);

  // The sixth game lies under the social buttons until scrolled: the buttons take the tap.
  const engine::Rect twitter = panel->gameObject()->FindDeep("Twitter")->WorldRect();
  run.eng.TapAt({twitter.x, twitter.y});
  run.eng.Frame(1.0 / 60.0);
  // Comparing the whole list also shows that the game lying beneath did not open its own link.
  EXPECT_EQ(run.opened, std::vector<std::string>{Main::twitterLink()});
  run.opened.clear();
  // Shown directly instead of through the coin, so the test needs no wait for the spin-down. The
  // entries collected above stay in use.
  panel->gameObject()->SetActive(true);  // the social button closed it
  run.eng.Frame(1.0 / 60.0);

  // The moves depend on their order, each starting where the one before left the list: the wheel
  // goes to the end, the drag returns to the top, and the keyboard goes to the end again.
  struct Move {
    const char* how;
    std::function<void()> go;
    int shown;  // the entry that must be in the window afterwards
  };
  const Move moves[] = {
      {"the wheel towards the player", [&] { run.eng.PushWheel(-10); }, 6},
      {"a drag down", [&] {
         // Pulls the content down by 500 units in two moves. The frame after each event lets the
         // engine handle press, moves and release one after another.
         run.eng.PushPointerDown({0, window.y});
         run.eng.Frame(1.0 / 60.0);
         run.eng.PushPointerMove({0, window.y - 200});
         run.eng.Frame(1.0 / 60.0);
         run.eng.PushPointerMove({0, window.y - 500});
         run.eng.Frame(1.0 / 60.0);
         run.eng.PushPointerUp({0, window.y - 500});
       }, 0},
      {"the keyboard ring stepping down to the last game", [&] {
         const engine::Button* last = entries[6]->GetComponent<engine::Button>();
         // Stops as soon as the last game has the focus. The limit of 12 steps makes a ring that
         // never gets there fail the check below instead of looping for ever.
         for (int i = 0; i < 12 && run.eng.focus().Shown(*run.eng.scene()) != last; ++i) {
           run.eng.PushKey({engine::Key::Tab});
           run.eng.Frame(1.0 / 60.0);
         }
         EXPECT_EQ(run.eng.focus().Shown(*run.eng.scene()), last);
       }, 6},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.how);
    m.go();
    run.eng.RunFor(0.1);
    EXPECT_TRUE(inWindow(entries[m.shown])) << "scrolled " << list->offset << " of " << list->MaxOffset();
    // Whatever the size of the move, the offset must stay between 0 and MaxOffset; a wheel turn of
    // 10 must not run past the end.
    EXPECT_GE(list->offset, 0.0f);
    EXPECT_LE(list->offset, list->MaxOffset());
  }
  // Scrolled to the end, the last game takes its own tap.
  run.eng.PushWheel(-10);
  run.eng.RunFor(0.1);
  run.opened.clear();
  // Read again after scrolling, because the entry has moved since the list was built.
  const engine::Rect last = entries[6]->WorldRect();
  run.eng.TapAt({last.x, last.y});
  run.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(run.opened, std::vector<std::string>{"https://g.example/7"});
}

TEST_F(PanelTest, FiveGamesFitAndDoNotScroll) {
  GameRun run(Start(), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  auto* list = run.objects.vertical->AppsContainer->parent()->GetComponent<ScrollList>();
  // Exact zero, not merely small: any range left over would let the wheel below shift a list that
  // fits.
  EXPECT_EQ(list->MaxOffset(), 0.0f);
  run.eng.PushWheel(-5);
  run.eng.RunFor(0.1);
  EXPECT_EQ(run.objects.vertical->AppsContainer->localPosition.y, 0.0f);
}

TEST_F(PanelTest, LandscapeScrollsTheCommonTableOfSevenGames) {
  test_support::WriteFile(folder.dir.path() / "CrossPromotionXMLOut.xml", GamesFeed(7));
  GameRun run(Start(), prefs, Quiet(1280, 720));
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  run.eng.RunFor(0.1);
  auto* hack = run.objects.horizontal->gameObject()->GetComponent<HorizontalLayoutHack>();
  const auto common = Entries(hack->CommonAppsTable);
  // Two of the seven games go to the side table, which leaves five here.
  ASSERT_EQ(common.size(), 5u);
  auto* list = hack->CommonAppsTable->parent()->GetComponent<ScrollList>();
  EXPECT_GT(list->MaxOffset(), 0.0f);
  run.eng.PushWheel(-10);
  run.eng.RunFor(0.1);
  const engine::Rect window = hack->CommonAppsTable->parent()->WorldRect(), last = common.back()->WorldRect();
  // The last entry's lower edge may not lie below the window's lower edge, again with half a unit
  // of tolerance.
  EXPECT_GE(last.y - last.h / 2, window.y - window.h / 2 - 0.5f);
  // The social buttons lie outside both tables' windows.
  const engine::Rect bar = run.objects.horizontal->gameObject()->FindDeep("ButtonsBar")->WorldRect();
  EXPECT_LE(bar.y + bar.h / 2, window.y - window.h / 2 + 30);
}

/// A PNG of one colour: a few kilobytes on the wire, 64 MiB as pixels.
std::string PlainPicture(int side) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  // The green value 160 is what the hostile-feed test later looks for in the scaled icon.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 160, 90, 255));
  // The stream writes into this fixed memory and cannot grow it, so the 8 MiB must hold the whole
  // encoded picture; the unused rest is cut off below.
  std::string out(8u << 20, '\0');
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  // The last argument 0 keeps the stream open, because its position is still needed to learn the
  // length of the PNG.
  IMG_SavePNG_RW(s, rw, 0);
  out.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

TEST_F(PanelTest, AHostileFeedCostsWhatAHandfulOfSmallIconsDo) {
  // 80 games, the first 12 with icons of 4096 x 4096: 50 entries are built, only a few icons are
  // fetched at once, and every icon is kept at the size it is drawn at.
  const std::string big = PlainPicture(4096);
  std::string feed = "<?xml version=\"1.0\"?><r>";
  for (int i = 0; i < 80; ++i) {
    const std::string n = std::to_string(i);
    // Each game has a file of its own, so requests can be counted one by one.
    test_support::WriteFile(folder.dir.path() / "icons" / ("big" + n + ".png"), i < 12 ? big : PlainPicture(256));
    feed += "<g><AppName>Game " + n + "</AppName><BundleName>b" + n + "</BundleName><ButtonText>t</ButtonText>"
            "<ButtonURL>u</ButtonURL><ImageURL>{base}icons/big" + n + ".png</ImageURL><PromoText>p</PromoText></g>";
  }
  test_support::WriteFile(folder.dir.path() / "CrossPromotionXMLOut.xml", feed + "</r>");
  GameRun run(Start(), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  int mostAtOnce = 0;
  // Counters are sampled on every frame, since the number of pictures in flight matters only while
  // they load. The entries are part of the condition so that the wait cannot end before the feed
  // has been turned into a list.
  ASSERT_TRUE(run.FramesUntil([&] {
    mostAtOnce = std::max(mostAtOnce, PicturesInFlight(run.eng.services));
    return run.http_.Pending() == 0 && PicturesWaiting(run.eng.services) == 0 && !Entries(run.objects.vertical->AppsContainer).empty();
  }));
  run.Settle();
  const auto entries = Entries(run.objects.vertical->AppsContainer);
  ASSERT_EQ(entries.size(), kMaxGameEntries);
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Cross links feed: 80 games, the first 50 are shown"), 1u);
  // The 30 games beyond the limit cost no request either, not just no entry.
  EXPECT_EQ(Requested("/icons/big"), kMaxGameEntries);
  // Equality checks both sides: the limit is never seen exceeded, and it is actually reached, so
  // the pictures are not simply fetched one at a time.
  EXPECT_EQ(mostAtOnce, kPicturesInFlight);
  EXPECT_EQ(PicturesInFlight(run.eng.services), 0);
  for (auto* e : entries) {
    ASSERT_TRUE(Icon(e)->sprite->bitmap) << Text(e, "AppName");
    // The 4096-pixel icons end at the same 208 pixels as the 256-pixel ones.
    EXPECT_EQ(Icon(e)->sprite->bitmap->width, 208);
    // Byte 1 is the green of the first pixel; 160 is the value painted in, so scaling has kept the
    // colour.
    EXPECT_EQ(Icon(e)->sprite->bitmap->rgba[1], 160);
  }
  // At 208 x 208 x 4 bytes an icon takes 173,056 bytes, so fifty need about 8.3 MiB. The twelve
  // big ones alone would take 768 MiB at full size.
  EXPECT_LE(PictureMemoryUsed(run.eng.services), kPictureMemoryBudget);
}

TEST_F(PanelTest, OncePictureMemoryIsSpentFurtherPicturesKeepTheTemplateLook) {
  // A window four times the canvas keeps icons of 832 pixels: 2.6 MiB each, 12 of them fit.
  const std::string big = PlainPicture(2048);
  std::string feed = "<?xml version=\"1.0\"?><r>";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    test_support::WriteFile(folder.dir.path() / "icons" / ("big" + n + ".png"), big);
    feed += "<g><AppName>Game " + n + "</AppName><BundleName>b</BundleName><ButtonText>t</ButtonText>"
            "<ButtonURL>u</ButtonURL><ImageURL>{base}icons/big" + n + ".png</ImageURL><PromoText>p</PromoText></g>";
  }
  test_support::WriteFile(folder.dir.path() / "CrossPromotionXMLOut.xml", feed + "</r>");
  // 2880 is four times the 720-wide canvas, so an icon of 104 units is kept at 104 x 4 x 2 = 832
  // pixels. The 2048-pixel sources are larger than that and still have to be scaled down.
  GameRun run(Start(), prefs, Quiet(2880, 5120));
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.FramesUntil([&] { return run.http_.Pending() == 0 && PicturesWaiting(run.eng.services) == 0; }));
  run.Settle();
  int kept = 0, template_ = 0;
  // The conditional picks which of the two counters is incremented.
  for (auto* e : Entries(run.objects.vertical->AppsContainer)) (Icon(e)->sprite->bitmap ? kept : template_)++;
  // Icons and the banner share the budget; whichever arrives once it is spent keeps its template.
  const std::size_t icon = std::size_t{832} * 832 * 4;
  const auto* banner = run.objects.vertical->BannerPanel->GetComponent<engine::Image>()->sprite->bitmap.get();
  // The books must match the pixels really held, to the byte: a refused picture may not leave a
  // charge behind.
  EXPECT_EQ(PictureMemoryUsed(run.eng.services), kept * icon + (banner ? banner->rgba.size() : 0));
  EXPECT_LE(PictureMemoryUsed(run.eng.services), kPictureMemoryBudget);
  EXPECT_GT(PictureMemoryUsed(run.eng.services) + icon, kPictureMemoryBudget) << "one more icon would still have fit";
  // Twelve icons take 33,226,752 of the 33,554,432 bytes. A banner that arrives early can cost the
  // twelfth its place, so eleven is the least to expect.
  EXPECT_GE(kept, 11);
  EXPECT_EQ(kept + template_, 20);
  // At least eight icons are refused, but the log says so only once.
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Cross-promotion pictures: the 32 MiB kept for pictures are spent"), 1u);
}

// One way for the feeds to fail: serverDown stops the server after its start, while faults has it
// answer badly or not at all.
struct FeedFault {
  const char* name;
  promo_server::Faults faults;
  bool serverDown;
};

TEST_F(PanelTest, AFeedThatCannotBeLoadedShowsNoConnectionAndLogsWhereAndWhy) {
  promo_server::Faults hang, reset, garbage, error500;
  hang.hang = true;
  reset.reset = true;
  // Arrives in full but is no feed; the panel must treat it like a lost connection.
  garbage.garbageBytes = 10'000'000;
  error500.error500 = true;
  const FeedFault cases[] = {{"server down", {}, true},        {"no answer", hang, false},
                             {"cut halfway", reset, false},    {"10 MB of garbage", garbage, false},
                             {"HTML error 500", error500, false}};
  for (const FeedFault& c : cases) {
    SCOPED_TRACE(c.name);
    // Log and server are renewed for each case, because the exact counts below would otherwise
    // include lines from earlier cases.
    log.lines.clear();
    const std::string base = Start(c.faults);
    if (c.serverDown) server->server->Stop();
    RunOptions o = Quiet();
    // Bounds the case that gets no answer: the request ends by this timeout, and only then can the
    // run settle.
    o.totalTimeoutMs = 2500;
    GameRun run(base, prefs, o);
    run.coin->OpenCrosslinksPanel();
    ASSERT_TRUE(run.Settle());
    CrossLinks* panel = run.objects.vertical;
    EXPECT_FALSE(panel->LoadingAnimation->activeSelf());
    EXPECT_TRUE(panel->NoConnection->activeSelf());
    // No entries at all, also when part of a feed came through before the connection was cut.
    EXPECT_EQ(panel->AppsContainer->children().size(), 0u);
    // The banner keeps its template look.
    EXPECT_FALSE(panel->BannerPanel->GetComponent<engine::Image>()->sprite->bitmap);
    // Each failed feed logs one line with its address and why: two feeds, two lines.
    EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Feed not downloaded: " + base + "CrossPromotionXMLOut.php?"), 1u);
    EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Feed not downloaded: " + base + "BannerXMLOut.php?"), 1u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), std::string()), 0) << "no empty line";
  }
}

// While the feeds hang the rings keep turning at their speeds, but they ask for frames only at
// the rate they are drawn: between two steps the window may sleep.
TEST_F(PanelTest, TheLoadingRingsTurnAtTheirSpeedsAndLetTheWindowSleepBetweenSteps) {
  promo_server::Faults hang;
  hang.hang = true;
  GameRun run(Start(hang), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  run.eng.Frame(1.0 / 60.0);
  CrossLinks* panel = run.objects.vertical;
  ASSERT_TRUE(panel->LoadingAnimation->activeInHierarchy());
  auto* rings = panel->LoadingAnimation->GetComponent<LoadingAnimation>();
  // Taken after the first frame, so only the turning during the half second that follows is
  // measured.
  const float outer = rings->OuterAngle, inner = rings->InnerAngle;
  const engine::Vec2 dot = rings->OuterCircle->children().front()->localPosition;
  run.eng.RunFor(0.5);
  // The outer ring turns 100 degrees a second, -50 in this half second. Subtracting two full turns
  // keeps the dividend negative, so a wrapped angle gives the same result: both -50 and +310 come
  // out as -50.
  EXPECT_NEAR(std::fmod(rings->OuterAngle - outer - 720.0f, 360.0f), -50.0f, 1.0f);
  EXPECT_NEAR(std::fmod(rings->InnerAngle - inner - 720.0f, 360.0f), -40.0f, 1.0f);
  // The angle alone could change without being drawn; a moved dot shows that it reaches the
  // circle.
  EXPECT_NE(rings->OuterCircle->children().front()->localPosition.x, dot.x);
  const auto wake = run.eng.NextWakeIn();
  // The wait is optional and must be present before it is read below.
  ASSERT_TRUE(wake);
  EXPECT_GT(*wake, 0.0) << "the rings ask for every frame the display shows";
  EXPECT_LE(*wake, 1.0 / kLoadingStepsPerSecond + 1e-6);
  EXPECT_TRUE(panel->LoadingAnimation->activeSelf()) << "the hanging feeds ended the loading";
}

TEST_F(PanelTest, AFeedMissingAnElementCreatesNoEntryAndNoNoConnection) {
  promo_server::Faults drop;
  drop.dropElement = "PromoText";
  // Limits the fault to the games feed, so the banner feed stays whole for the last check.
  drop.only = "CrossPromotion";
  GameRun run(Start(drop), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  CrossLinks* panel = run.objects.vertical;
  EXPECT_FALSE(panel->LoadingAnimation->activeSelf());
  // This feed did arrive and only lacks an element, so the panel ends its loading with an empty
  // list and does not blame the connection.
  EXPECT_FALSE(panel->NoConnection->activeSelf());
  EXPECT_EQ(panel->AppsContainer->children().size(), 0u);
  EXPECT_EQ(promo_test::CountStartingWith(log.lines, "Cross links feed not read: record 1 has no element \"PromoText\""), 1u);
  // The banner is a feed of its own and still arrives.
  EXPECT_TRUE(panel->BannerPanel->GetComponent<engine::Image>()->sprite->bitmap);
}

TEST_F(PanelTest, PicturesThatCannotBeShownLeaveTheTemplateLook) {
  promo_server::Faults bad, huge;
  bad.badPng = true;
  huge.hugePng = true;
  // Only paths under /icons/ are spoiled; the feeds and the banner picture are served as usual.
  bad.only = huge.only = "/icons/";
  for (auto [name, faults] : {std::pair{"bad PNG", bad}, std::pair{"10000 x 10000", huge}}) {
    SCOPED_TRACE(name);
    GameRun run(Start(faults), prefs, Quiet());
    run.coin->OpenCrosslinksPanel();
    ASSERT_TRUE(run.Settle());
    const auto entries = Entries(run.objects.vertical->AppsContainer);
    ASSERT_EQ(entries.size(), 5u);
    for (auto* e : entries) {
      // The template's own sprite must still be in place, not an empty one.
      EXPECT_EQ(Icon(e)->sprite->path, "crosspromo/art/icon_placeholder.svg");
      EXPECT_FALSE(Text(e, "AppName").empty());
    }
    // The link comes from the feed and must be set even though the entry's picture failed.
    EXPECT_EQ(entries[2]->GetComponent<CrossLinksAppPanel>()->ButtonURL, "https://games.tilematch.example/solitaire");
    // The JPEG banner is not a PNG and still arrives.
    EXPECT_TRUE(run.objects.vertical->BannerPanel->GetComponent<engine::Image>()->sprite->bitmap);
  }
}

TEST_F(PanelTest, TappingAGameReportsBeforeTheLinkOpensAndThePanelStays) {
  GameRun run(Start(), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  std::vector<std::string> order;
  // Sends log lines into the same list as the opened links, which makes their relative order
  // visible. The fixture's own capture does not see them meanwhile.
  engine::SetLogSink([&](std::string_view l) { order.emplace_back(l); });
  run.eng.services.openUrl = [&](std::string_view url) { order.push_back("open " + std::string(url)); };
  auto entries = Entries(run.objects.vertical->AppsContainer);
  // Goes through the engine's hit test, so it also shows that nothing covers the entry. The banner
  // further down is clicked directly.
  run.eng.TapAt(entries[0]->WorldPosition());
  run.eng.Frame(1.0 / 60.0);
  ASSERT_TRUE(run.Settle());
  const std::string report = "Cross Link Transition Report URL:" + server->base +
                             "ReportReceiver.php?platform=Android&language=English&BundleName=org.tilematch.game"
                             "&ReportType=CrosspromoTransition&TargetBundleName=org.tilematch.garden";
  EXPECT_EQ(order, (std::vector<std::string>{report, "open https://games.tilematch.example/garden"}));
  EXPECT_TRUE(run.objects.vertical->gameObject()->activeSelf());
  // The log line is written before the report is known to have arrived, so the server is asked
  // separately, with a limited wait.
  EXPECT_TRUE(server->server->WaitForRequest(
      "/ReportReceiver.php?platform=Android&language=English&BundleName=org.tilematch.game&ReportType="
      "CrosspromoTransition&TargetBundleName=org.tilematch.garden",
      5));

  order.clear();
  run.objects.vertical->BannerPanel->GetComponent<engine::Button>()->Click();
  // Exactly one report and one link, in that order; this also keeps the two index reads below
  // within range.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_NE(order[0].find("ReportType=BannerTransition&TargetBundleName=org.tilematch.garden"), std::string::npos);
  EXPECT_EQ(order[1], "open https://games.tilematch.example/garden?from=banner");
  // The sink holds a reference to the local list, which is destroyed before the run is, so it is
  // taken out first.
  engine::SetLogSink({});
}

TEST_F(PanelTest, SocialButtonsFollowTheirFlagsAndCloseThePanelBeforeOpening) {
  RunOptions o = Quiet();
  o.settings.crossPromoEnabled = false;
  GameRun run(Start(), prefs, o);
  // Set after the run is built and before the panel opens, because the buttons take their state
  // from the flag as the panel is shown.
  Main::twitterButton() = false;  // as if the scene's settings had it off
  run.coin->OpenCrosslinksPanel();
  run.eng.Frame(1.0 / 60.0);
  engine::GameObject* bar = run.objects.vertical->gameObject()->FindDeep("ButtonsBar");
  EXPECT_FALSE(bar->FindDeep("Twitter")->activeSelf());
  EXPECT_TRUE(bar->FindDeep("Facebook")->activeSelf());
  bool closedFirst = false;
  // Looks at the panel at the very moment the link opens; checking afterwards could not tell which
  // came first. It replaces the recorder of the run, so it fills run.opened itself.
  run.eng.services.openUrl = [&](std::string_view url) {
    closedFirst = !run.objects.vertical->gameObject()->activeSelf();
    run.opened.emplace_back(url);
  };
  bar->FindDeep("Facebook")->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(closedFirst);
  EXPECT_EQ(run.opened, std::vector<std::string>{Main::facebookLink()});
}

TEST_F(PanelTest, FeedUrlCarriesTheDeviceLanguageAndTheBundleIdUnescaped) {
  RunOptions o = Quiet();
  o.language = "Russian";
  o.settings.androidBundleId = "a b&c";
  GameRun run(Start(), prefs, o);
  run.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(run.Settle());
  EXPECT_TRUE(promo_test::Has(log.lines, "Создан URL для загрузки XML данных \"Банера\": " + server->base +
                                             "BannerXMLOut.php?language=Russian&platform=Android&bundlename=a b&c"));
  // The package leaves the id as it is; the space becomes %20 only on the way to the server, while
  // the & stays and goes out as a query separator.
  EXPECT_EQ(Requested("/BannerXMLOut.php?language=Russian&platform=Android&bundlename=a%20b&c"), 1u);
  // Read at the moment the URL is built: a later language shows in the next feed.
  run.eng.services.device.language = "German";
  // Calls the generator directly: the text is checked without another download.
  EXPECT_EQ(run.objects.vertical->crossLinksXMLDownloader->GenerateCrossPromotionXMLDownloadURl(),
            server->base + "CrossPromotionXMLOut.php?language=German&platform=Android&bundlename=a b&c");
}

TEST_F(PanelTest, LoadingIndicatorTurnsClockwiseAtItsTwoSpeeds) {
  promo_server::Faults hang;
  hang.hang = true;
  GameRun run(Start(hang), prefs, Quiet());
  run.coin->OpenCrosslinksPanel();
  run.eng.Frame(1.0 / 60.0);
  auto* anim = run.objects.vertical->LoadingAnimation->GetComponent<LoadingAnimation>();
  const float outer = anim->OuterAngle, inner = anim->InnerAngle;
  const engine::Vec2 dot = anim->OuterCircle->children()[0]->localPosition;
  run.eng.RunFor(0.5);
  // Half a second at 100 and 80 degrees a second; clockwise is negative. The raw difference is
  // compared here, so the angle must not wrap within this time.
  EXPECT_NEAR(anim->OuterAngle - outer, -50.0f, 0.5f);
  EXPECT_NEAR(anim->InnerAngle - inner, -40.0f, 0.5f);
  EXPECT_NE(anim->OuterCircle->children()[0]->localPosition, dot);
}

}  // namespace
