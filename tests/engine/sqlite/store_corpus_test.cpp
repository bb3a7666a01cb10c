// Every file of the store's fuzzing corpus through the fuzz target's own checks in the normal
// build: "valid-*" files open as they are, "bad-*" files are salvaged, and every rule holds.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "store_salvage_checks.hpp"
#include "test_support.hpp"

namespace {

TEST(StoreCorpus, EveryCorpusFileOpensByTheStoreRules) {
  const auto files = ReadCorpus("store");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    test_support::TempDir dir;
    bool damaged = false;
    EXPECT_EQ(store_checks::CheckStoreFile(f.bytes, dir.path(), &damaged), "");
    EXPECT_EQ(damaged, !f.valid);
  }
}

}  // namespace
