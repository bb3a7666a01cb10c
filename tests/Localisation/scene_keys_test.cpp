// Every fixed text of the game's scenes is authored as a key that the English file has, and no
// text with words in it is left in the scene's own language.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "Localisation/localisation.hpp"
#include "Localisation/localised_text.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/widgets.hpp"
#include "scenes/game_scenes.hpp"
#include "startup/startup_scenes.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace {

void Walk(engine::GameObject* o, const std::function<void(engine::GameObject*)>& fn) {
  fn(o);
  for (const auto& c : o->children()) Walk(c.get(), fn);
}

bool HasLetters(const std::string& s) {
  for (unsigned char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) return true;
  return false;
}

class SceneKeysTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneKeysTest, EveryTextIsLocalised) {
  test_support::LogCapture log;
  test_support::WholeGameSetup setup = test_support::Seeded(1);
  setup.language = "German";
  setup.startup.emplace();
  test_support::WholeGame game(setup);
  game.Start(GetParam());
  engine::Engine& eng = game.eng;

  // Texts of the game's own name and the studio's stay as they are in every language.
  const std::set<std::string> names = {"Tile Match", "Tilematch Studio", "Студия Тайлматч"};
  std::set<std::string> unlocalised, unknown;
  Walk(eng.scene()->root(), [&](engine::GameObject* o) {
    auto* text = o->GetComponent<engine::Text>();
    if (!text) return;
    if (auto* key = o->GetComponent<engine::widgets::TextKey>()) {
      // Inactive labels start later; ask the table as their start will.
      const std::string s = Localisation::Localisation::GetString(eng.services, key->key);
      if (s == Localisation::kUnknownString) unknown.insert(key->key);
      return;
    }
    if (o->GetComponent<Localisation::LocalisedUIText>() || o->GetComponent<Localisation::LocalisedString>()) return;
    if (HasLetters(text->text) && !names.count(text->text)) unlocalised.insert(o->name + ": " + text->text);
  });
  std::string u, k;
  for (const auto& s : unlocalised) u += "\n  " + s;
  for (const auto& s : unknown) k += " " + s;
  EXPECT_TRUE(unknown.empty()) << "keys not in English.xml:" << k;
  EXPECT_TRUE(unlocalised.empty()) << "texts that stay in English:" << u;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneKeysTest,
                         ::testing::Values(startup::kConsentSceneName, startup::kSplashSceneName,
                                           scenes::kGameSceneName));

}  // namespace
