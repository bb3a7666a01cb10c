/*
 * Turns a table into lines of words and decimal numbers and parses such text back. Writing is one
 * pass that appends to a string; reading splits the text line by line and fills a Table section by
 * section, in the order the writer uses, so a change to one side needs the same change on the
 * other. Range checks happen as each number is read, because later steps index arrays with those
 * numbers. Agreement between the lists is checked only after the last line, and the first fault
 * ends the reading with a message instead of a table.
 */
#include "game/board/table_text.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/board/grid.hpp"

namespace game::board {
namespace {

void Numbers(std::string& out, std::string_view word, std::initializer_list<long long> values) {
  out += word;
  for (long long v : values) out += ' ' + std::to_string(v);
  out += '\n';
}

// An empty list leaves the word alone on its line, such as "undo", which reads back as an empty
// list because Expect is given no count for these lines.
void Ids(std::string& out, std::string_view word, const std::vector<int>& ids) {
  out += word;
  for (int id : ids) out += ' ' + std::to_string(id);
  out += '\n';
}

/// One line split into its word and its fields.
struct Line {
  // Both members point into the text being read, so that text must outlive the line.
  std::string_view word;
  std::vector<std::string_view> fields;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  /// The next line; false at the end of the text.
  bool Next(Line& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    // Without a newline the search gives npos and the rest of the text is taken, so a last line
    // with no line end still reads.
    std::string_view l = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    ++number_;
    line = {};
    bool first = true;
    // "card 0 7" gives the word "card" and the fields "0" and "7". Two spaces in a row give an
    // empty field, which Int refuses.
    while (!l.empty()) {
      const std::size_t space = l.find(' ');
      const std::string_view field = l.substr(0, space);
      l = space == std::string_view::npos ? std::string_view{} : l.substr(space + 1);
      if (first) line.word = field;
      else line.fields.push_back(field);
      first = false;
    }
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

// True only when the whole field is one number within lo to hi: "12x", "+5" and an empty field
// fail, as does a value too large for long long. A number out of range has already been stored in
// out, so callers use out only after true.
bool Int(std::string_view s, long long lo, long long hi, long long& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !s.empty() && out >= lo && out <= hi;
}

constexpr long long kMostRequests = 1000000, kMostDeals = 64;
constexpr long long kTickMsLeast = 10, kTickMsMost = 3600000;
// Fields are read as long long and held to these bounds, so the later casts to int lose nothing.
constexpr long long kIntMin = -2147483648LL, kIntMax = 2147483647LL;

class TableReader {
 public:
  explicit TableReader(std::string_view text) : in_(text) {}

  ReadTableResult Read() {
    Table t;
    // The cards come first because their number is the limit for every id in the sections after
    // them. The chain stops at the first false, which leaves that section's message in error_.
    if (!ReadCards(t) || !ReadLayers(t) || !ReadLaid(t) || !ReadUndo(t) || !ReadRest(t)) return {std::nullopt, error_};
    if (in_.Next(line_)) {
      Fail("more lines than a table has");
      return {std::nullopt, error_};
    }
    if (!Check(t)) return {std::nullopt, error_};
    return {std::move(t), {}};
  }

 private:
  // Returns false so that a caller can report and give up in one statement. When the text has
  // ended, the number is that of the last line read, since Next counts only lines it finds.
  bool Fail(const std::string& why) {
    error_ = "line " + std::to_string(in_.number()) + ": " + why;
    return false;
  }
  /// The next line, which must be `word` with `count` fields (any count when negative).
  bool Expect(std::string_view word, int count = -1) {
    // This replaces line_, so the fields of the line before must have been used by now.
    if (!in_.Next(line_)) return Fail("the text ends before \"" + std::string(word) + "\"");
    if (line_.word != word) return Fail("\"" + std::string(word) + "\" expected");
    if (count >= 0 && static_cast<int>(line_.fields.size()) != count)
      return Fail("\"" + std::string(word) + "\" takes " + std::to_string(count) + " numbers");
    return true;
  }
  // The index is not checked here: the caller must already know that the line has field i, from
  // Expect's count or from its own test.
  bool Field(std::size_t i, long long lo, long long hi, long long& out) {
    if (Int(line_.fields[i], lo, hi, out)) return true;
    return Fail("\"" + std::string(line_.fields[i]) + "\" is no number from " + std::to_string(lo) + " to " +
                std::to_string(hi));
  }
  // With 4 cards, ids 0 to 3 pass and 4 is refused, so Check can index by id. Repeated ids pass
  // here and are left to Check.
  bool IdList(int cards, std::vector<int>& ids, std::size_t from = 0) {
    for (std::size_t i = from; i < line_.fields.size(); ++i) {
      long long id = 0;
      if (!Field(i, 0, cards - 1, id)) return false;
      ids.push_back(static_cast<int>(id));
    }
    return true;
  }

  bool ReadCards(Table& t) {
    long long n = 0;
    if (!Expect("cards", 1) || !Field(0, 1, kMostCards, n)) return false;
    t.cards.resize(static_cast<std::size_t>(n));
    for (long long id = 0; id < n; ++id) {
      long long v[5];
      if (!Expect("card", 5)) return false;
      // The range from id to id admits one value, so cards must come in order and a card's id
      // equals its index.
      if (!Field(0, id, id, v[0]) || !Field(1, 0, kIntMax, v[1]) || !Field(2, 0, kMaxLayers - 1, v[2]) ||
          !Field(3, 0, kCellCount - 1, v[3]) || !Field(4, 0, 1, v[4]))
        return false;
      CardState& c = t.cards[static_cast<std::size_t>(id)];
      c.id = static_cast<int>(id);
      c.picture = static_cast<int>(v[1]);
      c.layer = static_cast<int>(v[2]);
      c.cell = static_cast<int>(v[3]);
      c.onTable = v[4] == 1;
    }
    return true;
  }

  bool ReadLayers(Table& t) {
    const int cards = static_cast<int>(t.cards.size());
    long long count = 0;
    if (!Expect("layers", 1) || !Field(0, 0, kMaxLayers, count)) return false;
    t.layers.resize(static_cast<std::size_t>(count));
    for (long long l = 0; l < count; ++l) {
      long long number = 0;
      if (!Expect("layer")) return false;
      if (line_.fields.empty()) return Fail("a layer line without its number");
      // Layers are pinned to their order in the same way; the ids then start at field 1, after the
      // layer number.
      if (!Field(0, l, l, number)) return false;
      if (!IdList(cards, t.layers[static_cast<std::size_t>(l)], 1)) return false;
    }
    return true;
  }

  bool ReadLaid(Table& t) { return Expect("laid") && IdList(static_cast<int>(t.cards.size()), t.laid); }

  bool ReadUndo(Table& t) {
    std::vector<int> ids;
    if (!Expect("undo") || !IdList(static_cast<int>(t.cards.size()), ids)) return false;
    if (ids.size() % 2 != 0) return Fail("an undo pair is missing its second card");
    for (std::size_t i = 0; i < ids.size(); i += 2) t.undo.push_back({ids[i], ids[i + 1]});
    return true;
  }

  bool ReadRest(Table& t) {
    // Shared by both lines: the run values must be copied into t.run before the tuning fields
    // overwrite them.
    long long v[8];
    // Presses during a forced run count too, so a run's requests have no tight bound; the deals
    // still to make are each a request of a few frames.
    if (!Expect("run", 4) || !Field(0, 0, kMostRequests, v[0]) || !Field(1, 0, 1, v[1]) ||
        !Field(2, 0, 1, v[2]) || !Field(3, 0, kMostDeals, v[3]))
      return false;
    t.run = {static_cast<int>(v[0]), v[1] == 1, v[2] == 1, static_cast<int>(v[3])};
    // The tick, in milliseconds, must keep the clock going.
    if (!Expect("tuning", 8) || !Field(0, 1, kIntMax, v[0]) || !Field(1, 0, kIntMax, v[1]) ||
        !Field(2, 0, kIntMax, v[2]) || !Field(3, 0, kIntMax, v[3]) || !Field(4, 0, kIntMax, v[4]) ||
        !Field(5, kTickMsLeast, kTickMsMost, v[5]) || !Field(6, 0, kIntMax, v[6]) || !Field(7, 0, kIntMax, v[7]))
      return false;
    // Filled by position, in the order TableText writes. The tick turns from milliseconds to
    // seconds here: 1000 becomes 1.0.
    t.tuning = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                static_cast<int>(v[4]), static_cast<float>(v[5]) / 1000.0f, static_cast<int>(v[6]),
                static_cast<int>(v[7])};
    long long point = 0, seconds = 0, highlight = 0;
    // The score alone may be negative.
    if (!Expect("score", 1) || !Field(0, kIntMin, kIntMax, point)) return false;
    if (!Expect("clock", 1) || !Field(0, 0, kIntMax, seconds)) return false;
    if (!Expect("highlight", 1) || !Field(0, 0, 1, highlight)) return false;
    t.point = static_cast<int>(point);
    t.seconds = static_cast<int>(seconds);
    t.highlight = highlight == 1;
    return true;
  }

  /// The lists must agree with the cards' records, so that every rule finds what it expects.
  bool Check(const Table& t) {
    error_.clear();
    std::vector<int> listed(t.cards.size(), 0);
    std::set<std::pair<int, int>> taken;  // (layer, cell) in use
    for (std::size_t l = 0; l < t.layers.size(); ++l) {
      for (int id : t.layers[l]) {
        const CardState& c = t.cards[static_cast<std::size_t>(id)];
        // The count is read before it is raised: 0 at the first sight of a card, 1 at the second,
        // which fails.
        if (listed[static_cast<std::size_t>(id)]++) return CheckFail("card " + std::to_string(id) + " lies on the table twice");
        if (!c.onTable || c.layer != static_cast<int>(l))
          return CheckFail("card " + std::to_string(id) + " is listed on layer " + std::to_string(l) + " against its record");
        // The key holds the layer too, so cell 17 may be used on layers 0 and 1 at once, but not
        // twice on one layer.
        if (!taken.insert({c.layer, c.cell}).second)
          return CheckFail("two cards on cell " + std::to_string(c.cell) + " of layer " + std::to_string(l));
      }
    }
    std::map<int, int> pictures;  // picture -> cards on the table showing it
    // The loop above proves that listed cards are on the table; this one proves the reverse, that
    // cards on the table are listed.
    for (const CardState& c : t.cards) {
      if (c.onTable && !listed[static_cast<std::size_t>(c.id)])
        return CheckFail("card " + std::to_string(c.id) + " lies on no layer's list");
      if (c.onTable) ++pictures[c.picture];
    }
    // Cards leave in pairs of one picture, so four cards of a picture pass and three would leave
    // one that can never be matched.
    for (const auto& [picture, count] : pictures)
      if (count % 2 != 0) return CheckFail("picture " + std::to_string(picture) + " has no partner on the table");
    std::vector<bool> inLaid(t.cards.size(), false);
    for (int id : t.laid) {
      if (inLaid[static_cast<std::size_t>(id)]) return CheckFail("card " + std::to_string(id) + " was laid twice");
      inLaid[static_cast<std::size_t>(id)] = true;
    }
    for (const CardState& c : t.cards)
      if (c.onTable && !inLaid[static_cast<std::size_t>(c.id)])
        return CheckFail("card " + std::to_string(c.id) + " lies on the table but was never laid");
    std::vector<bool> inUndo(t.cards.size(), false);
    for (const TakenPair& p : t.undo) {
      for (int id : {p.first, p.second}) {
        // Marking ids as they pass also refuses a card named in two pairs, or twice in one.
        if (t.cards[static_cast<std::size_t>(id)].onTable || inUndo[static_cast<std::size_t>(id)] ||
            !inLaid[static_cast<std::size_t>(id)])
          return CheckFail("the undo history names card " + std::to_string(id) + ", which is not a taken card");
        inUndo[static_cast<std::size_t>(id)] = true;
      }
      if (t.cards[static_cast<std::size_t>(p.first)].picture != t.cards[static_cast<std::size_t>(p.second)].picture)
        return CheckFail("an undo pair of two pictures");
    }
    return true;
  }
  // Takes no line number, since these faults lie between lines.
  bool CheckFail(const std::string& why) {
    error_ = why;
    return false;
  }

  Reader in_;
  Line line_;
  std::string error_;
};

}  // namespace

std::string TableText(const Table& t) {
  std::string out;
  Numbers(out, "cards", {static_cast<long long>(t.cards.size())});
  for (const CardState& c : t.cards) Numbers(out, "card", {c.id, c.picture, c.layer, c.cell, c.onTable ? 1 : 0});
  Numbers(out, "layers", {static_cast<long long>(t.layers.size())});
  for (std::size_t l = 0; l < t.layers.size(); ++l) {
    // The layer number goes in front of the ids, so layer 0 holding 1 and 3 is written "layer 0 1
    // 3".
    std::vector<int> line{static_cast<int>(l)};
    line.insert(line.end(), t.layers[l].begin(), t.layers[l].end());
    Ids(out, "layer", line);
  }
  Ids(out, "laid", t.laid);
  std::vector<int> undo;
  for (const TakenPair& p : t.undo) undo.insert(undo.end(), {p.first, p.second});
  Ids(out, "undo", undo);
  Numbers(out, "run", {t.run.continousShuffle, t.run.isShuffleLose ? 1 : 0, t.run.blockDup ? 1 : 0, t.run.hiddenDeals});
  const Tuning& u = t.tuning;
  Numbers(out, "tuning", {u.maxPoint, u.normalPoint, u.pointPerMatch, u.hintPoint, u.shufflePoint,
                          std::lround(u.tickSeconds * 1000.0f), u.starParts, u.maxStars});
  Numbers(out, "score", {t.point});
  Numbers(out, "clock", {t.seconds});
  Numbers(out, "highlight", {t.highlight ? 1 : 0});
  return out;
}

ReadTableResult ReadTable(std::string_view text) { return TableReader(text).Read(); }

}  // namespace game::board
