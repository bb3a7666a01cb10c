#pragma once
// Loads the ads settings and starts the SDK when the scene is created, before any ad component
// is switched on (every creation call of a scene runs before its first activation call).
#include "engine/object.hpp"

namespace AdMobWrapper {

class AdMobPreload : public engine::ComponentT<AdMobPreload> {
 public:
  void Awake() override;
};

}  // namespace AdMobWrapper
