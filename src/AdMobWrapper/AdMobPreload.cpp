/*
 * Loads the ad settings from file when the component wakes.
 */
#include "AdMobWrapper/AdMobPreload.hpp"

#include "AdMobWrapper/AdMobWrapperClass.hpp"

namespace AdMobWrapper {

void AdMobPreload::Awake() { AdMobWrapperClass::LoadDataFromFile(); }

}  // namespace AdMobWrapper
