// The settings tool and its JSON: write/dump through the real program, the packaged file
// against its JSON source, and the strict parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "AdMobWrapper/serializer.hpp"
#include "Records.hpp"
#include "SettingsJson.hpp"

namespace {
namespace fs = std::filesystem;
using namespace AdMobWrapper;
using admob_settings::JsonError;
using admob_settings::ParseSettingsJson;
using admob_settings::SettingsToJson;

// Binary mode keeps every byte as it is, which the exact comparisons need. A file that cannot be
// opened reads as an empty string, not as an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// std::system returns a wait status, not an exit code, so it is unpacked here. If the shell did
// not exit normally the result is -1, which matches none of the codes 0, 1 and 2 that the tests
// expect.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SettingsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("admob-tool-" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id would bring old files along, and
    // several tests check that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the tool with `input` on standard input; stdout and stderr land in files.
  int Tool(const std::string& args, const std::string& input = "") {
    // The temporary stream is closed at the end of this statement, so the input is complete on
    // disk before the shell opens it. Each run overwrites "out" and "err", so Out and Err tell
    // about the latest run only.
    std::ofstream(dir_ / "in.json", std::ios::binary) << input;
    return Shell(std::string(ADMOB_SETTINGS_TOOL) + " " + args + " < " + (dir_ / "in.json").string() + " > " +
                 (dir_ / "out").string() + " 2> " + (dir_ / "err").string());
  }
  std::string Out() { return Slurp(dir_ / "out"); }
  std::string Err() { return Slurp(dir_ / "err"); }
  fs::path dir_;
};

TEST_F(SettingsTool, WriteThenDumpGivesBackTheRecord) {
  for (const auto& [name, share, record] : admob_test::Records()) {
    SCOPED_TRACE(name);
    const std::string json = SettingsToJson(record);
    const fs::path file = dir_ / (name + ".bytes");
    ASSERT_EQ(Tool("write " + file.string(), json), 0) << Err();
    // The written file is decoded here without the tool, so a mistake that write and dump both
    // make in opposite directions cannot cancel out unnoticed.
    auto decoded = Serializer::BytesToSettings(*Serializer::ReadFile(file));
    ASSERT_TRUE(decoded.ok()) << decoded.error().Message();
    EXPECT_TRUE(decoded.value() == record);
    ASSERT_EQ(Tool("dump " + file.string()), 0) << Err();
    // The dump has to match the JSON byte for byte, layout and line ends included, so its output
    // can be fed back to write.
    EXPECT_EQ(Out(), json);
  }
}

TEST_F(SettingsTool, SaveWritesTheFileTheGamePackagesBelowTheFolder) {
  const AdMobData record = admob_test::Records()[1].data;
  const fs::path file = dir_ / "assets" / "AdMobWrapper" / "Resources" / "adMobSerializedData.bytes";
  ASSERT_EQ(Tool("save " + (dir_ / "assets").string(), SettingsToJson(record)), 0) << Err();
  auto bytes = Serializer::ReadFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(*bytes == Serializer::SerializeData(record));

  // Bad JSON leaves the packaged file as it was.
  EXPECT_EQ(Tool("save " + (dir_ / "assets").string(), "{"), 1);
  EXPECT_TRUE(Serializer::ReadFile(file) == bytes);
  // A folder that cannot be made is a failure, said on the way out.
  std::ofstream(dir_ / "plain-file") << "x";
  // The target is an ordinary file, so no folders can be made below it. The JSON is good, which
  // leaves the saving step as the cause of the failure.
  EXPECT_EQ(Tool("save " + (dir_ / "plain-file").string(), SettingsToJson(record)), 1);
  EXPECT_NE(Err().find("not saved"), std::string::npos) << Err();
}

TEST_F(SettingsTool, BadInputFailsWithAMessageAndWritesNothing) {
  const fs::path file = dir_ / "x.bytes";
  // Correct JSON, but the record is incomplete: after "Enabled" the parser wants a comma and the
  // next member, and finds the closing brace.
  EXPECT_EQ(Tool("write " + file.string(), "{\"Enabled\": true}"), 1);
  EXPECT_NE(Err().find("expected ','"), std::string::npos) << Err();
  EXPECT_FALSE(fs::exists(file));

  auto bytes = Serializer::SerializeData(AdMobData{});
  // Cutting three bytes off the end leaves a file that starts correctly and runs out early, which
  // must be told apart from one that cannot be read.
  bytes.resize(bytes.size() - 3);
  std::string why;
  ASSERT_TRUE(Serializer::WriteFile(file, bytes, &why)) << why;
  EXPECT_EQ(Tool("dump " + file.string()), 1);
  EXPECT_NE(Err().find("truncated"), std::string::npos) << Err();
  // A record is printed only once the whole file has been decoded, so a damaged one leaves
  // standard output empty.
  EXPECT_TRUE(Out().empty());

  EXPECT_EQ(Tool("dump " + (dir_ / "missing").string()), 1);
  EXPECT_NE(Err().find("cannot read"), std::string::npos) << Err();
  // An unknown command gives 2, while a known command that fails gives 1, so a calling script can
  // tell the two apart.
  EXPECT_EQ(Tool("frobnicate x"), 2);
}

// The settings file holds at most nrbf::kMaxArrayLength entries per array; the tool must not
// report success for a file the game would refuse.
TEST_F(SettingsTool, ArrayLongerThanTheSettingsFileHoldsIsRefused) {
  // Each entry is a single byte of text, so even the longest array stays far below the limit on
  // total text and the array limit alone decides the result.
  const auto withBanners = [](std::size_t n) {
    AdMobData record;
    record.AndroidBannersId = std::vector<OptString>(n, OptString("b"));
    return SettingsToJson(record);
  };
  const std::size_t most = static_cast<std::size_t>(nrbf::kMaxArrayLength);
  const fs::path file = dir_ / "banners.bytes";

  ASSERT_EQ(Tool("write " + file.string(), withBanners(most)), 0) << Err();
  auto decoded = Serializer::BytesToSettings(*Serializer::ReadFile(file));
  ASSERT_TRUE(decoded.ok()) << decoded.error().Message();
  EXPECT_EQ(decoded.value().AndroidBannersId->size(), most);

  // A new name, because the accepted file is still in the folder and would defeat the check that
  // nothing was written.
  const fs::path tooLong = dir_ / "too-long.bytes";
  EXPECT_EQ(Tool("write " + tooLong.string(), withBanners(most + 1)), 1);
  EXPECT_NE(Err().find("array longer than 65536 entries"), std::string::npos) << Err();
  EXPECT_FALSE(fs::exists(tooLong));
}

// The tool and the game's reader share one limit on the text of a record: whatever the tool
// writes, the game reads, and what the game would refuse the tool refuses without writing.
TEST_F(SettingsTool, TextBeyondWhatTheGameReadsIsRefused) {
#if defined(__SANITIZE_THREAD__)
  // No threads here, and the thread checker makes each byte of 64 MiB of text cost minutes.
  GTEST_SKIP() << "too slow under the thread checker; runs in the other builds";
#endif
  const std::size_t most = nrbf::kMaxTotalText;
  // The two lengths set the total text. The first row gives (most - 2) + 2 = most and fits; the
  // second gives most + 1 and does not. In the third, one text of most / 2 + 1 bytes would fit if
  // counted once, but it is counted twice and goes over.
  struct Case {
    const char* name;
    std::size_t rating;
    std::size_t appId;
    bool sameText;  // one string used twice: the reader counts it at each use
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{"at the limit", most - 2, 2, false, true},
                                         {"one byte over", most - 2, 3, false, false},
                                         {"one text used twice", most / 2 + 1, most / 2 + 1, true, false}}) {
    SCOPED_TRACE(c.name);
    AdMobData record;
    record.rating = std::string(c.rating, 'r');
    // With equal lengths, the shared letter makes both strings identical; otherwise the letters
    // differ, so no text is repeated.
    record.androidAppId = std::string(c.appId, c.sameText ? 'r' : 'a');
    // The game's own verdict on the file this record makes.
    EXPECT_EQ(Serializer::BytesToSettings(Serializer::SerializeData(record)).ok(), c.fits);

    const fs::path file = dir_ / "big.bytes";
    // The row before may have left an accepted file under this name, and a refusal must be seen to
    // write none.
    fs::remove(file);
    // Error output is cut to 200 characters so that a failure on such a large input does not flood
    // the test log.
    ASSERT_EQ(Tool("write " + file.string(), SettingsToJson(record)), c.fits ? 0 : 1) << Err().substr(0, 200);
    if (c.fits) {
      auto decoded = Serializer::BytesToSettings(*Serializer::ReadFile(file));
      ASSERT_TRUE(decoded.ok()) << decoded.error().Message();
      EXPECT_EQ(decoded.value().rating->size(), c.rating);
    } else {
      EXPECT_NE(Err().find("bytes of text in all, more than the settings file holds"), std::string::npos) << Err();
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

TEST(PackagedSettings, FileIsWhatTheToolMakesFromItsJsonSource) {
  const fs::path dir = fs::path(TM_SOURCE_DIR) / "assets" / "AdMobWrapper" / "Resources";
  auto parsed = ParseSettingsJson(Slurp(dir / "adMobSerializedData.json"));
  // The text after << is evaluated only when the assertion fails, which is when the variant does
  // hold a JsonError. Read on success, std::get would throw.
  ASSERT_TRUE(std::holds_alternative<AdMobData>(parsed)) << std::get<JsonError>(parsed).message;
  auto bytes = Serializer::ReadFile(dir / "adMobSerializedData.bytes");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(Serializer::SerializeData(std::get<AdMobData>(parsed)) == *bytes)
      << "regenerate with: cmake --build <tree> --target admob-settings-asset";
}

// Builds a complete record in the fixed member order. The rating goes in as raw JSON, so callers
// supply the quotes themselves and can pass null, a number or broken text; the tail lands after
// the closing brace.
std::string Json(std::string_view rating, std::string_view tail = "") {
  return std::string("{\"Enabled\": true, \"TestMode\": false, \"rating\": ") + std::string(rating) +
         ", \"childContent\": false, \"debugMode\": false, \"AndroidRewardVideoId\": [null], "
         "\"iOSRewardVideoId\": [], \"AndroidBannersId\": null, \"iOSBannersId\": [\"a\", null, \"\"], "
         "\"AndroidInterstitialId\": [null], \"iOSInterstitialId\": [null], \"androidAppId\": null, \"iOSAppId\": null}" +
         std::string(tail);
}

TEST(SettingsJson, EscapesDecodeToUtf8) {
  struct Row {
    const char* json;
    std::string want;
  };
  for (const Row& r : std::vector<Row>{{R"("plain")", "plain"},
                                       {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
                                       {R"("\u00e9\u65e5")", "é日"},
                                       {R"("\ud83c\udfae")", "🎮"},
                                       {R"("\u0000")", std::string(1, '\0')},
                                       {"\"raw ж 🎮\"", "raw ж 🎮"}}) {
    auto parsed = ParseSettingsJson(Json(r.json));
    ASSERT_TRUE(std::holds_alternative<AdMobData>(parsed)) << r.json << ": " << std::get<JsonError>(parsed).message;
    EXPECT_EQ(std::get<AdMobData>(parsed).rating, r.want) << r.json;
  }
  auto parsed = ParseSettingsJson(Json("null"));
  ASSERT_TRUE(std::holds_alternative<AdMobData>(parsed));
  const AdMobData& d = std::get<AdMobData>(parsed);
  // Absent and empty stay apart: null gives no value, [] gives an array with no entries, and
  // inside an array null and "" remain two different entries.
  EXPECT_FALSE(d.rating);
  EXPECT_FALSE(d.AndroidBannersId);
  EXPECT_EQ(d.iOSRewardVideoId, std::vector<OptString>{});
  EXPECT_EQ(d.iOSBannersId, (std::vector<OptString>{"a", std::nullopt, ""}));
}

TEST(SettingsJson, AnythingButTheExactShapeIsRefused) {
  // The rows cover text after the end, wrong types, surrogate halves on their own, bad escapes, a
  // raw tab, a UTF-8 character cut short and a string that never closes. The last row removes the
  // final brace, adds an unknown member and closes the object again.
  for (std::string bad : {Json("\"x\"", ","), Json("\"x\"", " {}"), Json("1"), Json("\"\\ud800\""), Json("\"\\udc00\""),
                          Json("\"\\x\""), Json("\"\\u12g4\""), Json("\"tab\there\""), Json("\"\xc3\""), Json("\"unterminated"),
                          Json("[\"x\"]"), std::string("[]"), std::string(""),
                          // members out of order, missing, or extra
                          std::string("{\"TestMode\": false, \"Enabled\": true}"),
                          Json("\"x\"").substr(0, Json("\"x\"").size() - 1) + ", \"extra\": 1}"}) {
    auto parsed = ParseSettingsJson(bad);
    ASSERT_TRUE(std::holds_alternative<JsonError>(parsed)) << bad;
    EXPECT_FALSE(std::get<JsonError>(parsed).message.empty());
  }
  auto parsed = ParseSettingsJson("{\n  \"Enabled\": yes");
  ASSERT_TRUE(std::holds_alternative<JsonError>(parsed));
  // Lines and columns count from 1, and the position is where the bad value starts. On the second
  // line, two spaces, nine characters of "Enabled" with its quotes, a colon and a space fill
  // columns 1 to 13, so yes begins at 14.
  EXPECT_EQ(std::get<JsonError>(parsed).line, 2u);
  EXPECT_EQ(std::get<JsonError>(parsed).column, 14u);
}

}  // namespace
