// The cross-promotion fuzzing corpora in the normal build, through the fuzz targets' own checks.
// Feeds: "valid-<parser>-*" must pass that parser, "bad-<parser>-*" must fail it, "bad-any-*"
// must not even load. Pictures: "valid-*" must decode, "bad-*" must be refused.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "promo_feed_checks.hpp"
#include "promo_image_checks.hpp"

namespace {

TEST(PromoCorpus, EveryFeedFileKeepsTheReadersRules) {
  const auto files = ReadCorpus("promo_feeds");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    const auto out = promo_checks::CheckFeed(f.bytes);
    EXPECT_EQ(out.fault, "");
    const std::string kind = f.name.substr(f.name.find('-') + 1, f.name.find('-', f.name.find('-') + 1) - f.name.find('-') - 1);
    if (kind == "any") {
      EXPECT_FALSE(out.loaded);
      continue;
    }
    ASSERT_TRUE(kind == "crosslinks" || kind == "banner" || kind == "push") << "unknown parser " << kind;
    const bool accepted = kind == "crosslinks" ? out.crossLinks : kind == "banner" ? out.banner : out.push;
    EXPECT_EQ(accepted, f.valid);
  }
}

TEST(PromoCorpus, EveryPictureFileIsDecodedOrRefusedAsNamed) {
  const auto files = ReadCorpus("promo_image");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    bool decoded = false;
    EXPECT_EQ(promo_checks::CheckImage(f.bytes, decoded), "");
    EXPECT_EQ(decoded, f.valid);
  }
}

TEST(PromoCorpus, ShowCountReaderAgreesWithTheReference) {
  for (const char* t : {"3", " 3 ", "+3", "-3", "+-3", "-+3", "--3", "++3", "2147483647", "2147483648", "-2147483648",
                        "-2147483649", "", "+", "-", "3x", "\t\n7\v"})
    EXPECT_EQ(promo_checks::CheckShowCount(t), "") << t;
}

}  // namespace
