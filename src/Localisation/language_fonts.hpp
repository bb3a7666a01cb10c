#pragma once
// Which font draws which language: Noto Sans for Latin, Cyrillic and Greek, Noto Sans CJK (the
// face of the language, since the same ideograph is drawn differently in Japan, Korea and China)
// and Noto Sans Arabic, Hebrew and Thai. Paths are font resources ("fonts/X", found where the font packages put X); a ".ttc#N"
// path names face N of a font collection.
#include <string>
#include <vector>

#include "Localisation/languages.hpp"

namespace Localisation {

struct AdditionalSettingForUIText;

/// The font resource for a language's texts (English's for Undefined and Unknown).
std::string FontForLanguage(Languages l);
/// One entry per shipped language: what the scenes give every localised text. (A bold text
/// is drawn with the bold face of its font.)
std::vector<AdditionalSettingForUIText> StandardFontSettings();

}  // namespace Localisation
