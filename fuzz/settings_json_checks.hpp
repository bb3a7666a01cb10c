#pragma once
// What must hold for any text given to the ads settings tool as JSON. Shared by the fuzz target
// and the corpus test so both hold the reader to the same rules.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "AdMobWrapper/nrbf.hpp"
#include "SettingsJson.hpp"

namespace settings_json_checks {

/// Whether the text was accepted, and the first broken rule (empty when every rule holds).
struct Outcome {
  bool accepted = false;
  std::string fault;
};

inline Outcome CheckSettingsJsonText(std::string_view text) {
  using AdMobWrapper::AdMobData;
  using admob_settings::JsonError;
  Outcome out;
  auto parsed = admob_settings::ParseSettingsJson(text);
  if (const auto* e = std::get_if<JsonError>(&parsed)) {
    // The position points into the text: at most one line per newline, one column past the end.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (e->message.empty()) out.fault = "refused without a reason";
    else if (e->line < 1 || e->line > lines) out.fault = "error line " + std::to_string(e->line) + " outside the text";
    else if (e->column < 1 || e->column > text.size() + 1) out.fault = "error column " + std::to_string(e->column) + " outside the text";
    return out;
  }
  out.accepted = true;
  const AdMobData& data = std::get<AdMobData>(parsed);

  // The tool's dump reads back as the same record and dumps to the same text.
  const std::string json = admob_settings::SettingsToJson(data);
  auto again = admob_settings::ParseSettingsJson(json);
  if (const auto* e = std::get_if<JsonError>(&again)) {
    out.fault = "written JSON is refused at " + std::to_string(e->line) + ":" + std::to_string(e->column) + ": " + e->message;
    return out;
  }
  if (!(std::get<AdMobData>(again) == data)) {
    out.fault = "written JSON reads differently";
    return out;
  }
  if (admob_settings::SettingsToJson(std::get<AdMobData>(again)) != json) {
    out.fault = "written JSON is not stable";
    return out;
  }

  // The tool's write: whatever the JSON holds survives the settings file.
  const auto bytes = AdMobWrapper::nrbf::Write(data);
  const auto stored = AdMobWrapper::nrbf::Read(bytes);
  if (!stored.ok()) out.fault = "settings file of the record is refused: " + stored.error().Message();
  else if (!(stored.value() == data)) out.fault = "settings file of the record reads differently";
  return out;
}

}  // namespace settings_json_checks
