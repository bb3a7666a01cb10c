#include "AdMobWrapper/admob_wrapper_class.hpp"

#include "AdMobWrapper/admob_fake_ids.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"

namespace AdMobWrapper {

void AdMobWrapperClass::Configure(Services services) { services_ = std::move(services); }

void AdMobWrapperClass::Reset() {
  // The services go first: they may hold the last reference to an SDK whose thread reads the
  // settings, and dropping it stops that thread.
  services_ = Services{};
  DataLoaded = false;
  adMobData.reset();
  TestModeOverride.reset();
  Debugger::debugging = false;
}

bool AdMobWrapperClass::LoadDataFromFile() {
  if (DataLoaded) return true;
  std::string why;
  auto data = Serializer::LoadSettings(services_.loadResource, &why);
  if (!data) {
    // Without settings no ad component can run; say so whatever the debug switch.
    engine::LogWarning("Ads settings not loaded, ads stay off: " + why);
    return false;
  }
  if (TestModeOverride && data->TestMode != *TestModeOverride) {
    engine::Log(std::string("Ads test mode ") + (*TestModeOverride ? "on" : "off") + " by the command line");
    data->TestMode = *TestModeOverride;
  }
  adMobData.emplace(std::move(*data));
  Debugger::debugging = adMobData->debugMode;
  if (services_.sdk) services_.sdk->Initialize(adMobData->androidAppId.value_or(""));
  Debugger::Log("rating: " + adMobData->rating.value_or(""));
  Debugger::Log(std::string("childContent: ") + (adMobData->childContent ? "True" : "False"));
  if (adMobData->Enabled) {
    const std::size_t slots = adMobData->AndroidInterstitialId ? adMobData->AndroidInterstitialId->size() : 0;
    if (services_.prepareInterstitials) services_.prepareInterstitials(slots);
    if (services_.precacheRewardVideo) services_.precacheRewardVideo();
  }
  DataLoaded = true;
  return true;
}

bool AdMobWrapperClass::SaveDataToFile() {
  if (!adMobData) return false;
  std::string why;
  if (!Serializer::SaveSettings(*adMobData, services_.dataFolder, &why)) {
    engine::LogWarning("Ads settings not saved: " + why);
    return false;
  }
  return true;
}

std::string AdMobWrapperClass::GetAdId(AdType type, int id) {
  if (!adMobData) return {};
  const AdMobData& d = *adMobData;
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
  if (!*ids || id < 0 || static_cast<std::size_t>(id) >= (*ids)->size()) {
    // A slot the settings do not have is a mistake in the scene or the settings file.
    engine::Log("Ads settings have no identifier of kind " + std::to_string(static_cast<int>(type)) + " for slot " +
                std::to_string(id));
    return {};
  }
  return (**ids)[static_cast<std::size_t>(id)].value_or("");
}

bool AdMobWrapperClass::HasAdId(AdType type, int id) {
  if (!adMobData) return false;
  const AdMobData& d = *adMobData;
  const OptStringArray* ids = nullptr;
  switch (type) {
    case AdType::Banner: ids = &d.AndroidBannersId; break;
    case AdType::Interstitial: ids = &d.AndroidInterstitialId; break;
    case AdType::RewardVideo: ids = &d.AndroidRewardVideoId; break;
    case AdType::appId: return !d.TestMode;
    default: return false;
  }
  if (d.TestMode) return true;
  return *ids && id >= 0 && static_cast<std::size_t>(id) < (*ids)->size();
}

sdk::AdRequest AdMobWrapperClass::CreateAdRequest() {
  const AdMobData d = adMobData.value_or(AdMobData{});
  return sdk::AdRequestBuilder()
      .AddKeyword("game")
      .TagForChildDirectedTreatment(d.childContent)
      .AddExtra("max_ad_content_rating", d.rating)
      .Build();
}

}  // namespace AdMobWrapper
