#include "startup/splash.hpp"

#include "engine/engine.hpp"

namespace startup {

namespace {
// The scene that holds the whole game.
constexpr const char* kGameScene = "OneSceneOnly";
}  // namespace

void ShowLogo::Update(float) {
  // The platform's own language, not the texts' language: a device without a file of its own
  // still gets the logo of its script.
  const std::string& lang = services().device.language;
  const bool cyrillic = lang == "Russian" || lang == "Ukrainian" || lang == "Belarusian";
  if (LogoEng && LogoEng->activeSelf() == cyrillic) LogoEng->SetActive(!cyrillic);
  if (LogoRu && LogoRu->activeSelf() != cyrillic) LogoRu->SetActive(cyrillic);
}

void ShowLogo::Remap(const engine::CloneMap& map) {
  LogoRu = map.Map(LogoRu);
  LogoEng = map.Map(LogoEng);
}

void AfterSplash::Start() { timer = 1.0f; }

void AfterSplash::Update(float dt) {
  if (loaded_) return;
  timer -= dt;
  engine().RequestFrame();  // the countdown runs on frames, so keep them coming
  if (timer <= 0.0f) {
    loaded_ = true;
    engine().LoadScene(kGameScene);
  }
}

}  // namespace startup
