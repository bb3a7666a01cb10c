#include "startup/consent.hpp"

#include "engine/engine.hpp"
#include "names/pref_keys.hpp"

namespace startup {

namespace pref = names::pref;

void isPrivacyPolicyAccepted::Start() {
  if (!pref::Has(prefs(), pref::Accepted)) pref::Set(prefs(), pref::Accepted, 0);
  if (pref::Get(prefs(), pref::Accepted) != 1) return;
  if (PP) PP->SetActive(false);
  engine().LoadScene(kSplashScene);
}

void isPrivacyPolicyAccepted::Remap(const engine::CloneMap& map) {
  loadGameAfterPP = map.Map(loadGameAfterPP);
  PP = map.Map(PP);
}

void LoadGameAfterPP::Okay() {
  // The button is locked at once, but a tap queued in the same frame must not start a second wait.
  if (accepted_) return;
  accepted_ = true;
  pref::Set(prefs(), pref::Accepted, 1);
  tweens().Start(LoadSplash(), gameObject()->LifeToken());
}

engine::Routine LoadGameAfterPP::LoadSplash() {
  if (ppB) ppB->interactable = false;
  co_await engine::WaitSeconds{Delay};
  engine().LoadScene(kSplashScene);
}

void LoadGameAfterPP::Remap(const engine::CloneMap& map) { ppB = map.Map(ppB); }

void OpenURLPPScript::OpenURL() {
  if (services().openUrl) services().openUrl(Url);
}

}  // namespace startup
