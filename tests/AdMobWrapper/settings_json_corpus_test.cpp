// Every file of the settings JSON fuzzing corpus through the fuzz target's own checks in the
// normal build: "valid-*" files must be accepted, "bad-*" files refused, and every rule must hold
// for all of them.
#include <gtest/gtest.h>

#include "corpus.hpp"
#include "settings_json_checks.hpp"

namespace {

TEST(SettingsJsonCorpus, EveryCorpusFileIsAcceptedOrRefusedAsNamed) {
  const auto files = ReadCorpus("settings_json");
  ASSERT_TRUE(HasBothKinds(files));
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.name);
    const auto outcome = settings_json_checks::CheckSettingsJsonText(f.bytes);
    EXPECT_EQ(outcome.fault, "");
    EXPECT_EQ(outcome.accepted, f.valid);
  }
}

}  // namespace
