// The language-file fuzzing corpus through the fuzz target's checks: "valid-*" files load,
// "bad-*" files are refused, and the rules hold for both.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "language_file_checks.hpp"

TEST(LanguageCorpus, EveryFileKeepsTheRulesAndLoadsAsItsNameSays) {
  const auto files = ReadCorpus("language");
  ASSERT_GE(files.size(), 5u);
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    bool loaded = false;
    EXPECT_EQ(language_checks::CheckLanguageFile(f.bytes, &loaded), "");
    EXPECT_EQ(loaded, f.valid);
  }
}
