// The simulated ads SDK with its real background thread: loads, fill rate, forced failures,
// full-screen shows and closes, banners, and calls back into the SDK from its own events.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"
#include "engine/frame_waker.hpp"

namespace {
using namespace AdMobWrapper::sdk;
using namespace std::chrono_literals;

// Events as they arrive, with the thread they arrived on. Waits are generous bounds, never
// measurements.
class Events {
 public:
  // Runs on whichever thread raised the event. Both vectors grow under one lock, so entry i of
  // threads_ belongs to entry i of seen_, and a waiter woken here finds the new entry already
  // counted.
  void Add(std::string what) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // The returned lambda takes any arguments and drops them, so one helper fits events with and
  // without a payload. It holds a plain pointer to this object, which must therefore outlive the
  // deliveries.
  auto Handler(std::string what) {
    return [this, what](auto&&...) { Add(what); };
  }
  // The count is the total since the object was made, not the number of new events: after two
  // events, WaitFor(3) waits for one more. Extra events also satisfy it, and false means ten
  // seconds passed without reaching the count.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return seen_.size() >= count; });
  }
  // Returns a copy taken under the lock, so a test can compare it while the SDK thread goes on
  // adding.
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Also true when nothing was recorded, so it proves something only after a wait has shown that
  // events arrived.
  bool AllOffThread(std::thread::id main) {
    std::lock_guard lock(mutex_);
    for (auto id : threads_)
      if (id == main) return false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
  std::vector<std::thread::id> threads_;
};

// The delays are short to keep the tests quick but not zero: checks made right after LoadAd, such
// as a banner being visible but not yet loaded, need the load still to be pending.
SimulatedAdsSdkOptions Fast() {
  SimulatedAdsSdkOptions o;
  o.loadDelay = 20ms;
  o.headlessShowTime = 30ms;
  return o;
}

// A template because interstitial and rewarded ads are separate types that share these four event
// names. The failure text becomes part of the entry, as in "failed: No fill"; events that one kind
// alone has are added by the test itself.
template <class Ad>
void Wire(Ad& ad, Events& e) {
  ad.OnAdLoaded.Add(e.Handler("loaded"));
  ad.OnAdFailedToLoad.Add([&e](const std::string& m) { e.Add("failed: " + m); });
  ad.OnAdOpening.Add(e.Handler("opening"));
  ad.OnAdClosed.Add(e.Handler("closed"));
}

TEST(SimulatedSdk, InterstitialLoadsShowsAndClosesWithEventsOnTheSdkThread) {
  SimulatedAdsSdk sdk(Fast());
  Events e;
  auto ad = sdk.CreateInterstitial("int/0");
  Wire(*ad, e);
  ad->OnAdLeavingApplication.Add(e.Handler("leaving"));
  ad->Show();  // not loaded yet: nothing
  EXPECT_FALSE(sdk.ShowingFullScreenAd());
  ad->LoadAd(AdRequestBuilder().AddKeyword("game").Build());
  ASSERT_TRUE(e.WaitFor(1));
  EXPECT_TRUE(ad->IsLoaded());
  ad->Show();
  // No wait is needed here: the ad counts as showing as soon as Show returns, while the "opening"
  // event comes later from the SDK thread.
  ASSERT_TRUE(sdk.ShowingFullScreenAd());
  EXPECT_EQ(sdk.ShowingFullScreenAd()->adUnitId, "int/0");
  EXPECT_EQ(sdk.ShowingFullScreenAd()->kind, FullScreenKind::Interstitial);
  EXPECT_FALSE(ad->IsLoaded());  // a shown ad is used up
  ASSERT_TRUE(sdk.LeaveApplicationFromFullScreenAd());
  // Three entries are "loaded", "opening" and "leaving". Waiting for them before the close keeps
  // the expected order from depending on timing.
  ASSERT_TRUE(e.WaitFor(3));
  EXPECT_TRUE(sdk.CloseFullScreenAd());
  EXPECT_FALSE(sdk.ShowingFullScreenAd());
  // The first close took the ad off the screen, so a second one finds nothing to close and says so
  // by returning false.
  EXPECT_FALSE(sdk.CloseFullScreenAd());
  ASSERT_TRUE(e.WaitFor(4));
  EXPECT_EQ(e.Seen(), (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
  EXPECT_TRUE(e.AllOffThread(std::this_thread::get_id()));
  ASSERT_EQ(sdk.Loads().size(), 1u);
  EXPECT_EQ(sdk.Loads()[0].adUnitId, "int/0");
  EXPECT_EQ(sdk.Loads()[0].request.keywords, std::vector<std::string>{"game"});
}

// A window asleep between frames is woken once an event's handlers have noted it, so the next
// frame raises it; no event, no wake.
TEST(SimulatedSdk, TheFramesAreWokenAfterAnEventsHandlersRan) {
  Events e;
  std::mutex mutex;
  std::condition_variable woken;
  // One snapshot of the recorded events for each wake. A wake that came before the handlers ran
  // would store an empty list, which the check on the first snapshot would catch.
  std::vector<std::vector<std::string>> seenAtWake;
  engine::SetFrameWaker([&] {
    std::lock_guard lock(mutex);
    seenAtWake.push_back(e.Seen());
    woken.notify_all();
  });
  {
    // The inner scope ends the SDK while the waker and the locals it captures by reference still
    // exist; the waker is taken out after that.
    SimulatedAdsSdk sdk(Fast());
    auto ad = sdk.CreateInterstitial("int/0");
    Wire(*ad, e);
    // Longer than the 20 ms load delay, so a wake caused merely by creating and wiring the ad
    // would have time to show up.
    std::this_thread::sleep_for(50ms);
    {
      std::lock_guard lock(mutex);
      EXPECT_TRUE(seenAtWake.empty());
    }
    ad->LoadAd({});
    // The waker needs this mutex to store its snapshot, and the wait tests its condition under the
    // same mutex, so a wake that comes before the wait begins is not missed.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(woken.wait_for(lock, 10s, [&] { return !seenAtWake.empty(); }));
    EXPECT_EQ(seenAtWake.front(), std::vector<std::string>{"loaded"});
  }
  engine::SetFrameWaker({});
}

// Each load is awaited before the next starts, so the last entry is that load's outcome. The three
// steps are: no fill at rate 0, a forced failure that wins over rate 1, then success once the
// single forced failure is spent.
TEST(SimulatedSdk, FillRateAndForcedFailuresDecideLoads) {
  SimulatedAdsSdkOptions o = Fast();
  o.fillRate = 0;
  SimulatedAdsSdk sdk(o);
  Events e;
  auto a = sdk.CreateInterstitial("a");
  Wire(*a, e);
  a->LoadAd({});
  ASSERT_TRUE(e.WaitFor(1));
  EXPECT_EQ(e.Seen().back(), "failed: No fill");
  EXPECT_FALSE(a->IsLoaded());

  sdk.SetFillRate(1);
  sdk.FailNextLoads(1, "network down");
  a->LoadAd({});
  ASSERT_TRUE(e.WaitFor(2));
  EXPECT_EQ(e.Seen().back(), "failed: network down");
  a->LoadAd({});
  ASSERT_TRUE(e.WaitFor(3));
  EXPECT_EQ(e.Seen().back(), "loaded");
}

// Covers two ways to let go of an ad during a load: Destroy while the test still holds the
// pointer, and dropping the last pointer. The 50 ms delay leaves time to do both before either
// load is due.
TEST(SimulatedSdk, ReleasedAdsRaiseNothingAndCountAsNotLoaded) {
  SimulatedAdsSdkOptions o = Fast();
  o.loadDelay = 50ms;
  SimulatedAdsSdk sdk(o);
  Events e;
  auto released = sdk.CreateInterstitial("gone");
  Wire(*released, e);
  released->LoadAd({});
  released->Destroy();
  auto dropped = sdk.CreateInterstitial("dropped");
  Wire(*dropped, e);
  dropped->LoadAd({});
  dropped.reset();  // last owner gone with the load in flight
  // No event is expected, so there is no count to wait for. Waiting for the SDK to go idle gives a
  // wrongly delivered event its chance to arrive before the list is checked.
  ASSERT_TRUE(sdk.WaitUntilIdle(10s));
  EXPECT_TRUE(e.Seen().empty());
  EXPECT_FALSE(released->IsLoaded());
  released->LoadAd({});  // a released ad does not load again
  ASSERT_TRUE(sdk.WaitUntilIdle(10s));
  EXPECT_TRUE(e.Seen().empty());
}

TEST(SimulatedSdk, HeadlessRewardedAdGrantsTheRewardBeforeClosing) {
  SimulatedAdsSdkOptions o = Fast();
  o.headless = true;
  o.reward = {"coins", 2.5};
  SimulatedAdsSdk sdk(o);
  Events e;
  auto ad = sdk.CreateRewardedAd("rew/0");
  Wire(*ad, e);
  ad->OnAdFailedToShow.Add([&e](const std::string& m) { e.Add("failed to show: " + m); });
  Reward got;
  ad->OnUserEarnedReward.Add([&](const Reward& r) {
    // Written on the SDK thread and read by the test without a lock of its own. The Add that
    // follows and the later WaitFor use the same mutex, which makes this value visible to the
    // test.
    got = r;
    e.Add("reward");
  });
  ad->Show();
  // A rewarded ad shown too early reports a failure, unlike the interstitial above, which stays
  // silent. That event is the first of the five counted in this test.
  ASSERT_TRUE(e.WaitFor(1));
  EXPECT_EQ(e.Seen().back(), "failed to show: Ad is not ready");
  ad->LoadAd({});
  ASSERT_TRUE(e.WaitFor(2));
  ad->Show();
  ASSERT_TRUE(e.WaitFor(5));  // opening, then by itself: reward, closed
  EXPECT_EQ(e.Seen(), (std::vector<std::string>{"failed to show: Ad is not ready", "loaded", "opening", "reward", "closed"}));
  EXPECT_EQ(got, (Reward{"coins", 2.5}));
  EXPECT_FALSE(sdk.ShowingFullScreenAd());
  EXPECT_TRUE(e.AllOffThread(std::this_thread::get_id()));
}

TEST(SimulatedSdk, ForcedShowFailureAndAClosedAdWithoutReward) {
  SimulatedAdsSdk sdk(Fast());
  Events e;
  auto ad = sdk.CreateRewardedAd("rew/0");
  Wire(*ad, e);
  ad->OnAdFailedToShow.Add([&e](const std::string& m) { e.Add("failed to show: " + m); });
  ad->OnUserEarnedReward.Add(e.Handler("reward"));
  ad->LoadAd({});
  ASSERT_TRUE(e.WaitFor(1));
  sdk.FailNextShows(1, "broken");
  ad->Show();
  ASSERT_TRUE(e.WaitFor(2));
  EXPECT_TRUE(ad->IsLoaded());  // a failed show does not use the ad up
  ad->Show();
  ASSERT_TRUE(sdk.ShowingFullScreenAd());
  EXPECT_EQ(sdk.ShowingFullScreenAd()->kind, FullScreenKind::Rewarded);
  // The count is three because the forced failure took the second place. "opening" has to be in
  // before the close, or the order of the last two entries would not be settled.
  ASSERT_TRUE(e.WaitFor(3));
  // The reward handler is wired, so a reward granted before the close would take the fourth place
  // and the exact list below would fail.
  sdk.CloseFullScreenAd(/*watchedToEnd=*/false);
  ASSERT_TRUE(e.WaitFor(4));
  EXPECT_EQ(e.Seen(), (std::vector<std::string>{"loaded", "failed to show: broken", "opening", "closed"}));
}

TEST(SimulatedSdk, CloseHandlerMayStartTheNextAdFromTheSdkThread) {
  // As the rewarded-video wrapper does: on close, a new ad is created and loaded at once.
  SimulatedAdsSdkOptions o = Fast();
  o.headless = true;
  SimulatedAdsSdk sdk(o);
  Events e;
  // Guards next, which the close handler sets on the SDK thread and the test reads on its own.
  std::mutex m;
  std::shared_ptr<RewardedAd> next;
  auto first = sdk.CreateRewardedAd("rew/0");
  first->OnAdLoaded.Add(e.Handler("first loaded"));
  first->OnAdClosed.Add([&] {
    auto ad = sdk.CreateRewardedAd("rew/0");
    ad->OnAdLoaded.Add(e.Handler("next loaded"));
    ad->LoadAd({});
    std::lock_guard lock(m);
    // This pointer keeps the new ad alive after the handler returns. With the local one alone, the
    // ad would be dropped with its load in flight and "next loaded" would never arrive.
    next = ad;
  });
  first->LoadAd({});
  ASSERT_TRUE(e.WaitFor(1));
  first->Show();
  ASSERT_TRUE(e.WaitFor(2));
  EXPECT_EQ(e.Seen().back(), "next loaded");
  std::lock_guard lock(m);
  EXPECT_TRUE(next->IsLoaded());
}

TEST(SimulatedSdk, BannersReportSizePositionAndVisibility) {
  SimulatedAdsSdk sdk(Fast());
  Events e;
  auto top = sdk.CreateBanner("ban/0", AdSize::Leaderboard, AdPosition::Top);
  auto bottom = sdk.CreateBanner("ban/1", AdSize::Banner, AdPosition::Bottom);
  top->OnAdLoaded.Add(e.Handler("loaded"));
  top->LoadAd({});
  top->Show();  // shown before the load completes
  // A copy of the state at this moment, in order of creation. The checks on it hold even if the
  // load completes meanwhile; later checks call Banners again to see changes.
  auto banners = sdk.Banners();
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0].adUnitId, "ban/0");
  EXPECT_EQ(banners[0].size, AdSize::Leaderboard);
  EXPECT_EQ(banners[0].position, AdPosition::Top);
  EXPECT_TRUE(banners[0].visible);
  EXPECT_FALSE(banners[0].loaded);
  EXPECT_FALSE(banners[1].visible);
  ASSERT_TRUE(e.WaitFor(1));
  EXPECT_TRUE(sdk.Banners()[0].loaded);
  top->Hide();
  EXPECT_FALSE(sdk.Banners()[0].visible);
  top->Destroy();
  bottom.reset();
  // Destroy on one banner and dropping the last pointer to the other both take it off the list.
  EXPECT_TRUE(sdk.Banners().empty());
}

TEST(SimulatedSdk, StoppingWithLoadsInFlightDropsThemQuietly) {
  Events e;
  std::shared_ptr<InterstitialAd> survivor;
  {
    SimulatedAdsSdkOptions o = Fast();
    // Far longer than the test takes to leave the scope, so the SDK is sure to end with this load
    // still pending.
    o.loadDelay = 10s;
    SimulatedAdsSdk sdk(o);
    survivor = sdk.CreateInterstitial("int/0");
    Wire(*survivor, e);
    survivor->LoadAd({});
  }
  // The ad outlives its SDK: calls are harmless and nothing arrives.
  survivor->LoadAd({});
  survivor->Show();
  EXPECT_FALSE(survivor->IsLoaded());
  EXPECT_TRUE(e.Seen().empty());
}

TEST(SimulatedSdk, ShutdownEndsDeliveriesAlsoWhenAHandlerAsksForIt) {
  SimulatedAdsSdk sdk(Fast());
  Events e;
  auto first = sdk.CreateInterstitial("int/0");
  auto second = sdk.CreateInterstitial("int/1");
  Wire(*second, e);
  // Stopping from the SDK's own thread cannot wait for that thread; it must not hang or throw.
  first->OnAdLoaded.Add([&] {
    sdk.Shutdown();
    // Recorded after Shutdown returns, so this entry shows that the call came back although it was
    // made on the SDK's own thread.
    e.Add("stopped");
  });
  first->LoadAd({});
  ASSERT_TRUE(e.WaitFor(1));
  second->LoadAd({});  // after the stop: never answered
  sdk.Shutdown();      // from here, with the thread already ending
  // A load requested after the stop does not count as pending work; if it did, this would time out
  // and return false.
  EXPECT_TRUE(sdk.WaitUntilIdle(1s));
  EXPECT_EQ(e.Seen(), std::vector<std::string>{"stopped"});
  EXPECT_FALSE(second->IsLoaded());
}

TEST(SdkEvent, HandlersAddedAndRemovedWhileAnotherThreadRaises) {
  Event<int> ev;
  // Atomic because handlers run on the thread that raises: the raiser during the loop, the test
  // itself for the last Raise.
  std::atomic<long> sum{0};
  std::atomic<bool> stop{false};
  std::thread raiser([&] {
    while (!stop) ev.Raise(1);
  });
  // How many raises meet a short-lived handler depends on timing, so the loop checks no sum. It is
  // there to make Add and Remove overlap with Raise 2000 times.
  for (int i = 0; i < 2000; ++i) {
    auto token = ev.Add([&](int v) { sum += v; });
    ev.Remove(token);
  }
  const auto kept = ev.Add([&](int v) { sum += v; });
  stop = true;
  // After the join no other thread raises, and one handler is left. The sum therefore grows by
  // exactly 5 for Raise(5).
  raiser.join();
  EXPECT_TRUE(ev.HasHandlers());
  const long before = sum;
  ev.Raise(5);
  EXPECT_EQ(sum, before + 5);
  ev.Remove(kept);
  ev.Remove(kept);  // unknown tokens are ignored
  EXPECT_FALSE(ev.HasHandlers());
}

}  // namespace
