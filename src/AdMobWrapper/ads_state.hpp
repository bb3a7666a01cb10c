#pragma once
// The ads wrapper's part of a run: settings, services, the interstitial slots and counters, the
// rewarded video's ad and flags, every listener, the log switch. The engine owns one in its
// registry, so two runs in one process share no ad, flag or listener. The SDK's handlers hold the
// state of the run that wired them (a thread of the SDK's own has no engine in use); when the run
// ends, the SDK's deliveries stop before any of it goes.
#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/debugger.hpp"

namespace engine {
class Component;
struct Services;
}  // namespace engine

namespace AdMobWrapper {

struct AdsState {
  AdsState() = default;
  /// Stops the SDK's deliveries (waiting for a handler under way), then detaches and releases
  /// every ad. The SDK handed to the run is finished with it.
  ~AdsState();
  AdsState(const AdsState&) = delete;
  AdsState& operator=(const AdsState&) = delete;

  // The SDK (in `wrapper.services`) is declared first, so it goes last.
  AdMobWrapperClass::State wrapper;
  Debugger::State debugger;
  AdMobInterstitial::State interstitial;
  AdMobRewardVideo::State reward;
};

/// The ads state of a run.
AdsState& AdsOf(const engine::Services& run);
/// The ads state of the engine in use on this thread. Without one (a thread of the SDK's, or no
/// engine at all) there is no run to act on: std::logic_error.
AdsState& AdsInUse();
/// A component's: its scene's engine, else the engine in use (a scene built alone in a test).
AdsState& AdsOf(const engine::Component& component);

}  // namespace AdMobWrapper
