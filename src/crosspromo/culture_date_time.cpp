/*
 * Picks a culture from a locale name or the environment, writes a local date and time in that
 * culture's general form and reads such text back. Writing and reading share one path: the
 * culture's date pattern, a blank and its time pattern are cut into tokens, which the formatter
 * fills in and the exact parser matches one by one. Text that fails the exact match goes to a
 * lenient parser, which collects the numbers first and then assigns them in the culture's order.
 * Date arithmetic goes through a count of seconds from 1970-01-01 on the local clock. Reading
 * reports failure as an empty optional, while an unknown locale falls back to the invariant
 * culture.
 */
#include "crosspromo/culture_date_time.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace Crosspromo {
namespace {

// The key uses an underscore and the culture's own name a hyphen, so the two cannot stand in for
// each other in a lookup.
struct Entry {
  const char* locale;  ///< language_TERRITORY, or a language alone as its default
  Culture culture;
};

// The general date and time forms of the cultures of the languages the game knows.
const std::vector<Entry>& Table() {
  // Empty marks mean that the culture has no morning or afternoon text, so a pattern with an 'h'
  // field needs both marks filled in to be readable again. The last number of the Thai row is the
  // year offset: 2024 is written as 2567. The order of the rows does not decide between a
  // territory and its language, because the lookup tries the full key over the whole table first.
  static const std::vector<Entry> table = {
      {"en_US", {"en-US", "M/d/yyyy", "h:mm:ss tt", "AM", "PM"}},
      {"en", {"en-US", "M/d/yyyy", "h:mm:ss tt", "AM", "PM"}},
      {"en_GB", {"en-GB", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM"}},
      {"en_AU", {"en-AU", "d/MM/yyyy", "h:mm:ss tt", "AM", "PM"}},
      {"en_CA", {"en-CA", "dd/MM/yyyy", "h:mm:ss tt", "AM", "PM"}},
      {"en_IE", {"en-IE", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM"}},
      {"ru", {"ru-RU", "dd.MM.yyyy", "H:mm:ss", "", ""}},
      {"uk", {"uk-UA", "dd.MM.yyyy", "H:mm:ss", "", ""}},
      {"be", {"be-BY", "dd.MM.yyyy", "H:mm:ss", "", ""}},
      {"de", {"de-DE", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"de_CH", {"de-CH", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"fr", {"fr-FR", "dd/MM/yyyy", "HH:mm:ss", "", ""}},
      {"fr_CA", {"fr-CA", "yyyy-MM-dd", "HH:mm:ss", "", ""}},
      {"fr_CH", {"fr-CH", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"es", {"es-ES", "dd/MM/yyyy", "H:mm:ss", "", ""}},
      {"es_MX", {"es-MX", "dd/MM/yyyy", "hh:mm:ss tt", "a. m.", "p. m."}},
      {"it", {"it-IT", "dd/MM/yyyy", "HH:mm:ss", "", ""}},
      {"pt", {"pt-PT", "dd/MM/yyyy", "HH:mm:ss", "", ""}},
      {"pt_BR", {"pt-BR", "dd/MM/yyyy", "HH:mm:ss", "", ""}},
      {"pl", {"pl-PL", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"cs", {"cs-CZ", "dd.MM.yyyy", "H:mm:ss", "dop.", "odp."}},
      {"zh", {"zh-CN", "yyyy/M/d", "H:mm:ss", "上午", "下午"}},
      {"zh_CN", {"zh-CN", "yyyy/M/d", "H:mm:ss", "上午", "下午"}},
      {"zh_SG", {"zh-SG", "d/M/yyyy", "tt h:mm:ss", "上午", "下午"}},
      {"zh_TW", {"zh-TW", "yyyy/M/d", "tt hh:mm:ss", "上午", "下午"}},
      {"zh_HK", {"zh-HK", "d/M/yyyy", "H:mm:ss", "上午", "下午"}},
      {"ja", {"ja-JP", "yyyy/MM/dd", "H:mm:ss", "午前", "午後"}},
      {"ko", {"ko-KR", "yyyy-MM-dd", "tt h:mm:ss", "오전", "오후"}},
      {"af", {"af-ZA", "yyyy/MM/dd", "hh:mm:ss tt", "vm.", "nm."}},
      {"ar", {"ar-EG", "dd/MM/yyyy", "hh:mm:ss tt", "ص", "م"}},
      {"eu", {"eu-ES", "yyyy/MM/dd", "H:mm:ss", "", ""}},
      {"bg", {"bg-BG", "d.M.yyyy 'г.'", "H:mm:ss 'ч.'", "", ""}},
      {"ca", {"ca-ES", "dd/MM/yyyy", "H:mm:ss", "", ""}},
      {"da", {"da-DK", "dd-MM-yyyy", "HH:mm:ss", "", ""}},
      {"nl", {"nl-NL", "d-M-yyyy", "HH:mm:ss", "", ""}},
      {"nl_BE", {"nl-BE", "d/MM/yyyy", "H:mm:ss", "", ""}},
      {"et", {"et-EE", "d.MM.yyyy", "H:mm:ss", "", ""}},
      {"fo", {"fo-FO", "dd-MM-yyyy", "HH:mm:ss", "", ""}},
      {"fi", {"fi-FI", "d.M.yyyy", "H:mm:ss", "", ""}},
      {"el", {"el-GR", "d/M/yyyy", "h:mm:ss tt", "πμ", "μμ"}},
      {"he", {"he-IL", "dd/MM/yyyy", "HH:mm:ss", "", ""}},
      {"hu", {"hu-HU", "yyyy. MM. dd.", "H:mm:ss", "de.", "du."}},
      {"is", {"is-IS", "d.M.yyyy", "HH:mm:ss", "", ""}},
      {"id", {"id-ID", "dd/MM/yyyy", "H:mm:ss", "", ""}},
      {"lv", {"lv-LV", "yyyy.MM.dd.", "H:mm:ss", "", ""}},
      {"lt", {"lt-LT", "yyyy-MM-dd", "HH:mm:ss", "", ""}},
      {"nb", {"nb-NO", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"no", {"nb-NO", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"nn", {"nn-NO", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"ro", {"ro-RO", "dd.MM.yyyy", "HH:mm:ss", "", ""}},
      {"sr", {"sr-Latn-RS", "d.M.yyyy", "H:mm:ss", "", ""}},
      {"hr", {"hr-HR", "d.M.yyyy.", "H:mm:ss", "", ""}},
      {"bs", {"bs-Latn-BA", "d.M.yyyy", "H:mm:ss", "", ""}},
      {"sk", {"sk-SK", "d. M. yyyy", "H:mm:ss", "", ""}},
      {"sl", {"sl-SI", "d.M.yyyy", "H:mm:ss", "", ""}},
      {"sv", {"sv-SE", "yyyy-MM-dd", "HH:mm:ss", "", ""}},
      {"th", {"th-TH", "d/M/yyyy", "H:mm:ss", "AM", "PM", 543}},
      {"tr", {"tr-TR", "dd.MM.yyyy", "HH:mm:ss", "ÖÖ", "ÖS"}},
      {"vi", {"vi-VN", "dd/MM/yyyy", "h:mm:ss tt", "SA", "CH"}},
  };
  return table;
}

// The fallback for locales without a row, and the last form tried when text is read. It puts the
// month first.
const Culture& Invariant() {
  static const Culture c{"", "MM/dd/yyyy", "HH:mm:ss", "AM", "PM"};
  return c;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// `m` must be 1 to 12, since it indexes the array directly. The range checks below therefore test
// the month before they call this.
int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last in its
  // year. 2024-02-29 is handled as year 2023 with month index 11.
  y -= m <= 2;
  // Taking 399 off a negative year makes the division round down instead of towards zero, so `yoe`
  // stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day of a year that starts on 1 March. For 2024-02-29 this is (153 * 11 + 2) / 5 + 29 - 1 =
  // 365, the last day of a leap year counted from 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  // The example gives 5 * 146097 + 8765 - 719468 = 19782.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same year from March to February: 19782 gives back
// 2024-02-29.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing by 365. For day 8765 of the era this is
  // (8765 - 6) / 365 = 23, where a plain division would already give 24.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the year before, so they get their calendar year back
  // here.
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// Each day counts as 86400 seconds and no time zone enters, so a change to or from summer time
// does not show in differences.
long long Seconds(const LocalDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

/// The pattern split into fields and literal text.
struct Token {
  char field = 0;  ///< 'd', 'M', 'y', 'h', 'H', 'm', 's', 't'; 0 for literal text
  int width = 0;
  std::string text;
};

// A run of one letter becomes one field with the run's length as its width. Quoted text starts a
// literal of its own, but plain characters after it join it: in "'г.' H" the literal is "г. " with
// the blank. A quote that is never closed runs to the end of the pattern.
std::vector<Token> Tokens(const std::string& pattern) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const std::size_t end = pattern.find('\'', i + 1);
      const std::size_t stop = end == std::string::npos ? pattern.size() : end;
      out.push_back({0, 0, pattern.substr(i + 1, stop - i - 1)});
      i = stop + 1;
      continue;
    }
    if (std::string_view("dMyhHmst").find(c) != std::string_view::npos) {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      out.push_back({c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    if (!out.empty() && out.back().field == 0)
      out.back().text += c;
    else
      out.push_back({0, 0, std::string(1, c)});
    ++i;
  }
  return out;
}

// `width` is a minimum: 5 at width 2 gives "05", while 2024 at width 1 stays whole.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Bytes of UTF-8 characters beyond ASCII do not count as space, whatever the C locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Encoding and modifier are cut off first, then the full name is tried and then the language:
// "de_AT.UTF-8" has no row as "de_AT" and gets the one for "de". The comparison is exact, so a
// hyphenated "de-AT" finds nothing and ends as invariant.
Culture CultureFromLocale(std::string_view locale) {
  std::string loc(locale.substr(0, locale.find_first_of(".@")));
  if (loc.empty() || loc == "C" || loc == "POSIX") return Invariant();
  const std::string lang = loc.substr(0, loc.find('_'));
  for (const Entry& e : Table())
    if (loc == e.locale) return e.culture;
  for (const Entry& e : Table())
    if (lang == e.locale) return e.culture;
  return Invariant();
}

Culture CultureFromEnvironment() {
  // The first variable that is not empty decides, even if its locale is unknown: LC_ALL=C gives
  // the invariant culture whatever LANG says.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return CultureFromLocale(v);
  }
  return Invariant();
}

LocalDateTime LocalNowFromSystem() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // `tm_year` counts from 1900 and `tm_mon` from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatGeneral(const Culture& c, const LocalDateTime& t) {
  std::string out;
  // With en-US, seven minutes and nine seconds past midnight on 5 March 2024 becomes "3/5/2024
  // 12:07:09 AM".
  for (const Token& k : Tokens(c.shortDate + " " + c.longTime)) {
    switch (k.field) {
      case 0: out += k.text; break;
      case 'd': out += Pad(t.day, k.width); break;
      case 'M': out += Pad(t.month, k.width); break;
      case 'y': {
        const int y = t.year + c.yearOffset;
        out += k.width <= 2 ? Pad(y % 100, k.width) : Pad(y, k.width);
        break;
      }
      case 'H': out += Pad(t.hour, k.width); break;
      // The 12-hour clock has no 0: midnight and noon are both written as 12, and the mark tells
      // them apart.
      case 'h': out += Pad(t.hour % 12 == 0 ? 12 : t.hour % 12, k.width); break;
      case 'm': out += Pad(t.minute, k.width); break;
      case 's': out += Pad(t.second, k.width); break;
      case 't': out += t.hour < 12 ? c.am : c.pm; break;
    }
  }
  return out;
}

namespace {

/// The culture's own form, field by field.
std::optional<LocalDateTime> ParseExact(const Culture& c, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  std::size_t end = text.size();
  while (end > pos && IsSpace(text[end - 1])) --end;
  // Only the tail is cut off. `pos` already stands past the leading blanks and remains a valid
  // index because the front stays.
  text = text.substr(0, end);

  LocalDateTime t;
  // -1 means that the pattern had no 12-hour field. The hour cannot be settled at once, as the
  // mark may come before or after it.
  int hour12 = -1;
  std::optional<bool> pm;
  int digits = 0;
  // Takes up to `maxDigits` digits and leaves the rest, so the width of a day or month field is
  // not enforced: "03/05/2024" also matches "M/d/yyyy". The limit keeps `v` from overflowing, and
  // `digits` lets the year case see how many were read.
  auto number = [&](int maxDigits, int& out) {
    int v = 0, n = 0;
    while (pos < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      v = v * 10 + (text[pos++] - '0');
      ++n;
    }
    out = v;
    digits = n;
    return n > 0;
  };
  for (const Token& k : Tokens(c.shortDate + " " + c.longTime)) {
    if (k.field == 0) {
      for (char ch : k.text) {
        if (IsSpace(ch)) {
          // Any run of white space stands for white space in the pattern.
          if (pos >= text.size() || !IsSpace(text[pos])) return std::nullopt;
          while (pos < text.size() && IsSpace(text[pos])) ++pos;
        } else {
          if (pos >= text.size() || text[pos] != ch) return std::nullopt;
          ++pos;
        }
      }
      continue;
    }
    if (k.field == 't') {
      // The marks are compared byte for byte, case included. A culture without marks fails here,
      // and other spellings are left to ParseLenient.
      const std::string_view rest = text.substr(pos);
      if (!c.am.empty() && rest.substr(0, c.am.size()) == c.am) {
        pm = false;
        pos += c.am.size();
      } else if (!c.pm.empty() && rest.substr(0, c.pm.size()) == c.pm) {
        pm = true;
        pos += c.pm.size();
      } else {
        return std::nullopt;
      }
      continue;
    }
    int v = 0;
    if (!number(k.field == 'y' ? (k.width <= 2 ? 2 : 4) : 2, v)) return std::nullopt;
    switch (k.field) {
      case 'd': t.day = v; break;
      case 'M': t.month = v; break;
      case 'y':
        // Two digits are a year of this century or the last, whatever the pattern's width.
        if (digits <= 2) v += k.width <= 2 || v <= 29 ? 2000 : 1900;
        // Three digits are neither a short year nor a full one.
        if (digits == 3) return std::nullopt;
        // The result holds the Gregorian year: a Thai 2567 becomes 2024.
        t.year = v - c.yearOffset;
        break;
      case 'H': t.hour = v; break;
      case 'h': hour12 = v; break;
      case 'm': t.minute = v; break;
      case 's': t.second = v; break;
    }
  }
  // Text left over after the last field means the form did not match.
  if (pos != text.size()) return std::nullopt;
  if (hour12 >= 0) {
    if (hour12 < 1 || hour12 > 12 || !pm) return std::nullopt;
    // 12 AM becomes 0 and 12 PM stays 12, since 12 % 12 is 0 before the half day is added.
    t.hour = hour12 % 12 + (*pm ? 12 : 0);
  }
  // Clock fields are built from digits and cannot be negative, so their upper limits are enough.
  // The year needs its lower limit because the offset may take it below 1.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

bool Valid(const LocalDateTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// Bytes of other scripts are not letters here, so a mark that touches such a character still
// counts as a separate word.
bool AsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The casts keep bytes from 0x80 up from reaching `tolower` as negative values, which would be
// undefined.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

/// Read as a lenient reader of the culture does: the three date numbers in the culture's order
/// (or year first when the first has four digits), separated by any of the usual separators;
/// the time as h:mm or h:mm:ss in 24-hour form or with a morning or afternoon mark, the
/// culture's own or "AM"/"PM", before or after it; the culture's literal words anywhere.
std::optional<LocalDateTime> ParseLenient(const Culture& c, std::string_view input) {
  // A copy, because marks and words are blanked out of it until only numbers and separators should
  // remain.
  std::string text(input);
  // The morning or afternoon mark, at most one.
  std::optional<bool> pm;
  const std::pair<std::string, bool> marks[] = {{c.am, false}, {c.pm, true}, {"AM", false}, {"PM", true}};
  for (const auto& [mark, isPm] : marks) {
    if (mark.empty()) continue;
    for (std::size_t at = 0; at + mark.size() <= text.size(); ++at) {
      if (!SameIgnoringAsciiCase(std::string_view(text).substr(at, mark.size()), mark)) continue;
      // A Latin mark is a word of its own, not part of one.
      if ((at > 0 && AsciiLetter(text[at - 1])) ||
          (at + mark.size() < text.size() && AsciiLetter(text[at + mark.size()])))
        continue;
      // A morning and an afternoon mark in one text contradict each other.
      if (pm && *pm != isPm) return std::nullopt;
      pm = isPm;
      // The blank keeps numbers on either side of the mark from running together.
      text.replace(at, mark.size(), " ");
      break;
    }
  }
  // The culture's quoted words ("г.", "ч.").
  for (const Token& k : Tokens(c.shortDate + " " + c.longTime)) {
    if (k.field != 0) continue;
    // Literals that are only separators, such as "/" or ":", must stay in the text, as the number
    // scan below relies on them.
    const bool word = std::any_of(k.text.begin(), k.text.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= 0x80 || AsciiLetter(ch);
    });
    if (!word) continue;
    // Tokens may have joined the blank after a quoted word to it. Without the trim, "г. " would
    // not be found at the end of the text or directly before a digit.
    std::string w = k.text;
    while (!w.empty() && IsSpace(w.front())) w.erase(w.begin());
    while (!w.empty() && IsSpace(w.back())) w.pop_back();
    for (std::size_t at = text.find(w); !w.empty() && at != std::string::npos; at = text.find(w))
      text.replace(at, w.size(), 1, ' ');
  }

  struct Number {
    // `digits` is kept beside the value because a year is recognised by its length, which leading
    // zeros would hide.
    int value = 0;
    int digits = 0;
    bool colonAfter = false;
  };
  std::vector<Number> numbers;
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      Number n;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Four digits at most also keeps the value from overflowing.
        if (++n.digits > 4) return std::nullopt;
        n.value = n.value * 10 + (text[i++] - '0');
      }
      n.colonAfter = i < text.size() && text[i] == ':';
      numbers.push_back(n);
      // Three numbers for the date and three for the time are the most a text can hold.
      if (numbers.size() > 6) return std::nullopt;
      continue;
    }
    // Whatever is neither number, blank nor usual separator refuses the text, so month names are
    // not read.
    if (!IsSpace(ch) && std::string_view("/-.:,").find(ch) == std::string_view::npos) return std::nullopt;
    ++i;
  }

  // The time: the one run of numbers joined by ':'.
  std::vector<Number> date, time;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // A number belongs to the time if a colon directly follows it or followed the number before
    // it. In "3/5/2024 14:07:09" the 14 and 07 have a colon after them and the 09 has one before
    // it.
    if (numbers[i].colonAfter || (i > 0 && numbers[i - 1].colonAfter)) {
      if (!time.empty() && !numbers[i - 1].colonAfter) return std::nullopt;  // two times
      time.push_back(numbers[i]);
    } else {
      date.push_back(numbers[i]);
    }
  }
  // A date alone is accepted, but a mark without a time is not, nor is a single number with a
  // colon.
  if (date.size() != 3 || time.size() == 1 || time.size() > 3 || (time.empty() && pm)) return std::nullopt;
  if (!time.empty() && time.back().colonAfter) return std::nullopt;

  LocalDateTime t;
  std::string order;  // the culture's order of day, month and year
  for (const Token& k : Tokens(c.shortDate))
    if (k.field == 'd' || k.field == 'M' || k.field == 'y') order += k.field;
  // A pattern that does not name day, month and year once each is read month first, like the
  // invariant one.
  if (order.size() != 3) order = "Mdy";
  // A long first number can only be a year: "2024-03-05" is read as 5 March even where the culture
  // puts the month first.
  if (date[0].digits >= 3) order = "yMd";
  int yearDigits = 4;
  for (std::size_t i = 0; i < 3; ++i) {
    const Number& n = date[i];
    if (n.digits > 2 && order[i] != 'y') return std::nullopt;
    switch (order[i]) {
      case 'd': t.day = n.value; break;
      case 'M': t.month = n.value; break;
      case 'y': t.year = n.value, yearDigits = n.digits; break;
    }
  }
  if (yearDigits == 3) return std::nullopt;
  // The split lies after 29: "29" becomes 2029 and "30" becomes 1930.
  if (yearDigits <= 2) t.year += t.year <= 29 ? 2000 : 1900;
  t.year -= c.yearOffset;
  // Parts of the time that were not written count as zero, so a date alone means midnight.
  t.hour = time.empty() ? 0 : time[0].value;
  t.minute = time.size() > 1 ? time[1].value : 0;
  t.second = time.size() > 2 ? time[2].value : 0;
  if (pm) {
    // 13 AM is refused and 12 AM is midnight. On the afternoon side 12 stays noon, 1 to 11 gain
    // twelve hours, and an hour already in 24-hour form, as in "14:05 PM", is left alone.
    if (!*pm && t.hour > 12) return std::nullopt;
    if (!*pm && t.hour == 12) t.hour = 0;
    if (*pm && t.hour < 12) t.hour += 12;
  }
  if (!Valid(t)) return std::nullopt;
  return t;
}

}  // namespace

// The order settles ambiguous text. Under de-DE, "03/05/2024" fails the exact form and is read
// leniently as 3 May, whereas "12/25/2024" has no month 25 and reaches the month-first invariant
// reading, 25 December. The result is empty if all three attempts fail.
std::optional<LocalDateTime> ParseGeneral(const Culture& c, std::string_view text) {
  if (auto t = ParseExact(c, text)) return t;
  if (auto t = ParseLenient(c, text)) return t;
  return ParseLenient(Invariant(), text);
}

// Fractions are kept, so 36 hours are 1.5. The result is negative if `later` comes before
// `earlier`.
double DaysBetween(const LocalDateTime& later, const LocalDateTime& earlier) {
  return static_cast<double>(Seconds(later) - Seconds(earlier)) / 86400.0;
}

LocalDateTime AddSeconds(const LocalDateTime& t, long long seconds) {
  long long s = Seconds(t) + seconds;
  // Rounds down for times before 1970 as well, so that `rest` stays within 0 to 86399. With s = -1
  // this gives day -1 and rest 86399, which is 23:59:59 on 1969-12-31.
  long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  long long rest = s - days * 86400;
  LocalDateTime r;
  CivilFromDays(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(rest / 3600);
  r.minute = static_cast<int>(rest % 3600 / 60);
  r.second = static_cast<int>(rest % 60);
  return r;
}

}  // namespace Crosspromo
