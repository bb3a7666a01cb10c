#include "game/board/table.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "game/board/grid.hpp"

namespace game::board {
namespace {

template <class T>
void Erase(std::vector<T>& list, const T& value) {
  const auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

CardState* Card(Table& table, int id) {
  if (id < 0 || id >= static_cast<int>(table.cards.size())) return nullptr;
  return &table.cards[static_cast<std::size_t>(id)];
}

/// Takes a card off its layer and out of the free cards; the others keep their order.
void TakeOff(Table& table, int id) {
  CardState* c = Card(table, id);
  if (!c || !c->onTable) return;
  c->onTable = false;
  if (c->layer >= 0 && c->layer < static_cast<int>(table.layers.size()))
    Erase(table.layers[static_cast<std::size_t>(c->layer)], id);
  Erase(table.freeCards, id);
}

}  // namespace

bool IsFreeCard(const Table& table, int id) {
  if (id < 0 || id >= static_cast<int>(table.cards.size())) return false;
  const CardState& c = table.cards[static_cast<std::size_t>(id)];
  return c.onTable && c.free;
}

Table TableOf(const Board& laid, const std::vector<CardBase>& pool) {
  Table t;
  int highest = -1;
  for (const auto& layer : laid)
    for (const CardBase& c : layer) highest = std::max(highest, c.Id);
  for (const CardBase& c : pool) highest = std::max(highest, c.Id);
  t.cards.resize(static_cast<std::size_t>(highest + 1));
  for (std::size_t i = 0; i < t.cards.size(); ++i) t.cards[i].id = static_cast<int>(i);
  for (const CardBase& c : pool) {
    if (c.Id < 0) continue;
    CardState& card = t.cards[static_cast<std::size_t>(c.Id)];
    card.picture = c.CardIndex;
  }
  t.layers.resize(laid.size());
  for (std::size_t l = 0; l < laid.size(); ++l) {
    for (const CardBase& c : laid[l]) {
      if (c.Id < 0) continue;
      CardState& card = t.cards[static_cast<std::size_t>(c.Id)];
      card.picture = c.CardIndex;
      card.layer = static_cast<int>(l);
      card.cell = c.Position;
      card.onTable = true;
      t.layers[l].push_back(c.Id);
      t.laid.push_back(c.Id);
    }
  }
  return t;
}

Table NewTable(const LayerDistributions& distributions, int level, int faceCount, engine::Random& rng) {
  std::vector<CardBase> pool = InitListCard(CurMaxCardFor(level), faceCount);
  const Board laid = FilterPerLayer(distributions, level, pool, rng);
  return TableOf(laid, pool);
}

CardBase RecordOf(const CardState& card) {
  CardBase r;
  r.CardIndex = card.picture;
  r.CardLayer = card.layer;
  r.CanClick = card.onTable && card.free;
  r.Position = card.cell;
  r.Id = card.id;
  return r;
}

Board BoardOf(const Table& table) {
  Board board(table.layers.size());
  for (std::size_t l = 0; l < table.layers.size(); ++l) {
    board[l].reserve(table.layers[l].size());
    for (int id : table.layers[l]) board[l].push_back(RecordOf(table.cards[static_cast<std::size_t>(id)]));
  }
  return board;
}

int CardsOnTable(const Table& table) {
  std::size_t n = 0;
  for (const auto& layer : table.layers) n += layer.size();
  return static_cast<int>(n);
}

void CheckBlockPerCard(Table& table) {
  std::array<CellSet, kMaxLayers> cells{};
  std::vector<CellSet> more;  // only a hand-made table lies higher than layer 3
  if (table.layers.size() > cells.size()) more.resize(table.layers.size());
  const std::span<CellSet> layers = more.empty() ? std::span<CellSet>(cells.data(), table.layers.size())
                                                 : std::span<CellSet>(more);
  for (std::size_t l = 0; l < table.layers.size(); ++l)
    for (int id : table.layers[l]) layers[l].Add(table.cards[static_cast<std::size_t>(id)].cell);
  const LockMasks masks = LockMasksOf(layers);
  table.freeCards.clear();
  for (const auto& layer : table.layers) {
    for (int id : layer) {
      CardState& c = table.cards[static_cast<std::size_t>(id)];
      c.free = !masks.Locked(c.layer, c.cell);
      if (c.free) table.freeCards.push_back(id);
    }
  }
}

std::vector<int> FreePictures(const Table& table) {
  std::vector<int> out;
  out.reserve(table.freeCards.size());
  for (int id : table.freeCards) out.push_back(table.cards[static_cast<std::size_t>(id)].picture);
  return out;
}

AfterCheck DecideAfterCheck(const Table& table) { return DecideAfterCheck(FreePictures(table)); }

std::optional<TakenPair> HintPair(const Table& table) {
  const auto pair = FindHintPair(FreePictures(table));
  if (!pair) return std::nullopt;
  return TakenPair{table.freeCards[static_cast<std::size_t>(pair->first)],
                   table.freeCards[static_cast<std::size_t>(pair->second)]};
}

TapResult SelectCard(Table& table, int id) {
  // Only a free card on the table can be taken. A card already taken may still be shrinking
  // away when input opens again; taking it a second time would pair a card that is gone.
  if (!IsFreeCard(table, id)) return TapResult::Ignored;
  if (!table.selected) {
    table.selected = id;
    return TapResult::Selected;
  }
  const int first = *table.selected;
  table.selected.reset();
  // The same card twice is no pair: taking it would leave its partner alone for good.
  if (first == id) return TapResult::SameCard;
  // An undo leaves the selection alone but can cover the selected card again: a covered card is
  // no part of a pair.
  if (!IsFreeCard(table, first) ||
      table.cards[static_cast<std::size_t>(first)].picture != table.cards[static_cast<std::size_t>(id)].picture)
    return TapResult::NoMatch;
  table.undo.push_back({first, id});
  TakeOff(table, first);
  TakeOff(table, id);
  return TapResult::Matched;
}

void ClearSelection(Table& table) { table.selected.reset(); }

std::optional<TakenPair> PopUndo(Table& table) {
  if (table.undo.empty() || PlayOver(table)) return std::nullopt;
  const TakenPair last = table.undo.back();
  table.undo.pop_back();
  return last;
}

void PutBack(Table& table, int id) {
  CardState* c = Card(table, id);
  if (!c || c->onTable || c->layer < 0) return;
  if (table.layers.size() <= static_cast<std::size_t>(c->layer)) table.layers.resize(static_cast<std::size_t>(c->layer) + 1);
  table.layers[static_cast<std::size_t>(c->layer)].push_back(id);
  c->onTable = true;
  c->free = false;  // until the recomputation
}

ShuffleStep RequestShuffle(Table& table) {
  ShuffleRun& run = table.run;
  table.undo.clear();
  const ShuffleRequest kind = ClassifyShuffleRequest(run.continousShuffle);
  ShuffleStep step{kind.paid, kind.relay, false};
  if (!kind.paid) run.isShuffleLose = true;
  ++run.continousShuffle;
  if (kind.relay) {
    step.dropped = run.blockDup;
    run.blockDup = true;
  } else {
    ++run.hiddenDeals;
  }
  return step;
}

void DealPictures(Table& table, engine::Random& rng) {
  if (table.run.hiddenDeals > 0) --table.run.hiddenDeals;
  // The pictures are dealt from the table as it is now, not as it was at the request: two
  // requests can fall in one frame, the first one's table can be shown and played on before the
  // second one ends, and a stale deal would hand out pictures of cards already taken.
  std::vector<int> snapshot;
  for (const auto& layer : table.layers)
    for (int id : layer) snapshot.push_back(table.cards[static_cast<std::size_t>(id)].picture);
  const std::vector<int> dealt = ShufflePictures(std::move(snapshot), rng);
  std::size_t i = 0;
  for (const auto& layer : table.layers)
    for (int id : layer) table.cards[static_cast<std::size_t>(id)].picture = dealt[i++];
}

void EndShuffleRun(Table& table) {
  table.run.continousShuffle = 0;
  table.run.isShuffleLose = false;
}

void RelayDue(Table& table) { table.run.continousShuffle = 0; }

void Relay(Table& table, engine::Random& rng) {
  table.undo.clear();
  const Board flat = RandomRemainCard(BoardOf(table), rng);
  for (CardState& c : table.cards) c.onTable = false;
  table.layers.assign(1, {});
  table.laid.clear();
  for (const CardBase& r : flat.empty() ? std::vector<CardBase>{} : flat[0]) {
    CardState& c = table.cards[static_cast<std::size_t>(r.Id)];
    c.layer = 0;
    c.cell = r.Position;
    c.onTable = true;
    table.layers[0].push_back(r.Id);
    table.laid.push_back(r.Id);
  }
}

void RelayDone(Table& table) {
  table.run.isShuffleLose = false;
  table.run.blockDup = false;
}

bool TableAboutToChange(const Table& table) { return table.run.hiddenDeals > 0 || table.run.blockDup; }

}  // namespace game::board
