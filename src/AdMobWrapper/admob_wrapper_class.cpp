/*
 * Turns the packaged settings into the run's ads configuration and answers later questions from
 * it: which ad unit a slot uses, whether ads are on, what a request carries. `Configure` has to
 * come first, since the load takes its resource loader, SDK and pre-load callbacks from there. A
 * successful load fills `adMobData`, which the lookups read; before that they give empty or false
 * answers. The forms without an `AdsState` find the run through `AdsInUse` and so throw
 * std::logic_error on a thread with no engine.
 */
#include "AdMobWrapper/admob_wrapper_class.hpp"

#include "AdMobWrapper/admob_fake_ids.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"

namespace AdMobWrapper {

void AdMobWrapperClass::Configure(Services services) { Configure(AdsInUse(), std::move(services)); }
void AdMobWrapperClass::Configure(AdsState& ads, Services services) { ads.wrapper.services = std::move(services); }

const AdMobWrapperClass::Services& AdMobWrapperClass::services() { return services(AdsInUse()); }
const AdMobWrapperClass::Services& AdMobWrapperClass::services(const AdsState& ads) { return ads.wrapper.services; }

bool& AdMobWrapperClass::DataLoaded() { return AdsInUse().wrapper.DataLoaded; }
std::optional<AdMobData>& AdMobWrapperClass::adMobData() { return AdsInUse().wrapper.adMobData; }
std::optional<bool>& AdMobWrapperClass::TestModeOverride() { return AdsInUse().wrapper.TestModeOverride; }

bool AdMobWrapperClass::AdsEnabled() { return AdsEnabled(AdsInUse()); }
bool AdMobWrapperClass::AdsEnabled(const AdsState& ads) {
  return ads.wrapper.adMobData && ads.wrapper.adMobData->Enabled;
}

bool AdMobWrapperClass::LoadDataFromFile() { return LoadDataFromFile(AdsInUse()); }

bool AdMobWrapperClass::LoadDataFromFile(AdsState& ads) {
  State& w = ads.wrapper;
  if (w.DataLoaded) return true;
  std::string why;
  auto data = Serializer::LoadSettings(w.services.loadResource, &why);
  if (!data) {
    // Without settings no ad component can run; say so whatever the debug switch.
    engine::LogWarning("Ads settings not loaded, ads stay off: " + why);
    return false;
  }
  // The override changes the loaded copy before it is stored, so `GetAdId`, `HasAdId` and a later
  // `SaveDataToFile` see the replaced value.
  if (w.TestModeOverride && data->TestMode != *w.TestModeOverride) {
    engine::Log(std::string("Ads test mode ") + (*w.TestModeOverride ? "on" : "off") + " by the command line");
    data->TestMode = *w.TestModeOverride;
  }
  // Stored before the callbacks below run, because `AdsEnabled` and `GetAdId` answer from it and
  // would report no settings during the pre-load.
  w.adMobData.emplace(std::move(*data));
  ads.debugger.debugging = w.adMobData->debugMode;
  if (w.services.sdk) w.services.sdk->Initialize(w.adMobData->androidAppId.value_or(""));
  Debugger::Log(ads, "rating: " + w.adMobData->rating.value_or(""));
  Debugger::Log(ads, std::string("childContent: ") + (w.adMobData->childContent ? "True" : "False"));
  if (w.adMobData->Enabled) {
    // An absent identifier array counts as zero slots; the callback still runs then.
    const std::size_t slots = w.adMobData->AndroidInterstitialId ? w.adMobData->AndroidInterstitialId->size() : 0;
    if (w.services.prepareInterstitials) w.services.prepareInterstitials(ads, slots);
    if (w.services.precacheRewardVideo) w.services.precacheRewardVideo(ads);
  }
  // Set last: if a callback throws, the flag stays false and the next call loads again.
  w.DataLoaded = true;
  return true;
}

bool AdMobWrapperClass::SaveDataToFile() { return SaveDataToFile(AdsInUse()); }

bool AdMobWrapperClass::SaveDataToFile(const AdsState& ads) {
  const State& w = ads.wrapper;
  if (!w.adMobData) return false;
  std::string why;
  if (!Serializer::SaveSettings(*w.adMobData, w.services.dataFolder, &why)) {
    engine::LogWarning("Ads settings not saved: " + why);
    return false;
  }
  return true;
}

std::string AdMobWrapperClass::GetAdId(AdType type, int id) { return GetAdId(AdsInUse(), type, id); }

std::string AdMobWrapperClass::GetAdId(const AdsState& ads, AdType type, int id) {
  if (!ads.wrapper.adMobData) return {};
  const AdMobData& d = *ads.wrapper.adMobData;
  // Test mode ignores `id`: slot 7 of Banner gives the same test identifier as slot 0. `appId` has
  // no test identifier and comes back empty.
  if (d.TestMode) {
    switch (type) {
      case AdType::Banner: return std::string(AdMobFakeIds::AndroidBannerId);
      case AdType::Interstitial: return std::string(AdMobFakeIds::AndroidInterstitialId);
      case AdType::RewardVideo: return std::string(AdMobFakeIds::AndroidRewardVideoId);
      default: return {};
    }
  }
  const OptStringArray* ids = nullptr;
  switch (type) {
    case AdType::Banner: ids = &d.AndroidBannersId; break;
    case AdType::Interstitial: ids = &d.AndroidInterstitialId; break;
    case AdType::RewardVideo: ids = &d.AndroidRewardVideoId; break;
    case AdType::appId: return d.androidAppId.value_or("");
    default: return {};
  }
  // With two configured slots, 0 and 1 pass while -1 and 2 are logged and give an empty string.
  // Presence is tested first because the size is read through the optional.
  if (!*ids || id < 0 || static_cast<std::size_t>(id) >= (*ids)->size()) {
    // A slot the settings do not have is a mistake in the scene or the settings file.
    engine::Log("Ads settings have no identifier of kind " + std::to_string(static_cast<int>(type)) + " for slot " +
                std::to_string(id));
    return {};
  }
  // A slot that exists but holds no string also gives an empty result, without a log line;
  // `HasAdId` still reports true for it.
  return (**ids)[static_cast<std::size_t>(id)].value_or("");
}

bool AdMobWrapperClass::HasAdId(AdType type, int id) { return HasAdId(AdsInUse(), type, id); }

bool AdMobWrapperClass::HasAdId(const AdsState& ads, AdType type, int id) {
  if (!ads.wrapper.adMobData) return false;
  const AdMobData& d = *ads.wrapper.adMobData;
  const OptStringArray* ids = nullptr;
  switch (type) {
    case AdType::Banner: ids = &d.AndroidBannersId; break;
    case AdType::Interstitial: ids = &d.AndroidInterstitialId; break;
    case AdType::RewardVideo: ids = &d.AndroidRewardVideoId; break;
    case AdType::appId: return !d.TestMode;
    default: return false;
  }
  // Comes after the switch so that an unknown kind is refused in test mode too.
  if (d.TestMode) return true;
  return *ids && id >= 0 && static_cast<std::size_t>(id) < (*ids)->size();
}

sdk::AdRequest AdMobWrapperClass::CreateAdRequest() { return CreateAdRequest(AdsInUse()); }

sdk::AdRequest AdMobWrapperClass::CreateAdRequest(const AdsState& ads) {
  // Before the settings load, a default `AdMobData` supplies the targeting, so building a request
  // does not depend on the load.
  const AdMobData d = ads.wrapper.adMobData.value_or(AdMobData{});
  return sdk::AdRequestBuilder()
      .AddKeyword("game")
      .TagForChildDirectedTreatment(d.childContent)
      .AddExtra("max_ad_content_rating", d.rating)
      .Build();
}

}  // namespace AdMobWrapper
