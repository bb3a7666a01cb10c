#pragma once
// The settings record as JSON: one object with the thirteen members in declaration order,
// booleans, strings or null, arrays of strings or null. The parser takes exactly that shape, and
// no array longer than the settings file holds (AdMobWrapper::nrbf::kMaxArrayLength) and no more
// text in all than it holds (AdMobWrapper::nrbf::kMaxTotalText).
#include <string>
#include <string_view>
#include <variant>

#include "AdMobWrapper/admob_data.hpp"

namespace admob_settings {

struct JsonError {
  std::size_t line;
  std::size_t column;
  std::string message;
};

/// The record in `text`, or where and why the text is not one.
std::variant<AdMobWrapper::AdMobData, JsonError> ParseSettingsJson(std::string_view text);

/// The record as JSON, one member per line; non-ASCII text is written as UTF-8.
std::string SettingsToJson(const AdMobWrapper::AdMobData& data);

}  // namespace admob_settings
