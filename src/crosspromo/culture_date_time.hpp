#pragma once
// Local date and time as text in the device culture's general form (short date, a space, long
// time), written and read back by the same culture's rules: "12/31/2026 11:59:59 PM" in en-US,
// "31.12.2026 23:59:59" in ru-RU. The show time of a push campaign is stored this way.
#include <optional>
#include <string>
#include <string_view>

namespace Crosspromo {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

/// One culture's date and time patterns: d, dd, M, MM, yy, yyyy, h, hh, H, HH, m, mm, s, ss, tt,
/// 'quoted text', and other characters as themselves.
struct Culture {
  std::string name;  ///< "en-US"
  std::string shortDate;
  std::string longTime;
  std::string am, pm;
  int yearOffset = 0;  ///< the Thai solar calendar counts from 543 years earlier
};

/// The culture of a locale such as "ru_RU.UTF-8", "de_AT" or "pt"; the invariant culture for
/// "C", "POSIX" and languages without one of their own.
Culture CultureFromLocale(std::string_view locale);
/// From the first non-empty of LC_ALL, LC_TIME and LANG.
Culture CultureFromEnvironment();
/// The clock of the machine, in local time.
LocalDateTime LocalNowFromSystem();

std::string FormatGeneral(const Culture& c, const LocalDateTime& t);
/// The text read back as the culture's lenient reader reads it: the culture's own form; else the
/// date in the culture's order (year first when it has four digits) with any of the usual
/// separators and the time in 24-hour form or with a morning or afternoon mark either way;
/// else the same in the invariant order (a text written under "C"). nullopt when no reading
/// fits or the text names no real moment.
std::optional<LocalDateTime> ParseGeneral(const Culture& c, std::string_view text);
/// `later` minus `earlier` in days (fractions included), by the calendar and the clock alone.
double DaysBetween(const LocalDateTime& later, const LocalDateTime& earlier);
/// The moment `seconds` after `t` (negative: before).
LocalDateTime AddSeconds(const LocalDateTime& t, long long seconds);

}  // namespace Crosspromo
