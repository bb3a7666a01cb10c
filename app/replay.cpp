/*
 * Reads a run's input from lines of JSON, feeds it to the engine at the right game times, and
 * writes a player's input in the same form. ReadReplay checks the whole file before the run:
 * Parser turns a line into a Json value and ParseLine turns that into an event. Replay::Feed is
 * then called before each frame and pushes the events that are due, in file order. Recorder works
 * the other way, from the engine's input observer to lines of text. KeyName and PointText have to
 * write what ParseKey and Point can read, or a recording can't be replayed.
 */
#include "replay.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/outside_text.hpp"
#include "engine/scene.hpp"
#include "engine/xml_text.hpp"
#include "engine/ui.hpp"

namespace app {
namespace {

// A replay runs until a second after its last event: a day of game time is the most it may ask.
constexpr double kLongestReplay = 86400;
constexpr std::size_t kQuotedCharacters = 200;

// An error message quotes a line of the file as the log quotes outside text, shorter.
std::string QuoteLine(std::string_view text) { return engine::QuoteOutside(text, kQuotedCharacters); }

// ---- A JSON value, as much of JSON as a replay line uses ----

struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json>;
// One JSON value of whichever kind v holds. Arrays and objects sit behind shared pointers because
// Json is still incomplete where v is declared; copies of a value therefore share them. Each
// accessor returns null when the value is of another kind, so callers test the pointer instead of
// the kind.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>> v;
  const double* Number() const { return std::get_if<double>(&v); }
  const std::string* String() const { return std::get_if<std::string>(&v); }
  const JsonArray* Array() const {
    const auto* a = std::get_if<std::shared_ptr<JsonArray>>(&v);
    return a ? a->get() : nullptr;
  }
  const JsonObject* Object() const {
    const auto* o = std::get_if<std::shared_ptr<JsonObject>>(&v);
    return o ? o->get() : nullptr;
  }
};

// A recursive-descent parser over one text, with i_ as its only cursor. A failed step may leave
// the cursor part of the way in, so nullopt is passed straight up and the parse is given up, never
// retried. It views the text without owning it, so the text has to outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  std::optional<Json> Document() {
    auto v = Value(0);
    Space();
    // Only white space may follow the value: "{} x" is refused here.
    if (!v || i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  static constexpr int kMaxDepth = 16;
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  bool IsDigit(std::size_t at) const { return at < s_.size() && s_[at] >= '0' && s_[at] <= '9'; }
  void Space() {
    while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
  }
  // Skips white space before it compares, and leaves it skipped when the character isn't there.
  bool Eat(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Doesn't check where the word ends. In "trueish" it takes "true", and the caller then refuses
  // the rest, which is neither a separator nor the end.
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  std::optional<Json> Value(int depth) {
    // Bounds the recursion, so a line of many brackets can't use up the stack. The outermost value
    // has depth 0 and depth 16 is the last allowed: a number inside seventeen nested arrays would
    // be at 17 and is refused.
    if (depth > kMaxDepth) return std::nullopt;
    Space();
    if (i_ >= s_.size()) return std::nullopt;
    const char c = s_[i_];
    if (c == '"') {
      auto str = String();
      if (!str) return std::nullopt;
      return Json{*str};
    }
    if (c == '[') {
      ++i_;
      auto a = std::make_shared<JsonArray>();
      // The empty array is handled before the loop, because the loop wants a value after the
      // bracket and after each comma. That is also why "[1,]" is refused.
      if (Eat(']')) return Json{a};
      do {
        auto item = Value(depth + 1);
        if (!item) return std::nullopt;
        a->push_back(std::move(*item));
      } while (Eat(','));
      if (!Eat(']')) return std::nullopt;
      return Json{a};
    }
    if (c == '{') {
      ++i_;
      auto o = std::make_shared<JsonObject>();
      if (Eat('}')) return Json{o};
      do {
        // String looks for its quote right at the cursor, so the space before a key has to be
        // skipped here.
        Space();
        auto key = String();
        if (!key || !Eat(':')) return std::nullopt;
        auto item = Value(depth + 1);
        // A key given twice would leave which one counts to the reader: refused.
        if (!item || !o->emplace(std::move(*key), std::move(*item)).second) return std::nullopt;
      } while (Eat(','));
      if (!Eat('}')) return std::nullopt;
      return Json{o};
    }
    if (Word("true")) return Json{true};
    if (Word("false")) return Json{false};
    if (Word("null")) return Json{nullptr};
    return Number();
  }
  // A number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<Json> Number() {
    // Finds the end of the number by the grammar first and converts afterwards, since strtod alone
    // would also take forms JSON doesn't have, such as hexadecimal or "inf".
    std::size_t end = i_;
    if (end < s_.size() && s_[end] == '-') ++end;
    if (!IsDigit(end)) return std::nullopt;
    // A leading zero stands alone: "012" ends after the 0, and the caller refuses the "12" that is
    // left.
    if (s_[end] == '0') ++end;
    else
      while (IsDigit(end)) ++end;
    if (end < s_.size() && s_[end] == '.') {
      if (!IsDigit(++end)) return std::nullopt;
      while (IsDigit(end)) ++end;
    }
    if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
      ++end;
      if (end < s_.size() && (s_[end] == '+' || s_[end] == '-')) ++end;
      if (!IsDigit(end)) return std::nullopt;
      while (IsDigit(end)) ++end;
    }
    // The game never sets a locale with another decimal mark, so strtod reads JSON's.
    const std::string text(s_.substr(i_, end - i_));
    char* stop = nullptr;
    // Works on a copy because strtod needs a terminating zero, which a string_view doesn't
    // promise. A value too large for a double, such as 1e999, comes back infinite and is refused.
    const double d = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
    i_ = end;
    return Json{d};
  }
  // Expects the cursor on the opening quote and leaves it just after the closing one. Bytes from
  // 0x20 up that are neither quote nor backslash are copied as they stand, so UTF-8 text passes
  // through unchanged.
  std::optional<std::string> String() {
    if (i_ >= s_.size() || s_[i_] != '"') return std::nullopt;
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // written as an escape in JSON
      if (c == '\\') {
        if (i_ >= s_.size()) return std::nullopt;
        const char e = s_[i_++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            auto code = Hex4();
            if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return std::nullopt;
            if (*code >= 0xD800 && *code <= 0xDBFF) {
              // A pair of surrogates is one code point; half of one is not text.
              if (s_.substr(i_, 2) != "\\u") return std::nullopt;
              i_ += 2;
              const auto low = Hex4();
              if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
              code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            }
            engine::xml::AppendUtf8(out, *code);
            break;
          }
          default: return std::nullopt;
        }
      } else {
        out += c;
      }
    }
    // The loop also stops when the text runs out; without a closing quote the string is refused.
    if (i_ >= s_.size()) return std::nullopt;
    ++i_;
    return out;
  }

  // Reads exactly four hex digits, highest first, four bits each: "00e9" gives 0xE9.
  std::optional<unsigned> Hex4() {
    if (i_ + 4 > s_.size()) return std::nullopt;
    unsigned code = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      code <<= 4;
      if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
      else return std::nullopt;
    }
    return code;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// Takes an array of exactly two numbers, x then y, and nothing else.
std::optional<engine::Vec2> Point(const Json& j) {
  const JsonArray* a = j.Array();
  if (!a || a->size() != 2) return std::nullopt;
  const double* x = (*a)[0].Number();
  const double* y = (*a)[1].Number();
  if (!x || !y) return std::nullopt;
  return engine::Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// Fills in the event's kind and key from a name such as "Ctrl+Shift+z"; an unknown name returns
// false and leaves the event alone. Each pass strips prefixes until none is left, so their order
// doesn't matter: "Shift+Ctrl+A" loses "Shift+" in the first pass and "Ctrl+" in the second. A
// prefix with nothing after it isn't stripped, so "Ctrl+" alone is unknown.
bool ParseKey(std::string name, ReplayEvent& e) {
  engine::KeyPress k;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, flag] : {std::pair<std::string_view, bool engine::KeyPress::*>{"Ctrl+", &engine::KeyPress::ctrl},
                                       {"Shift+", &engine::KeyPress::shift}})
      if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
        k.*flag = true;
        name.erase(0, prefix.size());
        more = true;
      }
  }
  static constexpr std::pair<std::string_view, engine::Key> kKeys[] = {
      {"Enter", engine::Key::Enter}, {"Space", engine::Key::Space}, {"Tab", engine::Key::Tab},
      {"Left", engine::Key::Left},   {"Right", engine::Key::Right}, {"Up", engine::Key::Up},
      {"Down", engine::Key::Down},
  };
  const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& entry) { return entry.first == name; });
  if (name == "Escape") {
    e.kind = ReplayEvent::Kind::Back;
  } else if (name == "F11") {
    e.kind = ReplayEvent::Kind::Fullscreen;
  } else if (it != std::end(kKeys)) {
    e.kind = ReplayEvent::Kind::Key;
    k.key = it->second;
  } else if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    // "A" and "a" give the same key; only the "Shift+" prefix sets shift. The cast to unsigned
    // char is needed because isalpha is undefined for negative values.
    e.kind = ReplayEvent::Kind::Key;
    k.key = engine::Key::Letter;
    k.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  } else {
    return false;
  }
  e.key = k;
  return true;
}

// One line; the reason it is not an event otherwise.
std::optional<ReplayEvent> ParseLine(const std::string& text, std::string& why) {
  const std::optional<Json> doc = Parser(text).Document();
  // This pointer leads into doc, which therefore has to live until the function returns.
  const JsonObject* o = doc ? doc->Object() : nullptr;
  if (!o) {
    why = "not a JSON object";
    return std::nullopt;
  }
  ReplayEvent e;
  const auto t = o->find("t");
  if (t == o->end() || !t->second.Number() || *t->second.Number() < 0) {
    why = "no time \"t\" (seconds, 0 or more)";
    return std::nullopt;
  }
  if (*t->second.Number() > kLongestReplay) {
    why = "time \"t\" beyond a day of game time (86400 s)";
    return std::nullopt;
  }
  e.t = *t->second.Number();
  int what = 0;
  for (const char* k : {"tap", "key", "wheel", "drag"}) what += o->count(k) ? 1 : 0;
  // Exactly one action and no other member: {"t": 1, "tap": "Play", "key": "a"} counts two
  // actions, and a misspelt extra member makes the size 3. Both are refused.
  if (what != 1 || o->size() != 2) {
    why = "one of \"tap\", \"key\", \"wheel\" or \"drag\" besides \"t\"";
    return std::nullopt;
  }
  if (const auto it = o->find("tap"); it != o->end()) {
    if (const std::string* name = it->second.String(); name && !name->empty()) {
      e.kind = ReplayEvent::Kind::TapName;
      e.name = *name;
    } else if (const auto p = Point(it->second)) {
      e.kind = ReplayEvent::Kind::TapAt;
      e.points = {*p};
    } else {
      why = "\"tap\" takes an object's name or [x, y]";
      return std::nullopt;
    }
  } else if (const auto it = o->find("key"); it != o->end()) {
    const std::string* name = it->second.String();
    if (!name || !ParseKey(*name, e)) {
      why = "unknown key";
      return std::nullopt;
    }
  } else if (const auto it = o->find("wheel"); it != o->end()) {
    const double* n = it->second.Number();
    // Whole and at most 1000 either way, so the cast to int below is exact. 2.0 passes; 1.5 and 0
    // don't.
    if (!n || *n != std::floor(*n) || std::fabs(*n) > 1000 || *n == 0) {
      why = "\"wheel\" takes a whole number of notches";
      return std::nullopt;
    }
    e.kind = ReplayEvent::Kind::Wheel;
    e.notches = static_cast<int>(*n);
  } else {
    // The checks above leave "drag" as the only action still possible, so at() finds it.
    const JsonArray* a = o->at("drag").Array();
    e.kind = ReplayEvent::Kind::Drag;
    if (a)
      for (const Json& p : *a)
        if (const auto pt = Point(p)) e.points.push_back(*pt);
    // Entries that aren't points were left out above, so a difference in size shows that there was
    // one: [[0, 0], 5, [3, 4]] gives two points for three entries. More than two points are
    // allowed, and Feed moves through them in turn.
    if (!a || a->size() < 2 || e.points.size() != a->size()) {
      why = "\"drag\" takes [[x1, y1], [x2, y2]]";
      return std::nullopt;
    }
  }
  return e;
}

// In the window: the canvas, and the side columns of a landscape window (or the bands of a tall
// one) beyond it. A hidden screen is moved far outside.
bool InsideWindow(const engine::Scene& scene, const engine::Rect& r) {
  // Positions are measured from the middle of the view, so half its size is the limit on each
  // side. Only the rectangle's own x and y are tested, which is the point Feed taps, so an object
  // partly in view may still count as outside.
  const engine::Vec2 half = scene.visibleSize * 0.5f;
  return std::fabs(r.x) <= half.x && std::fabs(r.y) <= half.y;
}

// Walks the tree parent first, children in order, and lets later matches replace earlier ones. An
// inactive or destroyed object hides everything below it, while one that has another name or lies
// outside the window is only passed over itself. A button that can't be pressed is no match; an
// object without a button is.
void Collect(const engine::Scene& scene, engine::GameObject* o, std::string_view name, engine::GameObject*& last) {
  if (!o->activeSelf() || o->destroyed()) return;
  if (o->name == name && InsideWindow(scene, o->WorldRect())) {
    const engine::Button* b = o->GetComponent<engine::Button>();
    if (!b || b->interactable) last = o;  // drawn after what came before: over it
  }
  for (const auto& c : o->children()) Collect(scene, c.get(), name, last);
}

// Writes a number for a replay line, rounded to four decimals. The decimal point stops the loop
// that drops zeros, so 100.0000 becomes 100 and not 1.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  // 2.5000 -> 2.5, 3.0000 -> 3
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative value such as -0.00001 rounds to -0.0000 and would end up as "-0".
  if (s == "-0") s = "0";
  return s;
}

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string PointText(engine::Vec2 p) {
  std::string s = "[";
  s += Number(p.x);
  s += ", ";
  s += Number(p.y);
  s += ']';
  return s;
}

}  // namespace

// Returns the events in file order, or nullopt with the line's number, the reason and the line
// itself in error. Blank lines are skipped but counted, so the number matches the file. A file
// without events gives an empty list, which is no error.
std::optional<std::vector<ReplayEvent>> ReadReplay(std::istream& in, std::string& error) {
  std::vector<ReplayEvent> events;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // getline leaves the carriage return of a file with Windows line ends.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    std::string why;
    std::optional<ReplayEvent> e = ParseLine(text, why);
    if (!e) {
      error = "line " + std::to_string(line) + ": " + why + ": " + QuoteLine(text);
      return std::nullopt;
    }
    // Feed only looks at the next event, so one out of order would be held up behind a later one.
    // Equal times are fine and keep their file order.
    if (!events.empty() && e->t < events.back().t) {
      error = "line " + std::to_string(line) + ": earlier than the line before it: " + QuoteLine(text);
      return std::nullopt;
    }
    e->text = text;
    e->line = line;
    events.push_back(std::move(*e));
  }
  return events;
}

engine::GameObject* TapTarget(const engine::Scene& scene, std::string_view name) {
  engine::GameObject* last = nullptr;
  Collect(scene, scene.root(), name, last);
  return last;
}

// Returns false, with error set, only when a tap by name finds no target. With frames of 1/60 s
// from 0, an event at 0.02 goes in at 0.0333, the first frame time not before it. The small slack
// keeps rounding in the summed frame times from delaying an event by a frame.
bool Replay::Feed(engine::Engine& eng, std::string& error, int& fullscreenToggles) {
  // The first frame at or after each event's time.
  while (next_ < events_.size() && events_[next_].t <= eng.Now() + 1e-9) {
    // Moves on before the event is handled, so each event goes in once; all that are due go in
    // during the same call.
    const ReplayEvent& e = events_[next_++];
    switch (e.kind) {
      case ReplayEvent::Kind::TapName: {
        // The name is looked up now, not when the file was read, so it finds what the scene holds
        // at this moment. Without a scene there is no target.
        engine::GameObject* target = eng.scene() ? TapTarget(*eng.scene(), e.name) : nullptr;
        if (!target) {
          error = "line " + std::to_string(e.line) + ": nothing named \"" + QuoteLine(e.name) + "\" to tap at " +
                  Number(eng.Now()) + " s: " + QuoteLine(e.text);
          return false;
        }
        // The name only serves to find a place; from here on it is a tap at a point, like TapAt.
        const engine::Rect r = target->WorldRect();
        eng.TapAt({r.x, r.y});
        break;
      }
      case ReplayEvent::Kind::TapAt: eng.TapAt(e.points.front()); break;
      case ReplayEvent::Kind::Back: eng.PushBackKey(); break;
      case ReplayEvent::Kind::Key: eng.PushKey(e.key); break;
      case ReplayEvent::Kind::Fullscreen:
        // The toggle is counted for the caller, because switching belongs to the window and a
        // headless run has none.
        eng.Observe({engine::Engine::InputEvent::Kind::Fullscreen});
        ++fullscreenToggles;
        break;
      case ReplayEvent::Kind::Wheel: eng.PushWheel(e.notches); break;
      case ReplayEvent::Kind::Drag:
        eng.PushPointerDown(e.points.front());
        for (std::size_t i = 1; i < e.points.size(); ++i) eng.PushPointerMove(e.points[i]);
        eng.PushPointerUp(e.points.back());
        break;
    }
  }
  return true;
}

// The counterpart of ParseKey: Ctrl and Shift held with the letter z give "Ctrl+Shift+z".
std::string KeyName(const engine::KeyPress& k) {
  std::string name = k.ctrl ? "Ctrl+" : "";
  if (k.shift) name += "Shift+";
  switch (k.key) {
    case engine::Key::Left: return name + "Left";
    case engine::Key::Right: return name + "Right";
    case engine::Key::Up: return name + "Up";
    case engine::Key::Down: return name + "Down";
    case engine::Key::Enter: return name + "Enter";
    case engine::Key::Space: return name + "Space";
    case engine::Key::Tab: return name + "Tab";
    case engine::Key::Letter: return name + std::string(1, k.letter);
  }
  return name;
}

void Recorder::Attach(engine::Engine& eng) {
  // The observer keeps this recorder and the engine by reference, so it has to be cleared before
  // either goes, and the recorder must not move while attached.
  eng.inputObserver = [this, &eng](const engine::Engine::InputEvent& e) { On(e, eng.Now()); };
}

void Recorder::Line(double t, const std::string& body) {
  out_ << "{\"t\": " << Number(t) << ", " << body << "}\n";
  out_.flush();  // a run that ends badly keeps what came before
}

// A press is held back until its release, since only then is it known to be a tap or a drag; the
// line carries the time of the press. Other input is written at once.
void Recorder::On(const engine::Engine::InputEvent& e, double t) {
  using Kind = engine::Engine::InputEvent::Kind;
  // A press that stays within the drag distance is a tap where it went down.
  constexpr float kDragDistance = 12.0f;
  switch (e.kind) {
    case Kind::Down:
      down_ = e.p;
      downAt_ = t;
      moved_ = false;
      break;
    case Kind::Move:
      // Once set, this stays set until the next press, so a pointer that wanders off and comes
      // back is still a drag. From (0, 0), a move to (9, 9) is about 12.7 away and counts; (8, 8)
      // is about 11.3 and doesn't.
      if (down_ && Distance(e.p, *down_) >= kDragDistance) moved_ = true;
      break;
    case Kind::Up:
      if (!down_) break;
      // A drag keeps only its two ends, not the path between them. The release is measured too, in
      // case no move came before it.
      if (moved_ || Distance(e.p, *down_) >= kDragDistance)
        Line(downAt_, "\"drag\": [" + PointText(*down_) + ", " + PointText(e.p) + "]");
      else
        Line(downAt_, "\"tap\": " + PointText(*down_));
      // Ends the press, so a second release without a new press writes nothing.
      down_.reset();
      break;
    // Leaving writes nothing and keeps the press open, so a later release still completes it.
    case Kind::Leave: break;
    case Kind::Back: Line(t, "\"key\": \"Escape\""); break;
    case Kind::Key: Line(t, "\"key\": \"" + KeyName(e.key) + "\""); break;
    case Kind::Fullscreen: Line(t, "\"key\": \"F11\""); break;
    case Kind::Wheel: Line(t, "\"wheel\": " + std::to_string(e.notches)); break;
  }
}

}  // namespace app
