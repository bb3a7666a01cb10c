// Every file of the fuzzing corpus through the reader in the normal build: "valid-*" files
// must read, "bad-*" files must be refused, none may crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "AdMobWrapper/Serializer.hpp"

namespace {
namespace fs = std::filesystem;

TEST(AdMobCorpus, EveryCorpusFileReadsOrIsRefusedAsNamed) {
  const fs::path dir = fs::path(TM_SOURCE_DIR) / "fuzz" / "corpus" / "admob";
  ASSERT_TRUE(fs::is_directory(dir));
  int valid = 0, bad = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    auto bytes = AdMobWrapper::Serializer::ReadFile(entry.path());
    ASSERT_TRUE(bytes);
    auto r = AdMobWrapper::Serializer::BytesToSettings(*bytes);
    if (name.starts_with("valid-")) {
      EXPECT_TRUE(r.ok()) << r.error().Message();
      ++valid;
    } else if (name.starts_with("bad-")) {
      EXPECT_FALSE(r.ok());
      ++bad;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(bad, 0);
}

}  // namespace
