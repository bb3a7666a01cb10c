/*
 * Plays the part of an ads SDK inside the process: loads finish, ads open and close, and events
 * fire from a queue of timed tasks. The ads share one `Core`; their calls change its state under
 * the mutex and post a task, which `RaiseDue` later runs with the mutex released. In real time a
 * `RealTimeRunner` drives the queue; with `gameClock` set, the caller has to drive it through
 * `Pump`. At most one full-screen ad is showing at a time, and it holds that place until
 * `CloseShowing` runs. `Shutdown` empties the queue and later tasks are refused.
 */
#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>

#include "engine/frame_waker.hpp"
#include "engine/real_time_runner.hpp"

namespace AdMobWrapper::sdk {
namespace {
using Clock = std::chrono::steady_clock;
// Named ahead of `Core`, whose `Showing` record points at these ads, while their own code needs
// `Core` complete.
class SimBanner;
class SimInterstitial;
class SimRewarded;
enum class FailKind { Banner, Interstitial, Rewarded };
}  // namespace

// Everything shared by the SDK object, its ads and the background thread. One mutex guards
// all of it; events are raised with the mutex released, since handlers call back in.
struct SimulatedAdsSdk::Core {
  // `options` is declared before `rng`, so the seed is read from the member already filled. The
  // same seed and the same order of loads give the same fill results.
  explicit Core(SimulatedAdsSdkOptions o) : options(std::move(o)), rng(options.seed) {}

  // The full-screen ad on display. Only the pointer matching `kind` is set, and it is weak, so the
  // game may drop the ad while it shows; closing then raises no event.
  struct Showing {
    FullScreenKind kind;
    std::string adUnitId;
    std::weak_ptr<SimInterstitial> interstitial;
    std::weak_ptr<SimRewarded> rewarded;
    std::uint64_t serial;
  };

  SimulatedAdsSdkOptions options;
  mutable std::mutex mutex;
  // Signalled when a task is queued or finished and at shutdown; `WaitUntilIdle` waits on it.
  mutable std::condition_variable changed;
  /// Due times in seconds on the SDK's clock: the game's, or real time since the SDK was made.
  std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> queue;
  const Clock::time_point epoch = Clock::now();
  double gameSeconds = 0;  ///< the game time of the last Pump, on the game's clock
  // Second half of the queue key: tasks due at the same instant run in the order they were posted.
  std::uint64_t nextSeq = 0;
  bool stopping = false;
  // True while a task runs outside the mutex. The task has left the queue by then, so an empty
  // queue alone does not mean idle.
  bool running = false;
  // Stays null with `gameClock`, where `Pump` does the work.
  std::unique_ptr<engine::RealTimeRunner> runner;

  std::mt19937_64 rng;
  int failLoads = 0;
  std::string failLoadMessage;
  int failShows = 0;
  std::string failShowMessage;
  std::optional<std::string> appId;
  std::vector<LoadRecord> loads;
  std::uint64_t nextBanner = 0;
  std::map<std::uint64_t, BannerState> banners;
  std::optional<Showing> showing;
  std::uint64_t showSerial = 0;

  // Caller holds the mutex.
  double NowLocked() const {
    return options.gameClock ? gameSeconds : std::chrono::duration<double>(Clock::now() - epoch).count();
  }

  // Caller holds the mutex.
  void PostLocked(Clock::duration delay, std::function<void()> task) {
    if (stopping) return;
    // The key is an absolute due time: posted at 2.0 s with a delay of 0.5 s, the task is due at
    // 2.5 s.
    queue.emplace(std::make_pair(NowLocked() + std::chrono::duration<double>(delay).count(), nextSeq++), std::move(task));
    changed.notify_all();
    if (runner) runner->Wake();
  }

  // Caller holds the mutex: decides a load's outcome at the moment it is asked for.
  std::optional<std::string> LoadFailureLocked(FailKind kind) {
    // A forced failure is decided first and leaves the `failLoads` count and the generator
    // untouched; a counted failure also draws no random number.
    const bool forced = (kind == FailKind::Banner && options.failBannerLoads) ||
                        (kind == FailKind::Interstitial && options.failInterstitialLoads) ||
                        (kind == FailKind::Rewarded && options.failRewardedLoads);
    if (forced) return std::string("Forced failure");
    if (failLoads > 0) {
      --failLoads;
      return failLoadMessage;
    }
    // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1. A fill rate
    // of 1 therefore fills every load that gets here, and 0 fills none.
    const double u = static_cast<double>(rng() >> 11) * 0x1.0p-53;
    if (u < options.fillRate) return std::nullopt;
    return std::string("No fill");
  }

  // The runner's pump: raises every event that is due, then says when the next one is. What the
  // events noted is the game's to raise in a frame, so a window asleep is woken for one.
  std::optional<Clock::time_point> RunDue() {
    bool raised = false;
    const std::optional<double> next = RaiseDue(raised);
    if (raised) engine::WakeFrames();
    if (!next) return std::nullopt;
    return epoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*next));
  }

  // Runs due tasks one by one, looking at the queue afresh after each, since a task may post
  // another or shut the SDK down. Returns the next due time, or nothing when the queue is empty or
  // stopping; `raised` is set once a task has been taken.
  std::optional<double> RaiseDue(bool& raised) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stopping || queue.empty()) return std::nullopt;
      auto first = queue.begin();
      const double due = first->first.first;
      if (due > NowLocked()) return due;
      raised = true;
      // Taken out of the queue before the mutex is released, because other threads may post to the
      // queue or clear it while the task runs.
      auto task = std::move(first->second);
      queue.erase(first);
      running = true;
      lock.unlock();
      task();
      // Destroys the captures while the mutex is still free and before `running` says the work is
      // over.
      task = nullptr;
      lock.lock();
      running = false;
      changed.notify_all();
    }
  }

  bool CloseShowing(std::optional<std::uint64_t> serial, bool watchedToEnd);
};

namespace {
using Core = SimulatedAdsSdk::Core;

// A load finishes on the background thread; a newer load or a release makes it moot.
template <class Ad>
void StartLoad(Core& core, Ad& ad, const AdRequest& request, std::function<void(bool)> onDoneLocked = {}) {
  std::lock_guard lock(core.mutex);
  if (ad.destroyed || core.stopping) return;
  // Recorded before the outcome is known, so failed loads are listed as well.
  core.loads.push_back({ad.adUnitId, request});
  ad.loaded = false;
  // Each load gets a new number. If `LoadAd` is called twice in a row, the tasks hold 1 and 2; the
  // first finds 2 in the ad and returns without an event, so only the second reports.
  const std::uint64_t generation = ++ad.generation;
  // Settled now, so a later `SetFillRate` or `FailNextLoads` does not change a load already under
  // way.
  auto failure = core.LoadFailureLocked(Ad::kKind);
  std::weak_ptr<Ad> weak = std::static_pointer_cast<Ad>(ad.shared_from_this());
  core.PostLocked(core.options.loadDelay, [&core, weak, generation, failure, onDoneLocked] {
    // Declared outside the locked block on purpose: if this is the last reference, it is dropped
    // after the mutex is released. `~SimBanner` locks the same mutex and would deadlock otherwise.
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(core.mutex);
      if (self->destroyed || self->generation != generation) return;
      self->loaded = !failure;
      if (onDoneLocked) onDoneLocked(!failure);
    }
    if (failure)
      self->OnAdFailedToLoad.Raise(*failure);
    else
      self->OnAdLoaded.Raise();
  });
}

// What the overlay can see of a banner lives in `Core::banners` under `id_`, not in this object.
// Once `Destroy` has erased that entry, `Show` and `Hide` find nothing and do nothing.
class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  static constexpr FailKind kKind = FailKind::Banner;
  SimBanner(std::shared_ptr<Core> core, std::string unit, std::uint64_t id)
      : core_(std::move(core)), adUnitId(std::move(unit)), id_(id) {}
  ~SimBanner() override {
    std::lock_guard lock(core_->mutex);
    core_->banners.erase(id_);
  }
  void LoadAd(const AdRequest& request) override {
    // Called by `StartLoad` with the mutex held, so it edits the map directly and must not lock.
    // The raw `this` holds because the task keeps the banner alive during the call.
    StartLoad(*core_, *this, request, [this](bool ok) {
      if (auto it = core_->banners.find(id_); it != core_->banners.end()) it->second.loaded = ok;
    });
  }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Destroy() override {
    std::lock_guard lock(core_->mutex);
    // Makes a load still in the queue end without an event and later `LoadAd` calls return at
    // once.
    destroyed = true;
    core_->banners.erase(id_);
  }

  std::shared_ptr<Core> core_;
  std::string adUnitId;
  bool loaded = false, destroyed = false;
  std::uint64_t generation = 0;

 private:
  void SetVisible(bool visible) {
    std::lock_guard lock(core_->mutex);
    if (auto it = core_->banners.find(id_); it != core_->banners.end()) it->second.visible = visible;
  }
  std::uint64_t id_;
};

class SimInterstitial final : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
 public:
  static constexpr FailKind kKind = FailKind::Interstitial;
  SimInterstitial(std::shared_ptr<Core> core, std::string unit) : core_(std::move(core)), adUnitId(std::move(unit)) {}
  void LoadAd(const AdRequest& request) override { StartLoad(*core_, *this, request); }
  bool IsLoaded() const override {
    std::lock_guard lock(core_->mutex);
    return loaded && !destroyed;
  }
  void Show() override {
    std::lock_guard lock(core_->mutex);
    if (!loaded || destroyed || core_->showing) return;  // the SDK only logs "not ready"
    // One load pays for one show; the ad needs another `LoadAd` before it can show again.
    loaded = false;
    const std::uint64_t serial = ++core_->showSerial;
    core_->showing = Core::Showing{FullScreenKind::Interstitial, adUnitId, weak_from_this(), {}, serial};
    std::weak_ptr<SimInterstitial> weak = weak_from_this();
    Core& core = *core_;
    // Posted rather than raised here, since handlers may call back into the SDK and the mutex is
    // held. It goes in before the headless close, so opening comes first even when the show time
    // is zero.
    core_->PostLocked({}, [&core, weak] {
      if (auto self = weak.lock(); self && self->Alive()) self->OnAdOpening.Raise();
    });
    if (core_->options.headless)
      core_->PostLocked(core_->options.headlessShowTime, [&core, serial] { core.CloseShowing(serial, true); });
  }
  void Destroy() override {
    std::lock_guard lock(core_->mutex);
    // `Core::showing` is left alone: an ad destroyed on screen keeps its place until it is closed,
    // and its remaining events are withheld by the `Alive` checks.
    destroyed = true;
    loaded = false;
  }
  // Takes the mutex itself, so call it only from code that does not hold it, as the queued tasks
  // do.
  bool Alive() const {
    std::lock_guard lock(core_->mutex);
    return !destroyed;
  }

  std::shared_ptr<Core> core_;
  std::string adUnitId;
  bool loaded = false, destroyed = false;
  std::uint64_t generation = 0;
};

class SimRewarded final : public RewardedAd, public std::enable_shared_from_this<SimRewarded> {
 public:
  static constexpr FailKind kKind = FailKind::Rewarded;
  SimRewarded(std::shared_ptr<Core> core, std::string unit) : core_(std::move(core)), adUnitId(std::move(unit)) {}
  void LoadAd(const AdRequest& request) override { StartLoad(*core_, *this, request); }
  bool IsLoaded() const override {
    std::lock_guard lock(core_->mutex);
    return loaded;
  }
  void Show() override {
    std::lock_guard lock(core_->mutex);
    std::weak_ptr<SimRewarded> weak = weak_from_this();
    Core& core = *core_;
    std::optional<std::string> failure;
    // The forced failure is tested before readiness, so it is used up even by an ad that is not
    // loaded. A refused show leaves `loaded` as it was: after `FailNextShows(1)`, a loaded ad
    // fails once and can show on the next call.
    if (core.failShows > 0) {
      --core.failShows;
      failure = core.failShowMessage;
    } else if (!loaded) {
      failure = "Ad is not ready";
    } else if (core.showing) {
      failure = "Another ad is showing";
    }
    if (failure) {
      core.PostLocked({}, [weak, message = *failure] {
        if (auto self = weak.lock()) self->OnAdFailedToShow.Raise(message);
      });
      return;
    }
    loaded = false;
    const std::uint64_t serial = ++core.showSerial;
    core.showing = Core::Showing{FullScreenKind::Rewarded, adUnitId, {}, weak, serial};
    core.PostLocked({}, [weak] {
      if (auto self = weak.lock()) self->OnAdOpening.Raise();
    });
    if (core.options.headless)
      core.PostLocked(core.options.headlessShowTime, [&core, serial] { core.CloseShowing(serial, true); });
  }

  std::shared_ptr<Core> core_;
  std::string adUnitId;
  bool loaded = false, destroyed = false;  // a rewarded ad is never released, only replaced
  std::uint64_t generation = 0;
};
}  // namespace

// Both ways of closing end here: the headless timer passes the serial of its own show,
// `CloseFullScreenAd` passes none and closes whatever is up. Returns false when there was nothing
// to close.
bool SimulatedAdsSdk::Core::CloseShowing(std::optional<std::uint64_t> serial, bool watchedToEnd) {
  std::lock_guard lock(mutex);
  // A timer left over from an earlier show must not close a later one: if show 1 was closed by
  // hand and show 2 is up, the timer's serial 1 differs from 2 and the call does nothing.
  if (!showing || (serial && showing->serial != *serial)) return false;
  Showing closed = std::move(*showing);
  showing.reset();
  // The ad leaves the screen at once; its events follow on the background thread.
  PostLocked({}, [closed, watchedToEnd, reward = options.reward] {
    if (closed.kind == FullScreenKind::Rewarded) {
      if (auto ad = closed.rewarded.lock()) {
        // The reward comes before the closed event, and its value is the one configured when the
        // ad was closed. An ad closed early raises only the closed event.
        if (watchedToEnd) ad->OnUserEarnedReward.Raise(reward);
        ad->OnAdClosed.Raise();
      }
    } else if (auto ad = closed.interstitial.lock(); ad && ad->Alive()) {
      ad->OnAdClosed.Raise();
    }
  });
  return true;
}

SimulatedAdsSdk::SimulatedAdsSdk(SimulatedAdsSdkOptions options) : core_(std::make_shared<Core>(std::move(options))) {
  // The runner belongs to `Core`, so its callback holds a plain pointer; a shared one would make
  // `Core` keep itself alive.
  if (!core_->options.gameClock)
    core_->runner = std::make_unique<engine::RealTimeRunner>([core = core_.get()] { return core->RunDue(); });
}

void SimulatedAdsSdk::Pump(double seconds) {
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->options.gameClock) return;
    // The clock never runs backwards: `Pump(5)` followed by `Pump(3)` leaves it at 5. The lock
    // ends with this block because `RaiseDue` takes the mutex itself.
    core_->gameSeconds = std::max(core_->gameSeconds, seconds);
  }
  bool raised = false;
  core_->RaiseDue(raised);
}

SimulatedAdsSdk::~SimulatedAdsSdk() { Shutdown(); }

void SimulatedAdsSdk::Shutdown() {
  {
    // The lock covers only this block: a task under way needs the mutex to finish, so stopping the
    // runner with it held could wait forever.
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
    core_->queue.clear();
    core_->changed.notify_all();
  }
  // A handler cannot wait for its own thread; the thread ends once that handler returns.
  if (core_->runner) core_->runner->Stop();
}

void SimulatedAdsSdk::Initialize(std::string_view appId) {
  std::lock_guard lock(core_->mutex);
  core_->appId = std::string(appId);
}

std::shared_ptr<BannerView> SimulatedAdsSdk::CreateBanner(std::string adUnitId, AdSize size, AdPosition position) {
  std::lock_guard lock(core_->mutex);
  const std::uint64_t id = core_->nextBanner++;
  // The unit name is copied here and moved only on the next line. Ids count upwards, so `Banners`
  // lists the banners in the order they were created.
  core_->banners.emplace(id, BannerState{adUnitId, size, position, false, false});
  return std::make_shared<SimBanner>(core_, std::move(adUnitId), id);
}

std::shared_ptr<InterstitialAd> SimulatedAdsSdk::CreateInterstitial(std::string adUnitId) {
  return std::make_shared<SimInterstitial>(core_, std::move(adUnitId));
}

std::shared_ptr<RewardedAd> SimulatedAdsSdk::CreateRewardedAd(std::string adUnitId) {
  return std::make_shared<SimRewarded>(core_, std::move(adUnitId));
}

std::optional<std::string> SimulatedAdsSdk::InitializedAppId() const {
  std::lock_guard lock(core_->mutex);
  return core_->appId;
}

void SimulatedAdsSdk::SetFillRate(double fillRate) {
  std::lock_guard lock(core_->mutex);
  core_->options.fillRate = fillRate;
}

void SimulatedAdsSdk::FailNextLoads(int count, std::string message) {
  std::lock_guard lock(core_->mutex);
  // Replaces whatever count was left rather than adding to it, and the count is shared by all
  // three kinds of ad.
  core_->failLoads = count;
  core_->failLoadMessage = std::move(message);
}

void SimulatedAdsSdk::FailNextShows(int count, std::string message) {
  std::lock_guard lock(core_->mutex);
  // Read by rewarded ads only; an interstitial that cannot show stays silent.
  core_->failShows = count;
  core_->failShowMessage = std::move(message);
}

void SimulatedAdsSdk::SetReward(Reward reward) {
  std::lock_guard lock(core_->mutex);
  core_->options.reward = std::move(reward);
}

SimulatedAdsSdkOptions SimulatedAdsSdk::Options() const {
  std::lock_guard lock(core_->mutex);
  return core_->options;
}

std::vector<BannerState> SimulatedAdsSdk::Banners() const {
  std::lock_guard lock(core_->mutex);
  std::vector<BannerState> out;
  for (const auto& [id, state] : core_->banners) out.push_back(state);
  return out;
}

std::optional<FullScreenState> SimulatedAdsSdk::ShowingFullScreenAd() const {
  std::lock_guard lock(core_->mutex);
  if (!core_->showing) return std::nullopt;
  return FullScreenState{core_->showing->kind, core_->showing->adUnitId};
}

bool SimulatedAdsSdk::CloseFullScreenAd(bool watchedToEnd) { return core_->CloseShowing(std::nullopt, watchedToEnd); }

bool SimulatedAdsSdk::LeaveApplicationFromFullScreenAd() {
  std::lock_guard lock(core_->mutex);
  // The ad stays on screen: leaving the application closes nothing. A rewarded ad has no such
  // event, hence the refusal.
  if (!core_->showing || core_->showing->kind != FullScreenKind::Interstitial) return false;
  core_->PostLocked({}, [weak = core_->showing->interstitial] {
    if (auto ad = weak.lock(); ad && ad->Alive()) ad->OnAdLeavingApplication.Raise();
  });
  return true;
}

std::vector<LoadRecord> SimulatedAdsSdk::Loads() const {
  std::lock_guard lock(core_->mutex);
  return core_->loads;
}

bool SimulatedAdsSdk::WaitUntilIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(core_->mutex);
  // Tasks not yet due count as work, including a headless ad's pending close. With `gameClock` the
  // queue drains only while another thread pumps, and a call from inside a handler waits out the
  // timeout, since `running` stays true until that handler returns.
  return core_->changed.wait_for(lock, timeout, [&] { return core_->queue.empty() && !core_->running; });
}

}  // namespace AdMobWrapper::sdk
