#pragma once
// One run of the game's cross-promotion objects in a headless engine, talking real HTTP to the
// promo server on 127.0.0.1 through the fetch helper as the game does, and keeping its store in a
// SQLite file; every run is a new engine, so it starts from a fresh state of the package.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/coin.hpp"
#include "crosspromo/cross_links.hpp"
#include "crosspromo/crosspromo_scene.hpp"
#include "crosspromo/main.hpp"
#include "crosspromo/push_campaign.hpp"
#include "engine/engine.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "http_support.hpp"

namespace promo_test {

inline std::string SampleDir() { return std::string(TM_SOURCE_DIR) + "/assets/crosspromo/server"; }

/// The sample server folder, copied so a test may change one file.
struct SampleFolder {
  test_support::TempDir dir;
  SampleFolder() {
    std::filesystem::copy(SampleDir(), dir.path(), std::filesystem::copy_options::recursive);
  }
};

/// A promo server answering from a copy of `folder` as it stands now.
inline std::unique_ptr<http_test::ServerFixture> Serve(const SampleFolder& folder, promo_server::Faults faults = {}) {
  auto server = std::make_unique<http_test::ServerFixture>();
  std::filesystem::remove_all(server->dir.path());
  std::filesystem::copy(folder.dir.path(), server->dir.path(), std::filesystem::copy_options::recursive);
  server->Start(std::move(faults));
  return server;
}

struct RunOptions {
  Crosspromo::SceneSettings settings{.crossPromoEnabled = true, .debugOn = true};
  std::string language = "English";
  int screenW = 720, screenH = 1280;
  bool coin = true;
  std::string referral;  ///< what the referral stand-in answers
  Crosspromo::LocalDateTime now{2026, 3, 1, 12, 0, 0};
  Crosspromo::Culture culture = Crosspromo::CultureFromLocale("en_US.UTF-8");
  long totalTimeoutMs = 8000;  ///< the network's total timeout (short for answers that never come)
  engine::http::Http* http = nullptr;  ///< another network in place of the fetch helper
};

/// One run of the program: a new engine (so a fresh package state) with the package's objects.
class GameRun {
 public:
  GameRun(const std::string& serverUrl, engine::PreferenceStore& prefs, RunOptions o = {})
      : http_(http_test::HelperOptions(o.totalTimeoutMs)), options_(std::move(o)) {
    Crosspromo::Deployment d;
    d.serverUrl = serverUrl;
    if (!options_.referral.empty()) d.referralReceiver = [r = options_.referral] { return r; };
    d.localNow = [this] { return options_.now; };
    d.culture = options_.culture;
    Crosspromo::Main::Deploy(eng.services, std::move(d));
    eng.services.prefs = &prefs;
    eng.services.http = options_.http ? options_.http : &http_;
    eng.services.device.language = options_.language;
    eng.services.device.screenWidth = options_.screenW;
    eng.services.device.screenHeight = options_.screenH;
    eng.services.openUrl = [this](std::string_view url) { opened.emplace_back(url); };
    eng.RegisterScene("Promo", [this](engine::Scene& scene) {
      engine::GameObject* root = scene.root();
      root->size = scene.referenceResolution;
      objects = Crosspromo::AddCrosspromo(root, options_.settings);
      if (options_.coin) coin = Crosspromo::AddCoin(root, {-270, 540});
    });
    eng.LoadScene(0);
  }

  /// Runs 1/60 s frames, with a little real time between them for the network, until `done`.
  template <class Pred>
  bool FramesUntil(Pred done, double realSeconds = 30.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      eng.Frame(1.0 / 60.0);
    }
    return true;
  }
  /// Frames until no request is under way (every answer delivered and acted on).
  bool Settle(double realSeconds = 30.0) {
    eng.Frame(1.0 / 60.0);
    const bool ok = FramesUntil([&] { return http_.Pending() == 0; }, realSeconds);
    eng.Frame(1.0 / 60.0);
    return ok;
  }
  void SetNow(Crosspromo::LocalDateTime t) { options_.now = t; }

  engine::http::HelperHttp http_;
  RunOptions options_;
  engine::Engine eng;
  Crosspromo::CrosspromoObjects objects;
  Crosspromo::Coin* coin = nullptr;
  std::vector<std::string> opened;
};

inline std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}
inline std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}
inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace promo_test
