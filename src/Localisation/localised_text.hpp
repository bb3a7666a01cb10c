#pragma once
// The components that put a text object into the player's language when it starts: the object's
// text is its key, replaced by the key's text; per-language settings then swap the font (and for
// LocalisedString the size) where a language needs another look.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Localisation/languages.hpp"
#include "engine/ui.hpp"

namespace engine {
struct Services;
}

namespace Localisation {

/// A language's look for a LocalisedString's text.
struct AdditionalSettingForLanguage {
  Languages Language = Languages::Undefined;
  std::int32_t FontSize = 0;
  /// A font resource; empty: keep the font.
  std::string FontFile;
};

/// A language's font for a LocalisedUIText's text.
struct AdditionalSettingForUIText {
  Languages Language = Languages::Undefined;
  std::string FontFile;
};

/// For texts whose size follows the language too (titles drawn large in Latin letters, smaller in
/// scripts whose glyphs are denser).
class LocalisedString : public engine::ComponentT<LocalisedString> {
 public:
  std::vector<::Localisation::AdditionalSettingForLanguage> AdditionalSettingForLanguages;
  engine::Text* CurrentTextMesh = nullptr;

  void Start() override;
  /// The text's content is the key; it becomes the key's text. False when no language file
  /// could be loaded (the text stays its key).
  bool LocaliseString();
  /// Every entry of the current language, in order: its size, and its font when it has one.
  void ApplyAdditionalStringSetting();

 private:
  /// The key once localised: a copy of an object whose text is already localised keeps it.
  std::string key_;
};

/// For user-interface texts: the font follows the language, the size stays.
class LocalisedUIText : public engine::ComponentT<LocalisedUIText> {
 public:
  engine::Text* CurrentText = nullptr;
  std::vector<::Localisation::AdditionalSettingForUIText> AdditionalSettingForUIText;

  void Start() override;
  bool LocaliseString();
  /// Every entry of the current language that names a font sets it, in order.
  void ApplyAdditionalStringSetting();

 private:
  std::string key_;
};

/// Authors the object's text as a key: sets it and adds a LocalisedUIText with every language's
/// standard font. Returns the component.
LocalisedUIText* Localise(engine::GameObject* object, const std::string& key, bool bold = false);
/// The same for a text already holding its key.
LocalisedUIText* Localise(engine::Text* text);
/// A list of texts that code shows one at a time (the tip pages): at creation each is replaced by
/// its key's text, and the text object they appear in takes the language's font.
class LocalisedTextList : public engine::ComponentT<LocalisedTextList> {
 public:
  std::vector<std::string>* texts = nullptr;  ///< English as authored; localised in place
  std::vector<std::string> keys;              ///< one per text, same order
  engine::Text* shownIn = nullptr;
  void Awake() override;
};

/// Puts the key's text (or `english` when there is none) in `text`, in the font of the player's
/// language: for texts that code fills in.
void ShowText(engine::Text* text, const engine::Services& services, std::string_view key, std::string_view english);

/// Every label below `root` built with a key (a `widgets::TextKey`) and not yet localised
/// shows its key and gets a LocalisedUIText, so it reads in the player's language at start.
/// Returns how many labels it took.
int LocaliseLabels(engine::GameObject* root);

}  // namespace Localisation
