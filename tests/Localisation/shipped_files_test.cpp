// The language files the game ships: each loads, has every key English has, translated, and every character
// of every text is drawn by a font its language gets (no missing-glyph boxes).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Localisation/language_file.hpp"
#include "Localisation/language_fonts.hpp"
#include "Localisation/localisation.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/sdl/text_layout.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using ::Localisation::Languages;

const fs::path kAssets = TM_SOURCE_DIR "/assets";
const fs::path kTranslations = TM_SOURCE_DIR "/tools/lang-files/translations";

// The keys of a language's translation table ("KEY<TAB>text" lines) with their texts as the
// language file writes them.
std::map<std::string, std::string> TranslationTable(const std::string& language) {
  std::map<std::string, std::string> out;
  std::istringstream in(test_support::ReadFile(kTranslations / (language + ".tsv")));
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    std::string text;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '|') text += "\u200b";
      else if (line.compare(i, 2, "\\n") == 0) text += '\n', ++i;
      else text += line[i];
    }
    out[line.substr(0, tab)] = text;
  }
  return out;
}

Localisation::LanguageFile Load(Languages l) {
  return Localisation::ParseLanguageFile(test_support::ReadFile(kAssets / Localisation::LanguageFilePath(l)));
}

TEST(ShippedFilesTest, EveryLanguageHasAFileWithEveryEnglishKey) {
  const auto english = Load(Languages::English);
  ASSERT_TRUE(english.ok()) << english.error;
  ASSERT_FALSE(english.entries.empty());
  std::map<std::string, std::string> englishText(english.entries.begin(), english.entries.end());
  for (Languages l : Localisation::ShippedLanguages()) {
    SCOPED_TRACE(std::string(Localisation::LanguageName(l)));
    ASSERT_TRUE(fs::exists(kAssets / Localisation::LanguageFilePath(l)));
    const auto file = Load(l);
    ASSERT_TRUE(file.ok()) << file.error;
    std::map<std::string, std::string> texts(file.entries.begin(), file.entries.end());
    for (const auto& [key, en] : englishText) {
      const auto it = texts.find(key);
      if (it == texts.end()) {
        ADD_FAILURE() << "missing " << key;
        continue;
      }
      EXPECT_FALSE(it->second.empty()) << key;
      // A number the code puts in must have its place in every language.
      EXPECT_EQ(en.find("{0}") != std::string::npos, it->second.find("{0}") != std::string::npos) << key;
    }
    for (const auto& [key, text] : texts) EXPECT_TRUE(englishText.count(key)) << "a key English lacks: " << key;
    // Every text is translated: the file's generator writes a key the table lacks in English, so
    // a missing translation would pass the check above. The file is the table's output.
    const auto table = TranslationTable(fs::path(Localisation::LanguageFilePath(l)).stem().string());
    for (const auto& [key, en] : englishText) {
      const auto it = table.find(key);
      if (it == table.end()) {
        ADD_FAILURE() << "not translated: " << key;
        continue;
      }
      if (texts.count(key)) {
        EXPECT_EQ(texts[key], it->second) << key << ": the file is not written from its table";
      }
    }
  }
}

/// The font a resource path names, opened as the painter opens it ("file.ttc#N" is face N).
TTF_Font* Open(const std::string& resource) {
  std::string file = resource;
  long face = 0;
  if (const auto hash = file.rfind('#'); hash != std::string::npos) {
    face = std::stol(file.substr(hash + 1));
    file.resize(hash);
  }
  return TTF_OpenFontIndex(engine::sdl::FontFile(kAssets, file).c_str(), 32, face);
}

TEST(ShippedFilesTest, EveryCharacterHasAGlyphInTheFontsItsLanguageGets) {
  ASSERT_EQ(TTF_Init(), 0);
  // What the painter falls back to for characters the language's font lacks.
  TTF_Font* fallback = nullptr;
  for (const char* f : engine::sdl::kDefaultFonts)
    if (!fallback) fallback = TTF_OpenFont(f, 32);
  ASSERT_NE(fallback, nullptr);
  for (Languages l : Localisation::ShippedLanguages()) {
    const std::string fontPath = Localisation::FontForLanguage(l);
    SCOPED_TRACE(std::string(Localisation::LanguageName(l)) + " in " + fontPath);
    TTF_Font* font = Open(fontPath);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    const auto file = Load(l);
    ASSERT_TRUE(file.ok());
    std::set<char32_t> missing;
    for (const auto& [key, text] : file.entries)
      for (char32_t c : engine::sdl::FromUtf8(text)) {
        if (c == ' ' || c == '\n' || c == 0x200B) continue;  // laid out, not drawn
        if (!TTF_GlyphIsProvided32(font, c) && !TTF_GlyphIsProvided32(fallback, c)) missing.insert(c);
      }
    std::string shown;
    for (char32_t c : missing) shown += engine::sdl::ToUtf8(std::u32string(1, c)) + " ";
    EXPECT_TRUE(missing.empty()) << "no glyph for: " << shown;
    TTF_CloseFont(font);
  }
  TTF_CloseFont(fallback);
  TTF_Quit();
}

}  // namespace
