/*
 * Loads on creation; once a load has succeeded, further calls change nothing.
 */
#include "AdMobWrapper/admob_preload.hpp"

#include "AdMobWrapper/admob_wrapper_class.hpp"

namespace AdMobWrapper {

void AdMobPreload::Awake() { AdMobWrapperClass::LoadDataFromFile(); }

}  // namespace AdMobWrapper
