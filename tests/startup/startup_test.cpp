// Start-up as a player meets it: the consent scene, the splash, then the game scene, with the
// store on disk as the real program keeps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Localisation/localisation.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "scenes/game_scenes.hpp"
#include "startup/startup_scenes.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace {

// Starts the whole game from its first scene on a preference store kept in a temporary folder, and
// checks by scene name and game time how it moves from consent to splash to game. Start wires the
// store, the resources and the game together and loads the first scene; the tests then tap, run
// frames and read the store back. A test that skips the consent writes Accepted = 1 into the
// folder before it builds its Start.
constexpr double kFrame = 1.0 / 60.0;

/// One start of the game on a store kept in `dir`.
class Start {
 public:
  // The game gets a raw pointer to the store, so the store has to be open before `game` is built.
  // The resource reader is set before Load, so the first scene can already read its files. It
  // captures `this`, so a Start must stay where it was built.
  Start(const std::filesystem::path& dir, std::string language = "English")
      : quiet(), store(engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir)), resources(TM_SOURCE_DIR "/assets"),
        game(Setup(store.get(), std::move(language))) {
    eng.services.readResource = [this](std::string_view p) { return resources.ReadText(p); };
    game.Load();
  }

  std::string Scene() { return eng.scene() ? eng.scene()->name() : ""; }
  engine::GameObject* Find(const char* name) { return eng.scene()->Find(name); }
  /// Runs frames until the scene changes or `seconds` pass; the game time at the change.
  double RunUntilSceneChanges(double seconds) {
    const std::string was = Scene();
    const double end = eng.Now() + seconds;
    while (eng.Now() < end && Scene() == was) eng.Frame(kFrame);
    return eng.Now();
  }

  test_support::LogCapture quiet;  // before anything logs
  // Declaration order matters: members are destroyed in reverse, so the game goes before the store
  // and resources it uses, and the two references below can bind only once `game` exists.
  std::unique_ptr<engine::sqlite::SqlitePreferenceStore> store;
  engine::platform::Resources resources;
  test_support::WholeGame game;
  engine::Engine& eng = game.eng;
  std::vector<std::string>& opened = game.opened;

 private:
  static test_support::WholeGameSetup Setup(engine::PreferenceStore* store, std::string language) {
    test_support::WholeGameSetup s;
    s.seed = 3;
    s.looksSeed = 4;
    s.store = store;
    s.language = std::move(language);
    s.startup = startup::StartupConfig{"https://studio.test/privacypolicy.php"};
    return s;
  }
};

TEST(StartupTest, FreshStoreWaitsAtTheConsentUntilAcceptedThenSplashThenGame) {
  test_support::TempDir dir;
  Start s(dir.path());
  ASSERT_EQ(s.Scene(), startup::kConsentSceneName);
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(s.store->GetInt("Accepted", -1), 0) << "the first start writes 0";
  // Longer than the consent's and the splash's one-second waits together, so a scene that moved on
  // by itself would be noticed.
  s.eng.RunFor(5.0);
  EXPECT_EQ(s.Scene(), startup::kConsentSceneName) << "nothing loads before the accept";
  EXPECT_TRUE(s.Find("PrivacyPolicyDialog")->activeInHierarchy());
  EXPECT_FALSE(s.store->HasKey("USER_DATA")) << "the game scene never started";

  // The link opens the configured page and changes nothing else.
  s.eng.Tap("PrivacyLink");
  s.eng.Frame(kFrame);
  EXPECT_EQ(s.opened, std::vector<std::string>{"https://studio.test/privacypolicy.php"});
  EXPECT_EQ(s.Scene(), startup::kConsentSceneName);

  s.eng.Tap("AcceptButton");
  s.eng.Frame(kFrame);
  const double accepted = s.eng.Now();
  auto* button = s.Find("AcceptButton")->GetComponent<engine::Button>();
  EXPECT_FALSE(button->interactable) << "a second press is impossible";
  EXPECT_EQ(s.store->GetInt("Accepted", -1), 1);
  s.eng.Tap("AcceptButton");  // ignored

  const double splashAt = s.RunUntilSceneChanges(3.0);
  ASSERT_EQ(s.Scene(), startup::kSplashSceneName);
  EXPECT_NEAR(splashAt - accepted, 1.0, 1.5 * kFrame);

  const double gameAt = s.RunUntilSceneChanges(3.0);
  ASSERT_EQ(s.Scene(), scenes::kGameSceneName);
  EXPECT_NEAR(gameAt - splashAt, 1.0, 1.5 * kFrame);
  EXPECT_TRUE(s.store->HasKey("USER_DATA"));
  s.RunUntilSceneChanges(2.0);
  EXPECT_EQ(s.Scene(), scenes::kGameSceneName) << "and it stays";
}

TEST(StartupTest, NextStartPassesTheConsentWithoutShowingIt) {
  test_support::TempDir dir;
  // The temporary store is destroyed at the end of this statement, before Start opens the same
  // folder.
  engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path())->SetInt("Accepted", 1);
  Start s(dir.path());
  // The consent scene went on while it was being set up: no frame of the dialog is drawn.
  EXPECT_EQ(s.Scene(), startup::kSplashSceneName);
  // No frame has run yet, so the game time returned is itself the length of the splash.
  EXPECT_NEAR(s.RunUntilSceneChanges(3.0), 1.0, 1.5 * kFrame);
  EXPECT_EQ(s.Scene(), scenes::kGameSceneName);
}

TEST(StartupTest, LogoFollowsTheDevicesScript) {
  // Bulgarian is written in Cyrillic yet expects LogoEng: the language decides, not the alphabet
  // alone.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"Ukrainian", true}, {"Russian", true}, {"Belarusian", true},
      {"English", false},  {"German", false}, {"Bulgarian", false}, {"Unknown", false},
  };
  for (const auto& [language, cyrillicLogo] : cases) {
    SCOPED_TRACE(language);
    test_support::TempDir dir;
    engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path())->SetInt("Accepted", 1);
    Start s(dir.path(), language);
    ASSERT_EQ(s.Scene(), startup::kSplashSceneName);
    s.eng.Frame(kFrame);
    EXPECT_EQ(s.Find("LogoRu")->activeSelf(), cyrillicLogo);
    EXPECT_EQ(s.Find("LogoEng")->activeSelf(), !cyrillicLogo);
  }
}

TEST(StartupTest, OneLongFrameStillEndsTheSplash) {
  test_support::TempDir dir;
  engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path())->SetInt("Accepted", 1);
  Start s(dir.path());
  s.eng.Frame(0.4);
  EXPECT_EQ(s.Scene(), startup::kSplashSceneName);
  // The clock goes from 0.4 to 2.9 in one step and never lands near 1.0, so the splash has to end
  // on any time past its mark.
  s.eng.Frame(2.5);  // a stall far past the mark
  EXPECT_EQ(s.Scene(), scenes::kGameSceneName);
}

TEST(StartupTest, BotGetsThroughAsAPlayerWould) {
  test_support::TempDir dir;
  Start s(dir.path());
  EXPECT_TRUE(startup::PassStartup(s.eng));
  EXPECT_EQ(s.Scene(), scenes::kGameSceneName);
  EXPECT_EQ(s.store->GetInt("Accepted", -1), 1) << "it tapped Accept";
}

TEST(StartupTest, ConsentTextsComeFromTheLanguageFile) {
  test_support::TempDir dir;
  Start s(dir.path(), "German");
  s.eng.Frame(kFrame);
  const std::string accept = s.Find("AcceptButton")->Find("Caption")->GetComponent<engine::Text>()->text;
  EXPECT_EQ(accept, Localisation::Localisation::GetString(s.eng.services, "PRIVACY_ACCEPT"));
  // If the lookup fell back to the key, both sides above would match; this rules that out.
  EXPECT_NE(accept, "PRIVACY_ACCEPT");
  // The dialog's captions and the lookup above share one parse of the language file.
  EXPECT_EQ(Localisation::Localisation::ParseCount(s.eng.services), 1);
}

}  // namespace
