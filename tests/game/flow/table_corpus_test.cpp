// Every file of the table record's fuzzing corpus through the fuzz target's own checks in the
// normal build: "valid-*" files must read, "bad-*" files must be refused, and every rule must
// hold for all of them.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "table_record_checks.hpp"

namespace {

TEST(TableCorpus, EveryCorpusFileKeepsTheTableRecordRules) {
  const auto files = ReadCorpus("table");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(table_checks::CheckTableRecordText(f.bytes), "");
    const auto parsed = game::flow::ParseTableRecord(f.bytes, 999);
    EXPECT_EQ(parsed.record.has_value(), f.valid) << (parsed.record ? std::string("read") : parsed.error);
  }
}

}  // namespace
