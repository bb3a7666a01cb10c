#pragma once
// A fresh run of the ads wrapper (an engine of its own) over a simulated SDK with its real
// background thread, settings handed in as bytes, and the log captured with the thread each line
// came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AdMobWrapper/admob_setup.hpp"
#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace admob_test {

using namespace AdMobWrapper;
using namespace std::chrono_literals;

inline AdMobData TwoSlotSettings() {
  AdMobData d;
  d.rating = "G";
  d.debugMode = true;
  d.androidAppId = "app~1";
  d.AndroidInterstitialId = std::vector<OptString>{"int/0", "int/1"};
  d.AndroidBannersId = std::vector<OptString>{"ban/0"};
  d.AndroidRewardVideoId = std::vector<OptString>{"rew/0"};
  return d;
}

inline sdk::SimulatedAdsSdkOptions FastSdk() {
  sdk::SimulatedAdsSdkOptions o;
  o.loadDelay = 5ms;
  return o;
}

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSink_ = engine::SetLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      log_.emplace_back(line);
    });
  }

  void TearDown() override {
    // The test ends with nothing under way; the run itself ends with the fixture.
    if (sdk_) {
      EXPECT_TRUE(sdk_->WaitUntilIdle(10s));
    }
    engine::SetLogSink(std::move(previousSink_));
  }

  /// Ends the run (its SDK's deliveries stop) and starts a fresh one on a new engine, which is
  /// then the engine in use on this thread.
  void NewRun() {
    if (sdk_) {
      EXPECT_TRUE(sdk_->WaitUntilIdle(10s));
    }
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
  }

  /// The run's ads state.
  AdsState& ads() { return AdsOf(engine_->services); }

  /// Makes the SDK, hands the run's wrapper `settings` (none: a missing resource) and loads them.
  /// `before` runs on the new SDK before anything is loaded.
  bool Start(std::optional<AdMobData> settings, sdk::SimulatedAdsSdkOptions options = FastSdk(),
             const std::function<void(sdk::SimulatedAdsSdk&)>& before = {}) {
    sdk_ = std::make_shared<sdk::SimulatedAdsSdk>(options);
    if (before) before(*sdk_);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (settings) bytes = Serializer::SerializeData(*settings);
    ConfigureAds(engine_->services, [bytes](std::string_view) { return bytes; }, sdk_);
    return AdMobWrapperClass::LoadDataFromFile();
  }

  /// Waits until the SDK has delivered every event it owes (bounded, never a measurement).
  void Settle() { ASSERT_TRUE(sdk_->WaitUntilIdle(10s)); }

  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int Count(std::string_view line) {
    auto l = Log();
    return static_cast<int>(std::count(l.begin(), l.end(), line));
  }
  int CountContaining(std::string_view part) {
    int n = 0;
    for (const auto& line : Log()) n += line.find(part) != std::string::npos;
    return n;
  }
  void ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

  /// The run: made first and gone last, after the scenes the tests build beside it.
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  std::shared_ptr<sdk::SimulatedAdsSdk> sdk_;

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  engine::LogSink previousSink_;
};

/// Events as listeners got them, with the thread each arrived on.
class Heard {
 public:
  void Add(std::string what) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
  }
  auto Listener(std::string what) {
    return [this, what] { Add(what); };
  }
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    threads_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::vector<std::thread::id> threads_;
};

}  // namespace admob_test
