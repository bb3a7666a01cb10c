// Every file of the progress record's fuzzing corpus through the fuzz target's own checks in the
// normal build: "valid-*" files must read as they are, "bad-*" files must be replaced by a fresh
// record, and every rule must hold for all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "progress_record_checks.hpp"

namespace {
namespace fs = std::filesystem;

TEST(ProgressCorpus, EveryCorpusFileKeepsTheRecordRules) {
  const fs::path dir = fs::path(TM_SOURCE_DIR) / "fuzz" / "corpus" / "progress";
  ASSERT_TRUE(fs::is_directory(dir));
  int valid = 0, bad = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(progress_checks::CheckProgressText(text.str()), "");
    const auto parsed = game::flow::ParseUserData(text.str());
    if (name.starts_with("valid-")) {
      EXPECT_TRUE(parsed.ok()) << parsed.error.reason;
      ++valid;
    } else if (name.starts_with("bad-")) {
      EXPECT_FALSE(parsed.ok());
      ++bad;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(bad, 0);
}

}  // namespace
