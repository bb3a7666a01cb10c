// Writes every number-text case, one line each ("KIND BITS [PRECISION] TEXT").
#include <cstdio>

#include "number_text_cases.hpp"

int main() {
  for (const number_cases::Case& c : number_cases::All()) std::puts(c.Line().c_str());
  return 0;
}
