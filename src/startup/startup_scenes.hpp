#pragma once
// The two scenes before the game: the privacy-policy consent (first) and the splash (second).
#include <string>

#include "engine/engine.hpp"
#include "startup/consent.hpp"

namespace startup {

inline constexpr const char* kConsentSceneName = "PrivacyPolicy";
inline constexpr const char* kSplashSceneName = "Splash";

struct StartupConfig {
  std::string privacyPolicyUrl = kDefaultPrivacyPolicyUrl;
};

/// Registers the consent scene and the splash; call before the game scene is registered, so
/// that they take positions 0 and 1.
void RegisterStartupScenes(engine::Engine& eng, const StartupConfig& config = {});

/// Starts the run at its first scene and goes through start-up as a player would: on a fresh
/// store it taps the consent dialog's accept button. Runs frames of `step` until the game scene
/// is loaded or `maxSeconds` of game time have passed; true when the game scene is there.
bool PassStartup(engine::Engine& eng, double step = 1.0 / 60.0, double maxSeconds = 10.0);

}  // namespace startup
