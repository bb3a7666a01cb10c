// The settings file against a real .NET binary formatter (Mono): streams it writes must read
// into equal records, and streams we write must deserialize there into equal objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "AdMobWrapper/nrbf.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "Records.hpp"

namespace {
namespace fs = std::filesystem;
using namespace AdMobWrapper;

// The line format the C# side reads and prints (see interop/AdMobInterop.cs).
void PutString(std::string& o, const OptString& s) {
  if (!s) {
    o += "-\n";
    return;
  }
  static const char* hex = "0123456789abcdef";
  o += '=';
  for (unsigned char c : *s) {
    o += hex[c >> 4];
    o += hex[c & 15];
  }
  o += '\n';
}
void PutArray(std::string& o, const OptStringArray& a) {
  if (!a) {
    o += "-\n";
    return;
  }
  o += std::to_string(a->size()) + "\n";
  for (const auto& s : *a) PutString(o, s);
}
std::string Describe(const std::string& name, bool share, const AdMobData& d) {
  std::string o = "case " + name + (share ? " 1\n" : " 0\n");
  o += d.Enabled ? "1\n" : "0\n";
  o += d.TestMode ? "1\n" : "0\n";
  PutString(o, d.rating);
  o += d.childContent ? "1\n" : "0\n";
  o += d.debugMode ? "1\n" : "0\n";
  for (const auto* a : {&d.AndroidRewardVideoId, &d.iOSRewardVideoId, &d.AndroidBannersId, &d.iOSBannersId,
                        &d.AndroidInterstitialId, &d.iOSInterstitialId})
    PutArray(o, *a);
  PutString(o, d.androidAppId);
  PutString(o, d.iOSAppId);
  return o;
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class DotNetInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::path(::testing::TempDir()) / ("admob-interop-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "net");
    fs::create_directories(dir_ / "ours");
    records_ = admob_test::Records();
    records_.push_back({"huge", false, admob_test::HugeRecord()});
    // The file the game ships, as we read it: .NET must read the same record from its bytes.
    packaged_ = Serializer::ReadFile(fs::path(TM_SOURCE_DIR) / "assets/AdMobWrapper/Resources/adMobSerializedData.bytes");
    if (packaged_) {
      auto r = Serializer::BytesToSettings(*packaged_);
      if (r.ok()) records_.push_back({"packaged", true, r.value()});  // its test ids repeat
    }
    std::string cases;
    for (const auto& r : records_) cases += Describe(r.name, r.share, r.data);
    std::ofstream(dir_ / "cases.txt", std::ios::binary) << cases;

    // No skipping: without Mono this check has not been made, which is a failure.
    if (Shell("command -v mcs >/dev/null && command -v mono >/dev/null") != 0) {
      setupError_ = "mcs or mono not found (packages mono-mcs, mono-runtime)";
      return;
    }
    // The assembly takes its name from the output file: the library name our writer puts in
    // the stream must resolve to it, as it does in the game's own runtime.
    const std::string compile = "mcs -nologo -out:" + (dir_ / "Assembly-CSharp.exe").string() + " " TM_SOURCE_DIR
                                "/tests/AdMobWrapper/AdMobInterop.cs > " + (dir_ / "mcs.log").string() + " 2>&1";
    if (Shell(compile) != 0) setupError_ = "mcs failed:\n" + Slurp(dir_ / "mcs.log");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    if (!setupError_.empty()) FAIL() << setupError_;
  }
  static std::string Mono(const std::string& args) {
    return "mono " + (dir_ / "Assembly-CSharp.exe").string() + " " + args + " 2>" + (dir_ / "mono.err").string();
  }

  static inline fs::path dir_;
  static inline std::vector<admob_test::NamedRecord> records_;
  static inline std::optional<std::vector<std::uint8_t>> packaged_;
  static inline std::string setupError_;
};

TEST_F(DotNetInterop, StreamsWrittenByDotNetReadIntoEqualRecords) {
  ASSERT_EQ(Shell(Mono("write " + (dir_ / "cases.txt").string() + " " + (dir_ / "net").string())), 0)
      << Slurp(dir_ / "mono.err");
  for (const auto& [name, share, record] : records_) {
    for (const char* style : {".bin", ".twn.bin"}) {
      SCOPED_TRACE(name + style);
      auto bytes = Serializer::ReadFile(dir_ / "net" / (name + style));
      ASSERT_TRUE(bytes);
      auto r = Serializer::BytesToSettings(*bytes);
      ASSERT_TRUE(r.ok()) << r.error().Message();
      EXPECT_TRUE(r.value() == record) << Describe(name, share, r.value()).substr(0, 2000);
      if (style == std::string_view(".bin") && !share && name != "shared-unshared") {
        // Our writer lays the stream out exactly as .NET does, library name included; it only
        // differs where .NET holds equal strings as distinct objects (we write one and refer to it).
        EXPECT_TRUE(nrbf::Write(record) == *bytes);
      }
    }
  }
  // Streams whose root is something else are refused, and say so.
  for (const char* other : {"other-class", "string-root", "array-root"}) {
    SCOPED_TRACE(other);
    auto bytes = Serializer::ReadFile(dir_ / "net" / (std::string(other) + ".bin"));
    ASSERT_TRUE(bytes);
    auto r = Serializer::BytesToSettings(*bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, nrbf::ErrorKind::WrongClass) << r.error().Message();
  }
}

TEST_F(DotNetInterop, StreamsWeWriteDeserializeInDotNetIntoEqualObjects) {
  ASSERT_TRUE(packaged_) << "packaged settings file missing";
  ASSERT_EQ(records_.back().name, "packaged") << "our reader refuses the packaged settings file";
  std::string expected;
  for (const auto& [name, share, record] : records_) {
    std::string why;
    const auto bytes = name == "packaged" ? *packaged_ : Serializer::SerializeData(record);
    ASSERT_TRUE(Serializer::WriteFile(dir_ / "ours" / (name + ".bin"), bytes, &why)) << why;
    expected += Describe(name, false, record);
  }
  const fs::path out = dir_ / "read.txt";
  ASSERT_EQ(Shell(Mono("read " + (dir_ / "cases.txt").string() + " " + (dir_ / "ours").string() + " > " + out.string())), 0)
      << Slurp(dir_ / "mono.err");
  const std::string got = Slurp(out);
  // Compare case by case so a failure names the record.
  std::size_t at = 0;
  for (const auto& [name, share, record] : records_) {
    const std::string want = Describe(name, false, record);
    EXPECT_EQ(got.compare(at, want.size(), want), 0) << name << " differs after .NET read it back";
    at += want.size();
  }
  EXPECT_EQ(got.size(), expected.size());
}

}  // namespace
