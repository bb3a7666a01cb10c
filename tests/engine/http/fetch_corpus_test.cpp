// The fetch stream's fuzzing corpus in the normal build, through the fuzz target's checks:
// "valid-*" streams read whole, "bad-*" ones are given up on.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "fetch_stream_checks.hpp"

namespace {

TEST(FetchCorpus, EveryStreamKeepsTheReadersRules) {
  const auto files = ReadCorpus("fetch");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    const auto out = fetch_checks::CheckStream(f.bytes);
    EXPECT_EQ(out.fault, "");
    EXPECT_EQ(out.garbled, !f.valid);
    if (f.valid) {
      EXPECT_GE(out.messages, 3u);
    }
  }
}

}  // namespace
