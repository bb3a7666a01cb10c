/*
 * Turns the ads settings record into JSON text and back, with both directions driven by one table
 * that ties each member name to a pointer into the record. The reader makes a single pass over the
 * text with one cursor, and the first failure ends the run with its line and column. Members have
 * to be present in table order, which is also the order the writer emits, so a change to the table
 * changes both sides together.
 */
#include "SettingsJson.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "AdMobWrapper/nrbf.hpp"

namespace admob_settings {
namespace {
using AdMobWrapper::AdMobData;
using AdMobWrapper::OptString;
using AdMobWrapper::OptStringArray;

enum class Kind { Bool, String, Array };
// Exactly one of the three member pointers is set, the one that kind selects; the switches
// dereference it without a test for null.
struct Field {
  std::string_view name;
  Kind kind;
  bool AdMobData::*b = nullptr;
  OptString AdMobData::*s = nullptr;
  OptStringArray AdMobData::*a = nullptr;
};
// The row order is the JSON order. Keep the size equal to the number of rows: a spare element
// would be zero-filled, so it would count as a Bool with a null pointer and be dereferenced.
const std::array<Field, 13> kFields{{
    {"Enabled", Kind::Bool, &AdMobData::Enabled},
    {"TestMode", Kind::Bool, &AdMobData::TestMode},
    {"rating", Kind::String, nullptr, &AdMobData::rating},
    {"childContent", Kind::Bool, &AdMobData::childContent},
    {"debugMode", Kind::Bool, &AdMobData::debugMode},
    {"AndroidRewardVideoId", Kind::Array, nullptr, nullptr, &AdMobData::AndroidRewardVideoId},
    {"iOSRewardVideoId", Kind::Array, nullptr, nullptr, &AdMobData::iOSRewardVideoId},
    {"AndroidBannersId", Kind::Array, nullptr, nullptr, &AdMobData::AndroidBannersId},
    {"iOSBannersId", Kind::Array, nullptr, nullptr, &AdMobData::iOSBannersId},
    {"AndroidInterstitialId", Kind::Array, nullptr, nullptr, &AdMobData::AndroidInterstitialId},
    {"iOSInterstitialId", Kind::Array, nullptr, nullptr, &AdMobData::iOSInterstitialId},
    {"androidAppId", Kind::String, nullptr, &AdMobData::androidAppId},
    {"iOSAppId", Kind::String, nullptr, &AdMobData::iOSAppId},
}};

// Serves one text: the cursor, the text total and the error are not reset between runs. It holds
// only a view, so the characters must outlive Run.
class Parser {
 public:
  explicit Parser(std::string_view text) : t_(text) {}

  // Dereferencing error_ relies on each reader that returns false having gone through Fail. Word
  // is the exception, as it returns false silently, so its callers report the failure themselves.
  std::variant<AdMobData, JsonError> Run() {
    AdMobData data;
    if (!Expect('{')) return *error_;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      const Field& f = kFields[i];
      if (i > 0 && !Expect(',')) return *error_;
      Skip();
      // Kept so that a wrong name is reported at its opening quote and not at the colon after it.
      const std::size_t at = p_;
      std::string name;
      if (!String(name)) return *error_;
      if (name != f.name) {
        p_ = at;
        Fail("expected member \"" + std::string(f.name) + "\", found \"" + name + "\"");
        return *error_;
      }
      if (!Expect(':')) return *error_;
      Skip();
      bool ok = false;
      switch (f.kind) {
        case Kind::Bool: ok = Bool(data.*f.b); break;
        case Kind::String: ok = NullableString(data.*f.s); break;
        case Kind::Array: ok = NullableArray(data.*f.a); break;
      }
      if (!ok) return *error_;
    }
    if (!Expect('}')) return *error_;
    Skip();
    // White space may follow the closing brace, such as the newline the writer ends with; anything
    // else is refused.
    if (p_ != t_.size()) {
      Fail("unexpected text after the object");
      return *error_;
    }
    return data;
  }

 private:
  bool Fail(std::string message) {
    if (!error_) {
      std::size_t line = 1, column = 1;
      for (std::size_t i = 0; i < p_ && i < t_.size(); ++i) {
        if (t_[i] == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      error_ = JsonError{line, column, std::move(message)};
    }
    return false;
  }
  void Skip() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }
  bool Expect(char c) {
    Skip();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return Fail(std::string("expected '") + c + "'");
  }
  // Moves the cursor only on a match and does not look at what follows: "truex" passes as true
  // here, and the next Expect then fails at the x.
  bool Word(std::string_view w) {
    if (t_.substr(p_, w.size()) == w) {
      p_ += w.size();
      return true;
    }
    return false;
  }
  bool Bool(bool& out) {
    if (Word("true")) return out = true, true;
    if (Word("false")) return out = false, true;
    return Fail("expected true or false");
  }
  bool NullableString(OptString& out) {
    if (Word("null")) return out.reset(), true;
    if (p_ >= t_.size() || t_[p_] != '"') return Fail("expected a string or null");
    const std::size_t at = p_;
    std::string s;
    if (!String(s)) return false;
    // The game refuses a settings file with more text than this; writing one would look like success.
    text_ += s.size();
    if (text_ > AdMobWrapper::nrbf::kMaxTotalText) {
      p_ = at;
      return Fail("more than " + std::to_string(AdMobWrapper::nrbf::kMaxTotalText) +
                  " bytes of text in all, more than the settings file holds");
    }
    out = std::move(s);
    return true;
  }
  bool NullableArray(OptStringArray& out) {
    if (Word("null")) return out.reset(), true;
    if (p_ >= t_.size() || t_[p_] != '[') return Fail("expected an array of strings or null");
    ++p_;
    std::vector<OptString> entries;
    Skip();
    // "[]" gives an array that is present but empty, distinct from null. It is handled before the
    // loop because the loop demands an entry first, which is also why a trailing comma is refused.
    if (p_ < t_.size() && t_[p_] == ']') {
      ++p_;
      out = std::move(entries);
      return true;
    }
    for (;;) {
      Skip();
      // The game refuses a settings file with a longer array; writing one would look like success.
      if (entries.size() == static_cast<std::size_t>(AdMobWrapper::nrbf::kMaxArrayLength)) {
        return Fail("array longer than " + std::to_string(AdMobWrapper::nrbf::kMaxArrayLength) +
                    " entries, more than the settings file holds");
      }
      OptString entry;
      if (!NullableString(entry)) return false;
      entries.push_back(std::move(entry));
      Skip();
      if (p_ < t_.size() && t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (p_ < t_.size() && t_[p_] == ']') {
        ++p_;
        out = std::move(entries);
        return true;
      }
      return Fail("expected ',' or ']'");
    }
  }
  bool Hex4(std::uint32_t& out) {
    // The cursor never passes the end of the text, so this subtraction cannot wrap around.
    if (t_.size() - p_ < 4) return Fail("short \\u escape");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = t_[p_++];
      out <<= 4;
      if (c >= '0' && c <= '9') out |= std::uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f') out |= std::uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') out |= std::uint32_t(c - 'A' + 10);
      else return Fail("bad \\u escape");
    }
    return true;
  }
  // Encodes one code point as one to four UTF-8 bytes: 0xe9 becomes 0xc3 0xa9. Surrogates must be
  // dealt with by the caller, since they would be encoded here as three invalid bytes.
  static void Append(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xc0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      s += char(0xe0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3f));
      s += char(0x80 | (cp & 0x3f));
    } else {
      s += char(0xf0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3f));
      s += char(0x80 | ((cp >> 6) & 0x3f));
      s += char(0x80 | (cp & 0x3f));
    }
  }
  // Appends to out without clearing it, so callers pass an empty string.
  bool String(std::string& out) {
    if (p_ >= t_.size() || t_[p_] != '"') return Fail("expected a string");
    ++p_;
    for (;;) {
      if (p_ >= t_.size()) return Fail("unterminated string");
      const char c = t_[p_];
      if (c == '"') {
        ++p_;
        break;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        // A run of plain characters goes in at once: a settings file may hold megabytes of text.
        const char* const from = t_.data() + p_;
        const char* const last = t_.data() + t_.size();
        // The character at the cursor is already known to be plain, so each run takes at least one
        // byte and the outer loop moves on.
        const char* q = from + 1;
        while (q < last && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) ++q;
        out.append(from, static_cast<std::size_t>(q - from));
        p_ += static_cast<std::size_t>(q - from);
        continue;
      }
      if (++p_ >= t_.size()) return Fail("unterminated escape");
      const char e = t_[p_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xdc00 && cp <= 0xdfff) return Fail("lone low surrogate");
          if (cp >= 0xd800 && cp <= 0xdbff) {
            std::uint32_t low;
            if (!Word("\\u") || !Hex4(low) || low < 0xdc00 || low > 0xdfff) return Fail("lone high surrogate");
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          }
          Append(out, cp);
          break;
        }
        default: return Fail(std::string("bad escape \\") + e);
      }
    }
    // Escapes yield only whole code points, so this catches bad bytes copied raw from the input.
    // The closing quote has been consumed, so the error points just past the string.
    if (!AdMobWrapper::nrbf::IsValidUtf8(out)) return Fail("string is not valid UTF-8");
    return true;
  }

  std::string_view t_;
  std::size_t p_ = 0;
  std::size_t text_ = 0;  // bytes of every string so far
  std::optional<JsonError> error_;
};

// Bytes from 0x80 up are copied unchanged, so UTF-8 text stays readable; the unsigned casts keep
// them from comparing as negative control characters.
void Quote(std::string& out, const std::string& s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  // Runs that need no escape go in at once: a settings file may hold megabytes of text.
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7f) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    const unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}
// An absent string becomes a bare null, while an empty one becomes a pair of quotes, so the two
// stay distinct when read back.
void Nullable(std::string& out, const OptString& s) {
  if (s)
    Quote(out, *s);
  else
    out += "null";
}
}  // namespace

std::variant<AdMobData, JsonError> ParseSettingsJson(std::string_view text) { return Parser(text).Run(); }

std::string SettingsToJson(const AdMobData& data) {
  std::string out = "{\n";
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const Field& f = kFields[i];
    out += "  \"";
    out += f.name;
    out += "\": ";
    switch (f.kind) {
      case Kind::Bool: out += data.*f.b ? "true" : "false"; break;
      case Kind::String: Nullable(out, data.*f.s); break;
      case Kind::Array: {
        const OptStringArray& a = data.*f.a;
        if (!a) {
          out += "null";
          break;
        }
        out += '[';
        for (std::size_t e = 0; e < a->size(); ++e) {
          if (e) out += ", ";
          Nullable(out, (*a)[e]);
        }
        out += ']';
        break;
      }
    }
    // No comma after the last member, since the parser expects the closing brace there.
    out += i + 1 < kFields.size() ? ",\n" : "\n";
  }
  out += "}\n";
  return out;
}

}  // namespace admob_settings
