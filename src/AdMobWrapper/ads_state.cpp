#include "AdMobWrapper/ads_state.hpp"

#include <stdexcept>

#include "engine/engine.hpp"

namespace AdMobWrapper {

AdsState::~AdsState() {
  // Deliveries end first: a handler on the SDK's thread holds this state and may be running.
  if (wrapper.services.sdk) wrapper.services.sdk->Shutdown();
  AdMobInterstitial::ReleaseSlots(*this);
  AdMobRewardVideo::Release(*this);
}

AdsState& AdsOf(const engine::Services& run) { return run.registry.Get<AdsState>(); }

AdsState& AdsInUse() {
  engine::Engine* e = engine::Engine::InUse();
  if (!e) throw std::logic_error("the ads wrapper was used with no engine running on this thread");
  return AdsOf(e->services);
}

AdsState& AdsOf(const engine::Component& component) {
  if (engine::Engine* e = component.runEngine()) return AdsOf(e->services);
  return AdsInUse();  // says there is no run
}

}  // namespace AdMobWrapper
