// The game's own number texts against the C++ library's std::to_chars, where the library has it:
// a stored float must read the same on a build whose library lacks floating-point to_chars (the
// browser test runs the same cases there and compares the texts with these).
#include "engine/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "number_text_cases.hpp"

namespace {

template <class T>
std::string Library(T v) {
  char buf[128];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string LibraryGeneral(double v, int precision) {
  char buf[512];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision).ptr);
}

TEST(NumberText, EveryCaseMatchesTheLibrary) {
  const std::vector<number_cases::Case> cases = number_cases::All();
  ASSERT_GT(cases.size(), 40000u);
  for (const number_cases::Case& c : cases) {
    const std::string want = c.kind == 'f' ? Library(c.f) : c.kind == 'g' ? LibraryGeneral(c.d, c.precision) : Library(c.d);
    ASSERT_EQ(c.Text(), want) << c.Line();
  }
}

}  // namespace
