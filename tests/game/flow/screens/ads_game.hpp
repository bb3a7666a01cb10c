#pragma once
// The game scene with the ads wrapper over the simulated SDK (its own thread, real time), wired
// into the game's own engine: each game is a fresh run of the wrapper.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "AdMobWrapper/admob_setup.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"
#include "screens_support.hpp"

namespace screens_test {

class GameWithAds : public ::testing::Test {
 protected:
  void TearDown() override {
    if (sdk) {
      EXPECT_TRUE(sdk->WaitUntilIdle(std::chrono::seconds(10)));
    }
    game.reset();  // the run's end stops the SDK's deliveries
    sdk.reset();
  }
  /// The wrapper configured from `settings` over an SDK whose loads take `loadDelay`, then the
  /// game scene on it (opened on `level`, or from its start-up without one).
  /// `onScreen`: the full-screen ads are drawn over the game and take its taps, as in the program.
  void StartGame(std::chrono::milliseconds loadDelay, const AdMobWrapper::AdMobData& settings,
                 std::optional<int> level, bool onScreen = false) {
    AdMobWrapper::sdk::SimulatedAdsSdkOptions o;
    o.loadDelay = loadDelay;
    sdk = std::make_shared<AdMobWrapper::sdk::SimulatedAdsSdk>(o);
    const auto bytes = AdMobWrapper::Serializer::SerializeData(settings);
    std::function<void(engine::Scene&)> view;
    if (onScreen) view = [ads = sdk](engine::Scene& scene) { AdMobWrapper::AddAdOverlay(scene, ads); };
    game = std::make_unique<Game>(TipSeen, level, sdk, std::move(view), [bytes, ads = sdk](engine::Engine& e) {
      AdMobWrapper::ConfigureAds(e.services, [bytes](std::string_view) { return std::optional(bytes); }, ads);
    });
  }

  std::shared_ptr<AdMobWrapper::sdk::SimulatedAdsSdk> sdk;
  std::unique_ptr<Game> game;
};

}  // namespace screens_test
