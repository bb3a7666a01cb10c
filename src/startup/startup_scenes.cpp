/*
 * Builds the consent and splash scenes in code and drives an engine through them. Each builder
 * sizes the root to the reference resolution, adds widgets under it, then wires components
 * together through raw pointers into the same scene. PassStartup loads position 0, so it depends
 * on the consent scene being registered first. It then runs frames until the game scene is current
 * or time is up, tapping accept at most once.
 */
#include "startup/startup_scenes.hpp"

#include "Localisation/localised_text.hpp"
#include "engine/widgets.hpp"
#include "startup/splash.hpp"

namespace startup {
namespace {

namespace w = engine::widgets;

constexpr engine::Color kLink{0.10f, 0.38f, 0.72f, 1.0f};

void BuildConsentScene(engine::Scene& scene, const StartupConfig& config) {
  engine::GameObject* root = scene.root();
  root->size = scene.referenceResolution;
  root->AddComponent<engine::CanvasScaler>();
  w::AddImage(root, "Background", {0, 0}, scene.referenceResolution, "art/bg_home.svg")->gameObject()->AddComponent<engine::WindowFill>();

  const w::Dialog dialog =
      w::AddDialog(root, "PrivacyPolicyDialog", "art/panel.svg", {640, 800}, {"PRIVACY_TITLE", "Privacy policy"});
  // PassStartup taps accept only while this dialog is active in the hierarchy.
  dialog.root->SetActive(true);
  w::AddLabel(dialog.panel, "PrivacyText", {0, 140}, {540, 220},
              {"PRIVACY_TEXT", "Before you play, please read how we look after your data."},
              {.size = 34, .color = w::kInk, .bold = false});

  engine::Button* link = w::AddButton(dialog.panel, "PrivacyLink", {0, -30}, {520, 80}, "");
  link->gameObject()->GetComponent<engine::Image>()->color = w::kClear;  // the words are the link
  auto* opener = link->gameObject()->AddComponent<OpenURLPPScript>();
  opener->Url = config.privacyPolicyUrl;
  link->onClick.push_back([opener] { opener->OpenURL(); });
  w::AddLabel(link->gameObject(), "Caption", {0, 0}, {520, 60}, {"PRIVACY_LINK", "Read the privacy policy"},
              {.size = 32, .color = kLink, .bold = true});

  engine::Button* accept =
      w::AddPillButton(dialog.panel, "AcceptButton", {0, -230}, {320, 120}, "green", {"PRIVACY_ACCEPT", "Accept"});
  auto* okay = accept->gameObject()->AddComponent<LoadGameAfterPP>();
  okay->ppB = accept;
  accept->onClick.push_back([okay] { okay->Okay(); });

  // The gate sits on its own child of the root, not under the dialog, so switching the dialog off
  // does not switch off the gate's object.
  auto* gate = root->AddChild("Consent")->AddComponent<isPrivacyPolicyAccepted>();
  gate->PP = dialog.root;
  gate->loadGameAfterPP = okay;

  // Comes last because it works from the root: every label above must already hang under it.
  Localisation::LocaliseLabels(root);
}

// The studio name goes in as plain text, not as a key with a fallback like the consent labels, so
// each logo keeps its own language.
engine::GameObject* Logo(engine::GameObject* root, const char* name, const char* art, const char* studio) {
  engine::GameObject* logo = w::AddNode(root, name, {0, 60}, {600, 600});
  w::AddImage(logo, "Emblem", {0, 60}, {420, 420}, art);
  w::AddText(logo, "Studio", {0, -210}, {600, 70}, studio, {.size = 52, .color = {0.35f, 0.2f, 0.1f, 1}});
  return logo;
}

void BuildSplashScene(engine::Scene& scene) {
  engine::GameObject* root = scene.root();
  root->size = scene.referenceResolution;
  root->AddComponent<engine::CanvasScaler>();
  w::AddImage(root, "Background", {0, 0}, scene.referenceResolution, "", {0.99f, 0.95f, 0.86f, 1});
  engine::GameObject* eng = Logo(root, "LogoEng", "art/logo_eng.svg", "Tilematch Studio");
  engine::GameObject* ru = Logo(root, "LogoRu", "art/logo_ru.svg", "Студия Тайлматч");
  // Neither shows until the first frame has picked one, so the wrong logo never flashes.
  eng->SetActive(false);
  ru->SetActive(false);
  engine::GameObject* splash = root->AddChild("Splash");
  auto* show = splash->AddComponent<ShowLogo>();
  show->LogoEng = eng;
  show->LogoRu = ru;
  splash->AddComponent<AfterSplash>();
}

}  // namespace

void RegisterStartupScenes(engine::Engine& eng, const StartupConfig& config) {
  // Captures a copy of the config: the caller's may be the default argument, a temporary that is
  // gone once this function returns, while the builder can run later.
  eng.RegisterScene(kConsentSceneName, [config](engine::Scene& s) { BuildConsentScene(s, config); });
  eng.RegisterScene(kSplashSceneName, BuildSplashScene);
}

bool PassStartup(engine::Engine& eng, double step, double maxSeconds) {
  constexpr const char* kGameScene = "OneSceneOnly";
  eng.LoadScene(0);
  // The limit is in game time, counted from after the load. With the defaults, 10 seconds at 1/60
  // allow about 600 frames.
  const double end = eng.Now() + maxSeconds;
  bool tapped = false;
  while (eng.Now() < end && !(eng.scene() && eng.scene()->name() == kGameScene)) {
    engine::Scene* s = eng.scene();
    if (!tapped && s && s->name() == kConsentSceneName) {
      engine::GameObject* dialog = s->Find("PrivacyPolicyDialog");
      if (dialog && dialog->activeInHierarchy()) {
        eng.Tap("AcceptButton");
        tapped = true;
      }
    }
    eng.Frame(step);
  }
  // Checked again because the loop also ends when time runs out.
  return eng.scene() && eng.scene()->name() == kGameScene;
}

}  // namespace startup
