// Every file of the fuzzing corpus through the reader in the normal build: "valid-*" files
// must read, "bad-*" files must be refused, none may crash.
#include <gtest/gtest.h>

#include "AdMobWrapper/serializer.hpp"
#include "corpus.hpp"

namespace {

TEST(AdMobCorpus, EveryCorpusFileReadsOrIsRefusedAsNamed) {
  const auto files = ReadCorpus("admob");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    auto r = AdMobWrapper::Serializer::BytesToSettings(f.span());
    EXPECT_EQ(r.ok(), f.valid) << (r.ok() ? std::string("read") : r.error().Message());
  }
}

}  // namespace
