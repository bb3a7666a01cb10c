/*
 * Hands the run that owns this component's scene to the settings loader.
 */
#include "AdMobWrapper/admob_preload.hpp"

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"

namespace AdMobWrapper {

void AdMobPreload::Awake() { AdMobWrapperClass::LoadDataFromFile(AdsOf(*this)); }

}  // namespace AdMobWrapper
