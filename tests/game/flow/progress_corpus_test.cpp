// Every file of the progress record's fuzzing corpus through the fuzz target's own checks in the
// normal build: "valid-*" files must read whole as they are, "bad-*" files must not (some of their
// entries are unreadable, or all), and every rule must hold for all of them.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "progress_record_checks.hpp"

namespace {

TEST(ProgressCorpus, EveryCorpusFileKeepsTheRecordRules) {
  const auto files = ReadCorpus("progress");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(progress_checks::CheckProgressText(f.bytes), "");
    const auto parsed = game::flow::ParseUserData(f.bytes);
    EXPECT_EQ(parsed.ok(), f.valid) << (parsed.ok() ? std::string("read") : parsed.error.reason);
  }
}

}  // namespace
