/*
 * Assembles the ads side of a run: it fills the wrapper's services with a resource loader, an SDK
 * and the two pre-load callbacks, and puts the ad components into a scene. For a simulated SDK it
 * also turns command-line options into settings, ignoring and logging bad values instead of
 * failing. The SDK made by MakeSimulatedSdk can be shared between the configuration and the
 * overlay, so both work on the same ads.
 */
#include "AdMobWrapper/admob_setup.hpp"

#include <cmath>
#include <sstream>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_preload.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/ad_overlay.hpp"
#include "engine/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene.hpp"

namespace AdMobWrapper {
namespace {

std::optional<double> ParseDouble(const std::string& s) {
  if (s.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    // The whole text must be a number: "1.5s" is refused because only three of its four characters
    // are used, and "inf" or "nan" because they are not finite. Text that is no number, or
    // overflows, makes stod throw and ends in the catch.
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

void Refuse(const std::string& option, const std::string& value, const char* expected) {
  engine::Log("Ads option " + option + " \"" + value + "\" ignored: expected " + expected);
}

// Seconds as the SDK's milliseconds; caps keep the conversion in range.
std::optional<std::chrono::milliseconds> ParseSeconds(const std::string& s) {
  auto v = ParseDouble(s);
  // One day, 86400, is still accepted. "1.5" gives 1500 ms, and "0.0004" rounds to 0 ms.
  if (!v || *v < 0 || *v > 86400) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(std::llround(*v * 1000.0)));
}

}  // namespace

void ConfigureAds(const engine::Services& run, ResourceLoader loadResource, std::shared_ptr<sdk::AdsSdk> sdk) {
  AdMobWrapperClass::Services s;
  s.loadResource = std::move(loadResource);
  s.sdk = std::move(sdk);
  // The callbacks capture nothing and get the run as an argument. CreateSlots must come first,
  // since it builds the slot table that the pre-load fills.
  s.prepareInterstitials = [](AdsState& ads, std::size_t slots) {
    AdMobInterstitial::CreateSlots(ads, slots);
    AdMobInterstitial::PrecacheInterstitials(ads);
  };
  s.precacheRewardVideo = [](AdsState& ads) { AdMobRewardVideo::PrecacheRewardVideo(ads); };
  AdMobWrapperClass::Configure(AdsOf(run), std::move(s));
}

void ConfigureFromEngine(const engine::Services& run, const engine::platform::Resources& resources,
                         std::shared_ptr<sdk::AdsSdk> sdk) {
  // The loader holds its own copy of resources, so it may be called after the caller's reference
  // is gone.
  ConfigureAds(
      run,
      [resources](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
        // The packaged file keeps the name the settings tool writes it under.
        if (name == kSettingsResource) return resources.ReadBytes(kSettingsAsset);
        // For example, "foo" is read from "AdMobWrapper/Resources/foo.bytes".
        return resources.ReadBytes("AdMobWrapper/Resources/" + std::string(name) + ".bytes");
      },
      std::move(sdk));
}

// Reads name and value pairs. A repeated option overrides the earlier one, but a refused value
// leaves the earlier setting in place.
SimulatedAdsSettings ParseSimulatedAdsOptions(const std::vector<std::string>& opts, bool headless) {
  SimulatedAdsSettings out;
  out.sdk.headless = headless;
  out.sdk.gameClock = headless;
  out.sdk.headlessShowTime = std::chrono::seconds(1);
  for (std::size_t i = 0; i < opts.size(); ++i) {
    const std::string& name = opts[i];
    if (name.rfind("--ads-", 0) != 0) continue;
    // Checked before the value is read, since opts[i + 1] would be past the end. This is the last
    // item, so leaving the loop skips nothing.
    if (i + 1 >= opts.size()) {
      engine::Log("Ads option " + name + " ignored: it needs a value");
      break;
    }
    const std::string& value = opts[++i];
    if (name == "--ads-fill-rate") {
      auto v = ParseDouble(value);
      if (v && *v >= 0 && *v <= 1)
        out.sdk.fillRate = *v;
      else
        Refuse(name, value, "a share from 0 to 1");
    } else if (name == "--ads-load-delay") {
      if (auto ms = ParseSeconds(value))
        out.sdk.loadDelay = *ms;
      else
        Refuse(name, value, "seconds, 0 or more");
    } else if (name == "--ads-close-after") {
      if (auto ms = ParseSeconds(value))
        out.sdk.headlessShowTime = *ms;
      else
        Refuse(name, value, "seconds, 0 or more");
    } else if (name == "--ads-test-mode") {
      if (value == "0" || value == "1")
        out.testMode = value == "1";
      else
        Refuse(name, value, "0 or 1");
    } else if (name == "--ads-fail") {
      // An empty value starts out as not ok and is refused.
      bool banner = false, interstitial = false, rewarded = false, ok = !value.empty();
      std::stringstream list(value);
      // One unknown kind rejects the whole list, so the flags are gathered in locals first.
      // "banner,rewarded" sets two; "banner,,rewarded" is refused for its empty middle item.
      for (std::string kind; ok && std::getline(list, kind, ',');) {
        if (kind == "banner") banner = true;
        else if (kind == "interstitial") interstitial = true;
        else if (kind == "rewarded") rewarded = true;
        else ok = false;
      }
      if (ok) {
        // All three are assigned, so a later list replaces an earlier one: "banner" and then
        // "rewarded" leaves only rewarded loads failing.
        out.sdk.failBannerLoads = banner;
        out.sdk.failInterstitialLoads = interstitial;
        out.sdk.failRewardedLoads = rewarded;
      } else {
        Refuse(name, value, "a comma list of banner, interstitial, rewarded");
      }
    } else {
      // Without the step back, an option right after an unknown one would be swallowed as its
      // value.
      --i;  // not ours after all; its value, if any, is someone else's business
    }
  }
  return out;
}

std::shared_ptr<sdk::SimulatedAdsSdk> MakeSimulatedSdk(const engine::Services& run, const std::vector<std::string>& opts,
                                                       bool headless) {
  SimulatedAdsSettings settings = ParseSimulatedAdsOptions(opts, headless);
  // Written only when set, so a run without the option keeps the override it had.
  if (settings.testMode) AdsOf(run).wrapper.TestModeOverride = settings.testMode;
  return std::make_shared<sdk::SimulatedAdsSdk>(std::move(settings.sdk));
}

void AddAdsObjects(engine::Scene& scene) {
  engine::GameObject* ads = scene.root()->AddChild("AdMob");
  ads->AddComponent<AdMobPreload>();
  // Its Update drains the rewarded video's pending flags; without the component no frame would
  // pass them to listeners.
  ads->AddComponent<AdMobRewardVideo>();
}

AdOverlay* AddAdOverlay(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk) {
  engine::GameObject* overlay = scene.root()->AddChild("AdOverlay");
  return overlay->AddComponent<AdOverlay>(std::move(sdk));
}

// Needs a simulated SDK because the overlay takes that type; a scene on another SDK can use
// AddAdsObjects alone.
AdOverlay* AddAdsToScene(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk) {
  AddAdsObjects(scene);
  return AddAdOverlay(scene, std::move(sdk));
}

}  // namespace AdMobWrapper
