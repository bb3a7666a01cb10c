// The show time's text: written in the device culture's general form and read back by it.
#include <gtest/gtest.h>

#include "crosspromo/culture_date_time.hpp"

namespace {

using namespace Crosspromo;

// Each row is checked in both directions. The rows cover what differs between cultures: field
// order, separators, zero padding, the 12-hour clock (hour 0 is 12 AM, hour 12 is 12 PM), a day
// mark that stands before the time, and the Thai calendar, whose year is 543 ahead: 2026 is
// written 2569.
TEST(ShowTimeText, CulturesWriteTheirGeneralForm) {
  const struct {
    const char* locale;
    LocalDateTime t;
    const char* text;
  } cases[] = {
      {"en_US.UTF-8", {2026, 12, 31, 23, 59, 59}, "12/31/2026 11:59:59 PM"},
      {"en_US.UTF-8", {2026, 1, 5, 9, 7, 3}, "1/5/2026 9:07:03 AM"},
      {"en_US", {2026, 1, 5, 0, 7, 3}, "1/5/2026 12:07:03 AM"},
      {"en_US", {2026, 1, 5, 12, 0, 0}, "1/5/2026 12:00:00 PM"},
      {"ru_RU.UTF-8", {2026, 12, 31, 23, 59, 59}, "31.12.2026 23:59:59"},
      {"ru_RU.UTF-8", {2026, 1, 5, 9, 7, 3}, "05.01.2026 9:07:03"},
      {"de_DE@euro", {2026, 1, 5, 9, 7, 3}, "05.01.2026 09:07:03"},
      {"en_GB", {2026, 1, 5, 9, 7, 3}, "05/01/2026 09:07:03"},
      {"ja_JP", {2026, 1, 5, 9, 7, 3}, "2026/01/05 9:07:03"},
      {"ko_KR", {2026, 1, 5, 15, 7, 3}, "2026-01-05 오후 3:07:03"},
      {"th_TH", {2026, 1, 5, 9, 7, 3}, "5/1/2569 9:07:03"},
      {"bg_BG", {2026, 1, 5, 9, 7, 3}, "5.1.2026 г. 9:07:03 ч."},
      {"C", {2026, 1, 5, 9, 7, 3}, "01/05/2026 09:07:03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Culture culture = CultureFromLocale(c.locale);
    EXPECT_EQ(FormatGeneral(culture, c.t), c.text);
    // Reads the expected text, not the formatter's output, so a fault in the writer cannot hide
    // one in the reader.
    EXPECT_EQ(ParseGeneral(culture, c.text), c.t);
  }
}

// A round trip shows that a culture's form loses nothing, not that the form is the right one; the
// table above checks the forms. An empty name is the invariant fallback, so a language that lands
// there fails even if its text reads back.
TEST(ShowTimeText, EveryLanguagesCultureReadsBackWhatItWrote) {
  const char* locales[] = {"af", "ar", "eu", "be", "bg", "ca", "zh_CN", "zh_TW", "cs", "da", "nl", "en", "et",
                           "fo", "fi", "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv",
                           "lt", "nb", "pl", "pt", "pt_BR", "ro", "ru", "sr", "sk", "sl", "es", "sv", "th",
                           "tr", "uk", "vi"};
  // Midnight and noon are where a 12-hour clock goes wrong, and 29 February exists because 2028 is
  // a leap year. 9 October catches a swapped day and month, since both numbers are valid as
  // either, and its 13:05:09 needs an afternoon mark or a 24-hour clock.
  const LocalDateTime moments[] = {{2026, 1, 1, 0, 0, 0}, {2026, 2, 28, 12, 0, 0}, {2028, 2, 29, 23, 59, 59},
                                   {2026, 10, 9, 13, 5, 9}};
  for (const char* loc : locales) {
    const Culture c = CultureFromLocale(loc);
    EXPECT_NE(c.name, "") << loc << " has no culture of its own";
    for (const LocalDateTime& t : moments) {
      const std::string text = FormatGeneral(c, t);
      EXPECT_EQ(ParseGeneral(c, text), t) << loc << ": " << text;
    }
  }
}

TEST(ShowTimeText, TextsThatDoNotReadBack) {
  const Culture us = CultureFromLocale("en_US");
  const Culture ru = CultureFromLocale("ru_RU");
  // Refused here are impossible values (month 13, 30 February, minute 60), an hour that
  // contradicts its mark (13 AM), missing or surplus fields, a five-digit year, a dangling colon
  // and leftover words. A bare hour after the date is not a time either.
  for (const char* text : {"31.12.2026 23:59:59", "13/1/2026 1:00:00 PM", "2/30/2026 1:00:00 PM", "2/3/2026 13:00:00 AM",
                           "2/3/2026 24:00:00", "2/3/2026 1:60:00 AM", "", "garbage", "2/3/2026 1:00:00 AM extra",
                           "2/3/2026 1:00:00 AM PM", "2/3 1:00:00", "2/3/2026/4 1:00:00", "2/3/2026 1:00:00:00",
                           "2/3/2026 1:00 2:00", "2/3/20261 1:00:00", "2/3/2026 1:00:", "2/3/2026 1"})
    EXPECT_FALSE(ParseGeneral(us, text)) << text;
  // Fails in both orders: day first gives month 31, month first gives month 13.
  EXPECT_FALSE(ParseGeneral(ru, "13/31/2026 11:59:59 PM"));
  // Spaces at the start and runs of spaces between the fields are accepted.
  EXPECT_TRUE(ParseGeneral(us, "  1/5/2026   9:07:03 AM "));
}

// The culture's own field order is tried first: 05/01/2026 is 5 January under en_GB. Month first
// is the fallback for a date impossible in that order, as with 12/31/2026 under ru_RU. A date
// valid in both orders is therefore taken in the reader's order, even if another culture wrote it.
// Left-out parts become zero, so a date alone means midnight.
TEST(ShowTimeText, AStoredTimeIsReadAsLenientlyAsTheCulturesReaderDoes) {
  // A show time written under one locale and read under another (or under the same one by
  // another version of its forms) must still read, or push campaigns would stop for good.
  const struct {
    const char* locale;
    const char* text;
    LocalDateTime t;
  } cases[] = {
      {"en_US", "01/05/2026 09:07:03", {2026, 1, 5, 9, 7, 3}},   // written under "C"
      {"en_US", "1/5/2026 21:07:03", {2026, 1, 5, 21, 7, 3}},    // 24-hour form
      {"en_US", "1/5/2026 9:07 PM", {2026, 1, 5, 21, 7, 0}},     // no seconds
      {"en_US", "1/5/2026 1:07:03 pm", {2026, 1, 5, 13, 7, 3}},
      {"en_US", "1/5/2026 13:07:03 PM", {2026, 1, 5, 13, 7, 3}},  // an afternoon mark on a 24-hour time
      {"en_US", "1/5/2026 12:07:03 AM", {2026, 1, 5, 0, 7, 3}},
      {"en_US", "2026-01-05 09:07:03", {2026, 1, 5, 9, 7, 3}},   // year first
      {"en_US", "1/5/26 9:07:03 AM", {2026, 1, 5, 9, 7, 3}},
      {"en_US", "1/5/2026", {2026, 1, 5, 0, 0, 0}},
      {"en_GB", "05/01/2026 9:07:03 PM", {2026, 1, 5, 21, 7, 3}},
      {"ru_RU", "05.01.2026 09:07:03", {2026, 1, 5, 9, 7, 3}},
      {"ru_RU", "5/1/2026 9:07:03", {2026, 1, 5, 9, 7, 3}},
      {"ru_RU", "5.1.2026 9:07:03 PM", {2026, 1, 5, 21, 7, 3}},
      {"ru_RU", "12/31/2026 23:59:59", {2026, 12, 31, 23, 59, 59}},  // no day 12 of month 31: the "C" form
      {"de_DE", "5.1.2026 9:07", {2026, 1, 5, 9, 7, 0}},
      {"C", "1/5/2026 9:07:03 PM", {2026, 1, 5, 21, 7, 3}},
      {"ko_KR", "2026-01-05 15:07:03", {2026, 1, 5, 15, 7, 3}},
      {"ko_KR", "2026-01-05 3:07:03 오후", {2026, 1, 5, 15, 7, 3}},
      {"bg_BG", "5.1.2026 9:07:03", {2026, 1, 5, 9, 7, 3}},
      {"es_MX", "05/01/2026 09:07:03 p. m.", {2026, 1, 5, 21, 7, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseGeneral(CultureFromLocale(c.locale), c.text), c.t) << c.locale << ": " << c.text;
  // What every culture writes is still written the same way; only the reading is lenient.
  EXPECT_EQ(FormatGeneral(CultureFromLocale("en_US"), {2026, 1, 5, 21, 7, 3}), "1/5/2026 9:07:03 PM");
}

// The encoding suffix does not matter. A region with an entry of its own keeps it (pt_BR), another
// region takes its language's default (pt_AO gives pt-PT), and an unknown language gets the
// invariant culture with its empty name.
TEST(ShowTimeText, LocaleFallsBackByLanguageThenToInvariant) {
  EXPECT_EQ(CultureFromLocale("ru_UA.UTF-8").name, "ru-RU");
  EXPECT_EQ(CultureFromLocale("pt_BR.UTF-8").name, "pt-BR");
  EXPECT_EQ(CultureFromLocale("pt_AO").name, "pt-PT");
  EXPECT_EQ(CultureFromLocale("xx_YY").name, "");
  EXPECT_EQ(CultureFromLocale("POSIX").name, "");
}

// The result is the first time minus the second, in days with a fraction, and negative when the
// first is earlier.
TEST(ShowTimeText, DaysBetweenCountsCalendarAndClock) {
  const LocalDateTime t{2026, 2, 27, 22, 0, 0};
  EXPECT_DOUBLE_EQ(DaysBetween(AddSeconds(t, 48 * 3600), t), 2.0);
  EXPECT_NEAR(DaysBetween(AddSeconds(t, 47 * 3600), t), 47.0 / 24.0, 1e-12);
  // 2026 has no 29 February, so 48 hours from the 27th end on 1 March. In 2028 the next line's
  // extra hour lands on the 29th.
  EXPECT_EQ(AddSeconds(t, 48 * 3600), (LocalDateTime{2026, 3, 1, 22, 0, 0}));
  EXPECT_EQ(AddSeconds({2028, 2, 28, 23, 0, 0}, 3600), (LocalDateTime{2028, 2, 29, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(DaysBetween(t, AddSeconds(t, 3 * 86400)), -3.0);
}

}  // namespace
