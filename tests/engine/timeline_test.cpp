/*
 * Drives a timeline by hand in chosen time steps and checks when delayed calls, value tweens and
 * coroutine routines run, in what order, and what stops them. Callbacks and routine bodies write
 * through references into locals of the test, which are compared afterwards. Work falls due as
 * Advance, or the engine's Frame and RunFor, moves game time. Start is different: it runs a
 * routine at once, up to its first wait that really suspends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"

using namespace engine;

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

TEST(Timeline, CompletionsFallingDueInOneFrameRunInDueOrderThenCreationOrder) {
  Timeline tl;
  std::vector<std::string> order;
  // All of these fall due inside the same 0.5 s frame.
  tl.DelayedCall(0.30f, [&] { order.push_back("call 0.30"); });
  // Ties with the call below at 0.10 s and wins by being created first, while the 0.30 s call
  // above, created before both, still runs last. The tween has no update callback, yet its
  // completion must run.
  tl.Value(0, 1, 0.10f, nullptr, [&] { order.push_back("value 0.10"); });
  tl.DelayedCall(0.10f, [&] { order.push_back("call 0.10"); });
  tl.Value(0, 1, 0.20f, [](float) {}, [&] { order.push_back("value 0.20"); });
  tl.Advance(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"value 0.10", "call 0.10", "value 0.20", "call 0.30"}));
}

TEST(Timeline, CompletionAddingWorkThatIsAlreadyDueRunsItInTheSameFrame) {
  Timeline tl;
  std::vector<int> order;
  tl.DelayedCall(0.1f, [&] {
    order.push_back(1);
    // A zero delay added from inside a completion is due at once, but it queues behind the call
    // already waiting for 0.1 s, hence 1, 2, 3.
    tl.DelayedCall(0.0f, [&] { order.push_back(3); });
  });
  tl.DelayedCall(0.1f, [&] { order.push_back(2); });
  tl.Advance(0.2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Timeline, CancelAllRunsNoCompletionAndCancelledCallNeverRuns) {
  Timeline tl;
  int completions = 0;
  float lastValue = -1;
  tl.Value(0, 10, 1.0f, [&](float v) { lastValue = v; }, [&] { ++completions; });
  tl.DelayedCall(0.5f, [&] { ++completions; });
  // A quarter of the 1 s tween from 0 to 10 gives 2.5, and the 0.5 s call is still pending, so
  // CancelAll meets both unfinished.
  tl.Advance(0.25);
  EXPECT_NEAR(lastValue, 2.5f, 1e-4);
  tl.CancelAll();
  // 120 frames are 2 s, well past both due times, so anything that survived the cancel would show
  // up here.
  for (int i = 0; i < 120; ++i) tl.Advance(kFrame);
  EXPECT_EQ(completions, 0);
  EXPECT_NEAR(lastValue, 2.5f, 1e-4);

  bool ran = false, other = false;
  const int id = tl.DelayedCall(0.2f, [&] { ran = true; });
  tl.DelayedCall(0.2f, [&] { other = true; });
  tl.Cancel(id);
  tl.Cancel(9999);  // unknown ids are harmless
  tl.Advance(1.0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(other);
}

TEST(Timeline, ValueTweenEndsExactlyOnItsTarget) {
  Timeline tl;
  std::vector<float> seen;
  tl.Value(1.0f, 0.0f, 0.1f, [&](float v) { seen.push_back(v); });
  // Ten frames are about 0.167 s, past the 0.1 s tween, so the last step overshoots. The final
  // value must still be exactly 0, not an extrapolated negative one.
  for (int i = 0; i < 10; ++i) tl.Advance(kFrame);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0.0f);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
}

TEST(Timeline, TweenOfADestroyedObjectIsDroppedWithoutCompletion) {
  Engine eng;
  eng.RegisterScene("s", [](Scene&) {});
  eng.LoadScene(0);
  GameObject* o = eng.scene()->root()->AddChild("card");
  bool done = false;
  eng.timeline().Scale(o, {0, 0}, 0.6f, [&] { done = true; });
  // One frame puts the tween under way before its object goes; the following 1 s would be more
  // than enough to finish the 0.6 s tween.
  eng.Frame(kFrame);
  eng.scene()->Destroy(o);
  eng.RunFor(1.0);
  EXPECT_FALSE(done);
}

namespace {
// The parameters are references kept in the coroutine frame, so the caller's variables and the
// timeline must outlive the routine. A result of -1 in the tests means that the wait has not
// ended.
Routine WaitThenMark(double& markedAt, int& frameAt, Timeline& tl) {
  co_await WaitSeconds{1.5f};
  markedAt = tl.Now();
  frameAt = static_cast<int>(tl.Frame());
}
Routine CountFrames(std::vector<std::uint64_t>& frames, Timeline& tl) {
  for (int i = 0; i < 3; ++i) {
    co_await WaitFrames{2};
    frames.push_back(tl.Frame());
  }
}
}  // namespace

TEST(Routine, WaitOfOneAndAHalfSecondsSpansNinetyFixedFramesOfGameTime) {
  Timeline tl;
  double markedAt = -1;
  int frameAt = -1;
  tl.Start(WaitThenMark(markedAt, frameAt, tl));
  // Wall time plays no part: a long real pause between frames changes nothing.
  for (int i = 0; i < 89; ++i) tl.Advance(kFrame);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(frameAt, -1);
  // The 90th step. Adding 1/60 ninety times need not give exactly 1.5 in floating point, yet the
  // wait must end on this frame and not on the next.
  tl.Advance(kFrame);
  EXPECT_EQ(frameAt, 90);
  EXPECT_NEAR(markedAt, 1.5, 1e-6);
  EXPECT_EQ(tl.RoutineCount(), 0u);
}

TEST(Routine, FrameWaitsAndOwnerDeath) {
  Timeline tl;
  std::vector<std::uint64_t> frames;
  tl.Start(CountFrames(frames, tl));
  for (int i = 0; i < 10; ++i) tl.Advance(kFrame);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{2, 4, 6}));

  auto owner = std::make_shared<int>(0);
  double markedAt = -1;
  int frameAt = -1;
  tl.Start(WaitThenMark(markedAt, frameAt, tl), owner);
  // Leaves the routine 0.5 s short of its wake-up; the second full second would pass it if the
  // owner were still alive.
  tl.Advance(1.0);
  owner.reset();  // the routine dies with its owner, never resumed
  tl.Advance(1.0);
  EXPECT_EQ(frameAt, -1);
  EXPECT_EQ(tl.RoutineCount(), 0u);
}

TEST(Routine, RoutineAndDelayedCallDueTogetherRunInCreationOrder) {
  Timeline tl;
  std::vector<std::string> order;
  // The body reaches its captures through the lambda object, not through the coroutine frame, so
  // the lambda is a named local that lives until the routine has ended.
  auto r = [&]() -> Routine {
    co_await WaitSeconds{0.5f};
    order.push_back("routine");
  };
  tl.DelayedCall(0.5f, [&] { order.push_back("call before"); });
  tl.Start(r());
  tl.DelayedCall(0.5f, [&] { order.push_back("call after"); });
  tl.Advance(0.6);
  EXPECT_EQ(order, (std::vector<std::string>{"call before", "routine", "call after"}));
}

namespace {
/// Counts once a second until cancelled; the guard records that its frame was destroyed.
Routine Tick(int& ticks, bool& cleanedUp) {
  struct Guard {
    bool& flag;
    ~Guard() { flag = true; }
  } guard{cleanedUp};
  for (;;) {
    co_await WaitSeconds{1.0f};
    ++ticks;
  }
}
}  // namespace

TEST(Routine, CancelledByHandleEndsWithoutResumingAndRunsItsScopeGuards) {
  Timeline tl;
  int ticks = 0;
  bool cleaned = false;
  RoutineHandle h = tl.Start(Tick(ticks, cleaned));
  EXPECT_TRUE(h.Running());
  tl.Advance(2.5);  // one frame: only one wait falls due per resume
  tl.Advance(1.0);
  EXPECT_EQ(ticks, 2);
  h.Cancel();
  EXPECT_FALSE(h.Running());
  EXPECT_TRUE(cleaned);
  tl.Advance(5.0);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(tl.RoutineCount(), 0u);
  EXPECT_EQ(tl.NextDueIn(), std::nullopt);  // no stale wake-up left behind
  h.Cancel();  // a stale handle does nothing
  // A handle that was never given a routine behaves like a finished one: it is not running and
  // cancelling it does nothing.
  RoutineHandle none;
  EXPECT_FALSE(none.Running());
  none.Cancel();
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItFinishesOrIsCancelled) {
  Timeline tl;
  std::vector<std::string> order;
  auto work = [&](float s, std::string name) -> Routine {
    co_await WaitSeconds{s};
    order.push_back(name);
  };
  // Writes the wake-up time in whole tenths of a second, so 1.1 s reads as 11.
  auto waiter = [&](RoutineHandle target, std::string name) -> Routine {
    co_await target;
    order.push_back(name + " at " + std::to_string(static_cast<int>(tl.Now() * 10)));
  };
  RoutineHandle slow = tl.Start(work(1.0f, "slow done"));
  tl.Start(waiter(slow, "after slow"));
  RoutineHandle never = tl.Start(work(10.0f, "never"));
  tl.Start(waiter(never, "after cancel"));
  tl.Start(waiter(RoutineHandle{}, "after nothing"));  // nothing to wait for: goes straight on
  EXPECT_EQ(order, (std::vector<std::string>{"after nothing at 0"}));
  tl.Advance(0.5);
  // Cancelled at 0.5 s, but the waiter reports 6: it is resumed by the next Advance, not from
  // inside Cancel. The routine that finishes by itself at 1.1 s wakes its waiter within that same
  // frame.
  never.Cancel();
  tl.Advance(0.1);
  tl.Advance(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"after nothing at 0", "after cancel at 6", "slow done", "after slow at 11"}));
  EXPECT_EQ(tl.RoutineCount(), 0u);
}

TEST(Routine, ARoutineThatCancelsItselfEndsAtItsNextWait) {
  Timeline tl;
  RoutineHandle self;
  int steps = 0;
  auto body = [&]() -> Routine {
    // This first wait lets Start return and fill in the handle. Without it the body would cancel a
    // still empty handle and run on to a third step.
    co_await WaitFrames{1};
    ++steps;
    self.Cancel();
    EXPECT_FALSE(self.Running());
    ++steps;  // still runs up to the wait
    co_await WaitFrames{1};
    ++steps;
  };
  self = tl.Start(body());
  for (int i = 0; i < 4; ++i) tl.Advance(kFrame);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(tl.RoutineCount(), 0u);
}

TEST(Routine, OwnerDeathWakesItsWaiters) {
  Timeline tl;
  auto owner = std::make_shared<int>(0);
  int ticks = 0;
  bool cleaned = false;
  RoutineHandle h = tl.Start(Tick(ticks, cleaned), owner);
  bool woke = false;
  auto waiter = [&]() -> Routine {
    co_await h;
    woke = true;
  };
  tl.Start(waiter());
  tl.Advance(1.0);
  owner.reset();
  // A single short frame must both destroy the ownerless routine and resume its waiter; the tick
  // count stays at 1 because the routine itself is not resumed.
  tl.Advance(kFrame);
  EXPECT_TRUE(cleaned);
  EXPECT_TRUE(woke);
  EXPECT_EQ(ticks, 1);
}
