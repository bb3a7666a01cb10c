/*
 * Swaps the keys held by text objects for the player's texts and sets matching fonts. A
 * component's Start finds the Text beside it, LocaliseString looks up its content, and only after
 * that succeeds are the per-language settings applied. That order matters: the lookup is what
 * loads the language, while Localisation::CurrentLanguage merely reads the state.
 * LocalisedTextList and ShowText go through TextOr instead, so they fall back to English rather
 * than to the key.
 */
#include "Localisation/localised_text.hpp"

#include "Localisation/language_fonts.hpp"
#include "Localisation/localisation.hpp"
#include "engine/engine.hpp"
#include "engine/widgets.hpp"

namespace Localisation {

void LocalisedString::Start() {
  CurrentTextMesh = gameObject()->GetComponent<engine::Text>();
  if (!CurrentTextMesh) return;
  // A file that failed to load leaves the key showing and the look untouched.
  if (!LocaliseString()) return;
  ApplyAdditionalStringSetting();
}

bool LocalisedString::LocaliseString() {
  // The key is captured only once. A second call would otherwise take the already translated text
  // for a key and end up with "Unknown string".
  if (key_.empty()) key_ = CurrentTextMesh->text;
  std::optional<std::string> s = Localisation::TryGetString(services(), key_);
  if (!s) return false;
  CurrentTextMesh->text = std::move(*s);
  return true;
}

void LocalisedString::ApplyAdditionalStringSetting() {
  if (AdditionalSettingForLanguages.empty()) return;
  const Languages current = Localisation::CurrentLanguage(services());
  // No break after a match, so later entries win: sizes 40 and then 30 for the same language leave
  // 30.
  for (const auto& e : AdditionalSettingForLanguages) {
    if (e.Language != current) continue;
    CurrentTextMesh->fontSize = static_cast<float>(e.FontSize);
    if (!e.FontFile.empty()) CurrentTextMesh->font = e.FontFile;
  }
}

void LocalisedUIText::Start() {
  CurrentText = gameObject()->GetComponent<engine::Text>();
  if (!CurrentText) return;
  if (!LocaliseString()) return;
  ApplyAdditionalStringSetting();
}

bool LocalisedUIText::LocaliseString() {
  if (key_.empty()) key_ = CurrentText->text;
  std::optional<std::string> s = Localisation::TryGetString(services(), key_);
  if (!s) return false;
  CurrentText->text = std::move(*s);
  return true;
}

void LocalisedUIText::ApplyAdditionalStringSetting() {
  const Languages current = Localisation::CurrentLanguage(services());
  for (const auto& e : AdditionalSettingForUIText)
    if (e.Language == current && !e.FontFile.empty()) CurrentText->font = e.FontFile;
}

LocalisedUIText* Localise(engine::GameObject* object, const std::string& key, bool bold) {
  auto* text = object->GetComponent<engine::Text>();
  if (!text) text = object->AddComponent<engine::Text>();
  text->text = key;
  text->bold = bold;
  return Localise(text);
}

// Adds a component without looking for an existing one, so callers that may meet a text twice must
// check first, as LocaliseLabels does.
LocalisedUIText* Localise(engine::Text* text) {
  auto* l = text->gameObject()->AddComponent<LocalisedUIText>();
  l->AdditionalSettingForUIText = StandardFontSettings();
  return l;
}

void LocalisedTextList::Awake() {
  if (!texts) return;
  // Stops at the shorter list: three texts with two keys leave the third as authored. The authored
  // text is also the fallback.
  for (std::size_t i = 0; i < texts->size() && i < keys.size(); ++i)
    (*texts)[i] = TextOr(services(), keys[i], (*texts)[i]);
  if (shownIn && Localisation::LanguageLoaded(services()))
    shownIn->font = FontForLanguage(Localisation::CurrentLanguage(services()));
}

void ShowText(engine::Text* text, const engine::Services& services, std::string_view key, std::string_view english) {
  if (!text) return;
  // Has to come before the LanguageLoaded test, since this lookup may be the one that loads the
  // file.
  std::string value = TextOr(services, key, english);
  if (Localisation::LanguageLoaded(services)) text->font = FontForLanguage(Localisation::CurrentLanguage(services));
  if (text->text != value) text->text = std::move(value);
}

int LocaliseLabels(engine::GameObject* root) {
  int n = 0;
  auto* key = root->GetComponent<engine::widgets::TextKey>();
  auto* text = root->GetComponent<engine::Text>();
  // The check for both components lets a second pass over the same tree add nothing and count 0.
  if (key && text && !root->GetComponent<LocalisedUIText>() && !root->GetComponent<LocalisedString>()) {
    text->text = key->key;
    Localise(text);
    ++n;
  }
  for (const auto& child : root->children()) n += LocaliseLabels(child.get());
  return n;
}

}  // namespace Localisation
