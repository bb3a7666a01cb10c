/*
 * Maps each language to the path of the Noto font that draws it, either singly or as a table with
 * one entry per shipped language.
 */
#include "Localisation/language_fonts.hpp"

#include "Localisation/localised_text.hpp"

namespace Localisation {
namespace {

// Languages without a case of their own, Undefined and Unknown among them, take the default: Greek
// gives "fonts/NotoSans-Regular.ttf", while Korean gives face 1 of the CJK collection.
std::string Font(Languages l) {
  const char* weight = "Regular";
  switch (l) {
    case Languages::Japanese: return std::string("fonts/NotoSansCJK-") + weight + ".ttc#0";
    case Languages::Korean: return std::string("fonts/NotoSansCJK-") + weight + ".ttc#1";
    case Languages::Chinese: return std::string("fonts/NotoSansCJK-") + weight + ".ttc#2";
    case Languages::Arabic: return std::string("fonts/NotoSansArabic-") + weight + ".ttf";
    case Languages::Hebrew: return std::string("fonts/NotoSansHebrew-") + weight + ".ttf";
    case Languages::Thai: return std::string("fonts/NotoSansThai-") + weight + ".ttf";
    default: return std::string("fonts/NotoSans-") + weight + ".ttf";
  }
}

}  // namespace

std::string FontForLanguage(Languages l) { return Font(l); }

std::vector<AdditionalSettingForUIText> StandardFontSettings() {
  std::vector<AdditionalSettingForUIText> out;
  for (Languages l : ShippedLanguages()) out.push_back({l, Font(l)});
  return out;
}

}  // namespace Localisation
