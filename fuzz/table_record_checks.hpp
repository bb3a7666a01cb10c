#pragma once
// What must hold for any stored table record, whatever a damaged disk or another version left in
// the store. Shared by the fuzz target and the corpus test so both hold the record to the same
// rules.
#include <string>
#include <string_view>

#include "game/board/table.hpp"
#include "game/board/table_text.hpp"
#include "game/flow/table_record.hpp"

namespace table_checks {

/// The first broken rule for the stored text `text`, or an empty string when every rule holds.
inline std::string CheckTableRecordText(std::string_view text) {
  using namespace game::board;
  const game::flow::ParsedTableRecord parsed = game::flow::ParseTableRecord(text, 999);
  if (!parsed.record) return parsed.error.empty() ? "refused without a reason" : "";
  const game::flow::TableRecord& r = *parsed.record;
  if (r.level < 1 || r.level > 999) return "level " + std::to_string(r.level);
  if (r.draws > game::flow::kMostDraws) return "more draws than a run makes";
  // What would be stored again reads back as the same text.
  const std::string again = game::flow::TableRecordText(r);
  const game::flow::ParsedTableRecord reread = game::flow::ParseTableRecord(again, 999);
  if (!reread.record) return "stored again, it is refused: " + reread.error;
  if (game::flow::TableRecordText(*reread.record) != again) return "stored again, it reads differently";

  // Laid and played by the rules, it stays a table at every step and never gets stuck with a
  // card that has no partner.
  Table t = r.table;
  engine::Random rng(r.seed);
  for (int step = 0; step < 200 && CardsOnTable(t) > 0; ++step) {
    CheckBlockPerCard(t);
    if (const auto pair = HintPair(t)) {
      if (SelectCard(t, pair->first) != TapResult::Selected || SelectCard(t, pair->second) != TapResult::Matched)
        return "the hinted pair could not be taken at step " + std::to_string(step);
    } else {
      const ShuffleStep s = RequestShuffle(t);
      if (s.relay) {
        const int before = CardsOnTable(t);
        RelayDue(t);
        Relay(t, rng);
        RelayDone(t);
        if (CardsOnTable(t) != before) return "a re-lay lost cards at step " + std::to_string(step);
      } else {
        DealPictures(t, rng);
        EndShuffleRun(t);
      }
    }
    const ReadTableResult back = ReadTable(TableText(t));
    if (!back.table) return "played to step " + std::to_string(step) + ", it no longer reads: " + back.error;
  }
  return {};
}

}  // namespace table_checks
