// Every file of the settings JSON fuzzing corpus through the fuzz target's own checks in the
// normal build: "valid-*" files must be accepted, "bad-*" files refused, and every rule must hold
// for all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings_json_checks.hpp"

namespace {
namespace fs = std::filesystem;

TEST(SettingsJsonCorpus, EveryCorpusFileIsAcceptedOrRefusedAsNamed) {
  const fs::path dir = fs::path(TM_SOURCE_DIR) / "fuzz" / "corpus" / "settings_json";
  ASSERT_TRUE(fs::is_directory(dir));
  int valid = 0, bad = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto outcome = settings_json_checks::CheckSettingsJsonText(text.str());
    EXPECT_EQ(outcome.fault, "");
    if (name.starts_with("valid-")) {
      EXPECT_TRUE(outcome.accepted);
      ++valid;
    } else if (name.starts_with("bad-")) {
      EXPECT_FALSE(outcome.accepted);
      ++bad;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(bad, 0);
}

}  // namespace
