#include "AdMobWrapper/debugger.hpp"

#include "AdMobWrapper/ads_state.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

std::atomic<bool>& Debugger::debugging() { return AdMobWrapper::AdsInUse().debugger.debugging; }

void Debugger::Log(std::string_view msg) {
  // No run on this thread: no settings that could have switched the log on.
  if (engine::Engine::InUse()) Log(AdMobWrapper::AdsInUse(), msg);
}

void Debugger::Log(const AdMobWrapper::AdsState& ads, std::string_view msg) {
  if (ads.debugger.debugging.load(std::memory_order_relaxed)) engine::Log(msg);
}
