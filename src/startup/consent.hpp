#pragma once
// The consent scene: the privacy-policy dialog stays until the player accepts it once; after
// that the scene passes straight on to the splash at every start.
#include <string>

#include "engine/timeline.hpp"
#include "engine/ui.hpp"

namespace startup {

/// Where the privacy policy lives unless the run's settings say otherwise.
inline constexpr const char* kDefaultPrivacyPolicyUrl = "https://www.tilematch-studio.example/privacypolicy.php";
/// The splash's position in the scene list.
inline constexpr int kSplashScene = 1;

class LoadGameAfterPP;

/// Shows the dialog, or on a device that accepted before hides it and goes on to the splash.
class isPrivacyPolicyAccepted : public engine::ComponentT<isPrivacyPolicyAccepted> {
 public:
  LoadGameAfterPP* loadGameAfterPP = nullptr;
  engine::GameObject* PP = nullptr;  ///< the privacy-policy dialog

  void Start() override;
  void Remap(const engine::CloneMap& map) override;
};

/// The dialog's accept button.
class LoadGameAfterPP : public engine::ComponentT<LoadGameAfterPP> {
 public:
  engine::Button* ppB = nullptr;
  /// Seconds between the tap and the splash.
  float Delay = 1.0f;

  /// Stores the consent, locks the button (a second press is impossible) and loads the splash
  /// a second later.
  void Okay();
  void Remap(const engine::CloneMap& map) override;

 private:
  engine::Routine LoadSplash();
  bool accepted_ = false;
};

/// The dialog's privacy-policy link.
class OpenURLPPScript : public engine::ComponentT<OpenURLPPScript> {
 public:
  /// The page to open (a setting of the run).
  std::string Url = kDefaultPrivacyPolicyUrl;
  void OpenURL();
};

}  // namespace startup
