// The settings codec on its own: round trips, streams shaped as the .NET writer shapes them
// but ours does not, and every kind of damaged stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AdMobWrapper/nrbf.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "Records.hpp"

namespace {
using namespace AdMobWrapper;
using nrbf::ErrorKind;
using Bytes = std::vector<std::uint8_t>;

// Each number indexes the name and type tables inside `Class`. The hand-written value sequences
// below rely on this order, so a member that moves in those tables moves in every stream built
// from it.
std::vector<int> DeclarationOrder() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

// Hand-made streams, record by record.
struct Stream {
  Bytes b;
  Stream& U8(std::uint8_t v) { return b.push_back(v), *this; }
  // Writes the low byte first. The cast to unsigned comes before the shift so that negative
  // numbers keep their bit pattern: 13 becomes 0d 00 00 00 and -1 becomes ff ff ff ff.
  Stream& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Stream& Raw(std::initializer_list<std::uint8_t> bytes) { return b.insert(b.end(), bytes), *this; }
  // The length prefix counts bytes, not characters, seven bits at a time with the lowest group
  // first; the top bit says that another prefix byte follows. A length of 300 is written as ac 02.
  // The do-while matters for an empty string, which still needs its single zero byte.
  Stream& Text(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    do {
      U8(static_cast<std::uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
      n >>= 7;
    } while (n);
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Stream& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  Stream& Library(std::int32_t id = 2) { return U8(12).I32(id).Text("Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"); }
  // Class record with the members in `order` (indices into the declaration order).
  // `typed` false: the class record without member types ("types when needed").
  Stream& Class(std::vector<int> order, std::string_view name = "AdMobWrapper.AdMobData", std::int32_t library = 2,
                bool typed = true) {
    // `names` and `types` are parallel: entry i of both describes the same member, so they must be
    // edited together. Here 0 marks a bool, 1 a string and 6 a string array.
    static const char* names[] = {"Enabled", "TestMode", "rating", "childContent", "debugMode",
                                  "AndroidRewardVideoId", "iOSRewardVideoId", "AndroidBannersId", "iOSBannersId",
                                  "AndroidInterstitialId", "iOSInterstitialId", "androidAppId", "iOSAppId"};
    static const std::uint8_t types[] = {0, 0, 1, 0, 0, 6, 6, 6, 6, 6, 6, 1, 1};
    U8(typed ? 5 : 3).I32(1).Text(name).I32(static_cast<std::int32_t>(order.size()));
    for (int i : order) Text(names[i]);
    if (typed) {
      // All the type bytes come first, and the extra byte naming the primitive type follows in a
      // second pass for the bools alone. In declaration order that is thirteen type bytes and then
      // four extra ones; merging the loops would interleave them and shift everything after.
      for (int i : order) U8(types[i]);
      for (int i : order)
        if (types[i] == 0) U8(1);
    }
    return I32(library);
  }
  Stream& UntypedClass() { return Class(DeclarationOrder(), "AdMobWrapper.AdMobData", 2, false); }
  // A bool as a member record that names its primitive type.
  Stream& TypedBool(bool v) { return U8(8).U8(1).U8(v ? 1 : 0); }
  Stream& Str(std::int32_t id, std::string_view s) { return U8(6).I32(id).Text(s); }
  Stream& Ref(std::int32_t id) { return U8(9).I32(id); }
  Stream& Null() { return U8(10); }
  Stream& End() { return U8(11); }
};

// Member values in declaration order: bools, rating, bools, six array refs 3..8, two strings.
Stream& DefaultValues(Stream& s) {
  // These values have to equal a default-constructed `AdMobData`, because the minimal stream is
  // compared with one. If a default changes in the record, it changes here too.
  s.U8(1).U8(0).Null().U8(0).U8(0);
  for (int id = 3; id <= 8; ++id) s.Ref(id);
  return s.Null().Null();
}
Stream& DefaultArrays(Stream& s) {
  // Supplies the objects that the references 3 to 8 in `DefaultValues` point at, each an array
  // with one null entry. Leaving one out would leave a reference dangling.
  for (int id = 3; id <= 8; ++id) s.U8(17).I32(id).I32(1).Null();
  return s;
}
Stream Minimal() {
  Stream s;
  s.Header().Library().Class(DeclarationOrder());
  DefaultValues(s);
  DefaultArrays(s);
  // The comma makes sure the end record is appended before the stream is copied out.
  return s.End(), s;
}

nrbf::Result<AdMobData> ReadBytes(const Bytes& b) { return nrbf::Read(b); }

TEST(NrbfRoundTrip, EveryShapeComesBackEqual) {
  auto records = admob_test::Records();
  // The huge record is added only for the round trip. The truncation test reads a stream once per
  // byte of its length, which would be far too slow at that size.
  records.push_back({"huge", false, admob_test::HugeRecord()});
  for (const auto& [name, share, record] : records) {
    SCOPED_TRACE(name);
    const Bytes bytes = Serializer::SerializeData(record);
    auto back = Serializer::BytesToSettings(bytes);
    ASSERT_TRUE(back.ok()) << back.error().Message();
    EXPECT_TRUE(back.value() == record);
  }
}

TEST(NrbfRoundTrip, EqualStringsAreWrittenOnce) {
  AdMobData d;
  d.rating = d.androidAppId = d.iOSAppId = std::string(1000, 'x');
  d.AndroidBannersId = std::vector<OptString>{d.rating, d.rating};
  const Bytes bytes = nrbf::Write(d);
  // Written out at each use, the text alone would take 5 × 1000 bytes. The limit leaves room for
  // one copy and the framing around it, so it fails as soon as a second copy appears.
  EXPECT_LT(bytes.size(), 2000u);  // five uses, one copy of the text
  auto back = nrbf::Read(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back.value() == d);
}

TEST(NrbfRead, MinimalHandMadeStreamIsTheDefaultRecord) {
  auto r = ReadBytes(Minimal().b);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_TRUE(r.value() == AdMobData{});
}

TEST(NrbfRead, MembersInAnotherOrderAreMatchedByName) {
  Stream s;
  // The exact reverse of the declaration order, so a reader that assigned values by position would
  // put them in the wrong members.
  s.Header().Library().Class({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  s.Str(20, "ios").Str(21, "android");
  // Counting down keeps each array member on the id it has in declaration order: member 10 comes
  // first and gets 8, member 5 comes last and gets 3.
  for (int id = 8; id >= 3; --id) s.Ref(id);
  s.U8(1).U8(0).Str(22, "PG").U8(1).U8(1);  // debugMode, childContent, rating, TestMode, Enabled
  DefaultArrays(s).End();
  auto r = ReadBytes(s.b);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  AdMobData want;
  want.iOSAppId = "ios";
  want.androidAppId = "android";
  want.debugMode = true;
  want.rating = "PG";
  want.TestMode = true;
  EXPECT_TRUE(r.value() == want);
}

TEST(NrbfRead, ClassRecordWithoutMemberTypesTakesBareAndTypedBooleans) {
  // Bare values as the formatter writes them for declared bool fields; typed member records as
  // it writes them where the declared type does not say; both in one stream.
  Stream s;
  s.Header().Library().UntypedClass();
  // In order: Enabled typed false, TestMode bare 1, rating "PG", childContent typed true,
  // debugMode bare 0. The reader has to decide for each value from its first byte, where 8 opens a
  // typed record and 0 or 1 is already the value.
  s.TypedBool(false).U8(1).Str(20, "PG").TypedBool(true).U8(0);
  for (int id = 3; id <= 8; ++id) s.Ref(id);
  s.Null().Str(21, "ios");
  DefaultArrays(s).End();
  auto r = ReadBytes(s.b);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  AdMobData want;
  want.Enabled = false;
  want.TestMode = true;
  want.rating = "PG";
  want.childContent = true;
  want.iOSAppId = "ios";
  EXPECT_TRUE(r.value() == want);
  // Cuts the stream at every length short of the whole. The kind must be Truncated each time: a
  // reader that took a missing byte for a bad value or a bad reference would fail here.
  for (std::size_t n = 0; n < s.b.size(); ++n) {
    auto cut = nrbf::Read(std::span(s.b.data(), n));
    ASSERT_FALSE(cut.ok()) << "accepted a stream cut at byte " << n;
    EXPECT_EQ(cut.error().kind, ErrorKind::Truncated) << n << ": " << cut.error().Message();
  }
}

TEST(NrbfRead, ForwardReferencesAndSharedArraysResolve) {
  // rating refers to a string first written inside an array; two members share one array.
  Stream s;
  s.Header().Library().Class(DeclarationOrder());
  s.U8(1).U8(0).Ref(30).U8(0).U8(0);
  // Both reward members name array 3, so only five arrays are written for six members. String 30
  // is still undefined at this point and is used by rating and androidAppId alike.
  s.Ref(3).Ref(3).Ref(4).Ref(5).Ref(6).Ref(7).Ref(30).Null();
  // Array 3 announces three entries: the string defined in place as object 30, then a run record
  // that stands for two nulls, 1 + 2 = 3.
  s.U8(17).I32(3).I32(3).Str(30, "fwd").U8(13).U8(2);
  for (int id = 4; id <= 7; ++id) s.U8(17).I32(id).I32(0);
  s.End();
  auto r = ReadBytes(s.b);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  const AdMobData& d = r.value();
  EXPECT_EQ(d.rating, "fwd");
  EXPECT_EQ(d.androidAppId, "fwd");
  const std::vector<OptString> want{"fwd", std::nullopt, std::nullopt};
  EXPECT_EQ(d.AndroidRewardVideoId, want);
  EXPECT_EQ(d.iOSRewardVideoId, want);
  EXPECT_EQ(d.AndroidBannersId, std::vector<OptString>{});
}

TEST(NrbfRead, EveryTruncationIsRefused) {
  auto records = admob_test::Records();
  // The long-string record costs a quadratic number of bytes here; keep its edge cases
  // (one-, two- and three-byte prefixes) but not its bulk.
  for (auto& r : records)
    if (r.name == "long") {
      // 128 is the shortest length that needs a two-byte prefix and 16384, on the next line, the
      // shortest that needs three. Smaller values would lose those cuts in the middle of a prefix.
      r.data.iOSAppId = admob_test::Repeat("i", 128);
      r.data.AndroidBannersId = std::vector<OptString>{admob_test::Repeat("b", 16384)};
    } else if (r.name == "many-entries") {
      r.data.AndroidInterstitialId->resize(100);
    }
  for (const auto& [name, share, record] : records) {
    SCOPED_TRACE(name);
    const Bytes bytes = nrbf::Write(record);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      auto r = nrbf::Read(std::span(bytes.data(), n));
      ASSERT_FALSE(r.ok()) << "accepted a stream cut at byte " << n;
      EXPECT_EQ(r.error().kind, ErrorKind::Truncated) << n << ": " << r.error().Message();
      // The reported offset may not lie beyond the bytes the reader was given, even when the fault
      // is that more were expected.
      EXPECT_LE(r.error().offset, n);
    }
  }
}

// One fault per row, spliced into an otherwise good stream.
TEST(NrbfRead, DamagedStreamsAreRefusedWithTheirFault) {
  struct Case {
    const char* what;
    Bytes bytes;
    ErrorKind kind;
  };
  std::vector<Case> cases;
  // Starts a good stream up to the class record and lets the caller write the member values. It
  // adds neither arrays nor an end record, so many rows stop right at their fault; a reader that
  // went on past the fault would report Truncated instead of the expected kind.
  auto withValues = [](auto values) {
    Stream s;
    s.Header().Library().Class(DeclarationOrder());
    values(s);
    return s;
  };

  {
    Stream s = Minimal();
    s.b[0] = 1;
    cases.push_back({"no header", s.b, ErrorKind::BadHeader});
  }
  cases.push_back({"version 2", Stream().U8(0).I32(1).I32(-1).I32(2).I32(0).End().b, ErrorKind::BadHeader});
  {
    // Starts from the real writer's output and swaps a letter in place, which leaves the length
    // prefix correct and makes the name the only difference.
    Bytes b = nrbf::Write(AdMobData{});
    const std::string_view cls = nrbf::kClassName;
    auto at = std::search(b.begin(), b.end(), cls.begin(), cls.end());
    at[cls.size() - 1] = 'b';
    cases.push_back({"class name one letter off", b, ErrorKind::WrongClass});
  }
  cases.push_back({"system class", Stream().Header().U8(4).I32(1).Text("System.String").I32(0).End().b, ErrorKind::WrongClass});
  cases.push_back({"root is a string", Stream().Header().Str(1, "AdMobWrapper.AdMobData").End().b, ErrorKind::WrongClass});
  // The header promises object 7 and none follows, which can be known only once the end record is
  // reached.
  cases.push_back({"root never written", Stream().Header(7).Library().End().b, ErrorKind::MissingRoot});
  {
    Stream s = Minimal();
    // The last byte of the minimal stream is its end record, so overwriting it puts another record
    // kind where a valid one was due. Each row copies the bytes, which lets one stream serve all
    // three.
    s.b.back() = 21;  // a method call record
    cases.push_back({"method call record", s.b, ErrorKind::UnknownRecord});
    s.b.back() = 7;  // BinaryArray: a string array in a shape the .NET writer does not use for string[]
    cases.push_back({"binary array record", s.b, ErrorKind::UnknownRecord});
    s.b.back() = 0xff;
    cases.push_back({"record kind 255", s.b, ErrorKind::UnknownRecord});
  }
  cases.push_back({"12 members", Stream().Header().Library().Class({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).b, ErrorKind::WrongMembers});
  // There are still thirteen names, with Enabled twice and TestMode absent, so checking the count
  // alone would let this through.
  cases.push_back({"member twice", Stream().Header().Library().Class({0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).b, ErrorKind::WrongMembers});
  {
    Stream s;
    // No names follow the count. The reader must reject the number itself, since trying to read
    // the names would end in Truncated.
    s.Header().Library().U8(5).I32(1).Text("AdMobWrapper.AdMobData").I32(1000000000);
    cases.push_back({"absurd member count", s.b, ErrorKind::WrongMembers});
  }
  {
    Bytes b = Minimal().b;
    const std::string_view m = "rating";
    auto at = std::search(b.begin(), b.end(), m.begin(), m.end());
    // Same length and same letters apart from case: member names are matched case-sensitively.
    at[0] = 'R';
    cases.push_back({"unknown member name", b, ErrorKind::WrongMembers});
  }
  {
    Stream s;
    s.Header().Library().U8(5).I32(1).Text("AdMobWrapper.AdMobData").I32(13);
    for (auto n : {"Enabled", "TestMode", "rating", "childContent", "debugMode", "AndroidRewardVideoId", "iOSRewardVideoId",
                   "AndroidBannersId", "iOSBannersId", "AndroidInterstitialId", "iOSInterstitialId", "androidAppId", "iOSAppId"})
      s.Text(n);
    // The stream ends before the extra bytes for the bools, so the types have to be checked before
    // those are read.
    s.Raw({0, 0, 2, 0, 0, 6, 6, 6, 6, 6, 6, 1, 1});  // rating declared as an object
    cases.push_back({"rating of another type", s.b, ErrorKind::WrongMembers});
  }
  cases.push_back({"unknown library", Stream().Header().Library(2).Class(DeclarationOrder(), "AdMobWrapper.AdMobData", 9).b,
                   ErrorKind::BadReference});
  cases.push_back({"library id twice", Stream().Header().Library(2).Library(2).b, ErrorKind::DuplicateId});
  cases.push_back({"boolean 2", withValues([](Stream& s) { s.U8(2); }).b, ErrorKind::BadValue});
  // A typed member record only stands where the class record gave no types.
  cases.push_back({"typed boolean after member types", withValues([](Stream& s) { s.TypedBool(true); }).b, ErrorKind::BadValue});
  // The value 1 would pass as a boolean, but the record declares another primitive type and is
  // refused for that.
  cases.push_back({"typed int32 for a boolean", Stream().Header().Library().UntypedClass().U8(8).U8(8).I32(1).b, ErrorKind::BadValue});
  cases.push_back({"typed boolean 2", Stream().Header().Library().UntypedClass().U8(8).U8(1).U8(2).b, ErrorKind::BadValue});
  cases.push_back({"untyped class of another name",
                   Stream().Header().Library().Class(DeclarationOrder(), "AdMobWrapper.AdMobSettings", 2, false).b,
                   ErrorKind::WrongClass});
  cases.push_back({"string where a bool is due", withValues([](Stream& s) { s.U8(1).U8(1).U8(1).U8(6); }).b, ErrorKind::BadValue});
  // An array is accepted as a member only through a reference; written in place it is refused,
  // even though the same record is fine after the class.
  cases.push_back({"inline array member", withValues([](Stream& s) { s.U8(1).U8(0).Null().U8(0).U8(0).U8(17).I32(3).I32(0); }).b,
                   ErrorKind::BadValue});
  // A run of one null means the same as a plain null, yet runs belong to array entries and are not
  // accepted for a member.
  cases.push_back({"null run as a member", withValues([](Stream& s) { s.U8(1).U8(0).U8(13).U8(1); }).b, ErrorKind::BadValue});
  {
    // Everything else in this stream is complete, down to the end record, so the unresolved id 99
    // is the only fault.
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).Ref(99).U8(0).U8(0); for (int id = 3; id <= 8; ++id) s.Ref(id); s.Null().Null(); });
    DefaultArrays(s).End();
    cases.push_back({"reference to a missing object", s.b, ErrorKind::BadReference});
  }
  {
    // Object 3 exists, so finding the id is not enough: the reader must also check that the target
    // is a string.
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).Ref(3).U8(0).U8(0); for (int id = 3; id <= 8; ++id) s.Ref(id); s.Null().Null(); });
    DefaultArrays(s).End();
    cases.push_back({"string member refers to an array", s.b, ErrorKind::BadReference});
  }
  {
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).Null().U8(0).U8(0).Ref(1); for (int id = 4; id <= 8; ++id) s.Ref(id); s.Null().Null(); });
    s.U8(17).I32(3).I32(0);
    for (int id = 4; id <= 8; ++id) s.U8(17).I32(id).I32(0);
    s.End();
    cases.push_back({"array member refers to the record itself", s.b, ErrorKind::BadReference});
  }
  {
    Stream s = withValues(DefaultValues);
    s.U8(17).I32(3).I32(1).Ref(4);
    for (int id = 4; id <= 8; ++id) s.U8(17).I32(id).I32(0);
    s.End();
    cases.push_back({"array entry refers to an array", s.b, ErrorKind::BadReference});
  }
  {
    Stream s = withValues(DefaultValues);
    // The array claims its id before its entries are read, so a string inside it cannot take the
    // same one.
    s.U8(17).I32(3).I32(1).Str(3, "x");
    cases.push_back({"string reuses its array's id", s.b, ErrorKind::DuplicateId});
  }
  {
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).Str(1, "x"); });
    cases.push_back({"string reuses the record's id", s.b, ErrorKind::DuplicateId});
  }
  {
    Stream s = withValues(DefaultValues);
    // The length is a legal positive number with no entries behind it. TooLarge shows that the
    // size is judged before the entries are read, which would give Truncated.
    s.U8(17).I32(3).I32(0x7fffffff);
    cases.push_back({"array of 2^31-1 entries", s.b, ErrorKind::TooLarge});
    // Drops the four length bytes and writes a new length in their place, keeping the record's
    // kind and id.
    s.b.resize(s.b.size() - 4);
    s.I32(-1);
    cases.push_back({"array of -1 entries", s.b, ErrorKind::BadLength});
  }
  {
    Stream s = withValues(DefaultValues);
    s.U8(17).I32(3).I32(3).U8(13).U8(4);
    cases.push_back({"null run longer than the array", s.b, ErrorKind::BadLength});
  }
  {
    Stream s = withValues(DefaultValues);
    // This run record carries a four-byte signed count, unlike the one-byte count of kind 13, so a
    // negative number can be expressed and has to be caught.
    s.U8(17).I32(3).I32(3).U8(14).I32(-5);
    cases.push_back({"negative null run", s.b, ErrorKind::BadLength});
  }
  {
    // Four bytes give 28 one-bits and the fifth adds 0x0f << 28, which makes 2^32 - 1, more than a
    // signed 32-bit length can hold.
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).U8(6).I32(3).Raw({0xff, 0xff, 0xff, 0xff, 0x0f}); });
    cases.push_back({"string length beyond 2^31", s.b, ErrorKind::BadLength});
  }
  {
    // With 0x07 as the fifth byte the length is exactly 2^31 - 1, the largest legal one. The
    // prefix is therefore accepted, and the fault is that a single byte of text follows.
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).U8(6).I32(3).Raw({0xff, 0xff, 0xff, 0xff, 0x07, 'x'}); });
    cases.push_back({"string of 2 GiB announced", s.b, ErrorKind::Truncated});
  }
  {
    // The value would be 0, an ordinary length; it is refused because the prefix runs past five
    // bytes.
    Stream s = withValues([](Stream& s) { s.U8(1).U8(0).U8(6).I32(3).Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}); });
    cases.push_back({"six-byte length prefix", s.b, ErrorKind::BadLength});
  }
  // In order: a lead byte without its continuation, an overlong slash, a surrogate half, a code
  // point just above U+10FFFF, and a byte that UTF-8 never uses.
  for (auto bad : {std::string("\xc3"), std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80"),
                   std::string("\xff")}) {
    Stream s = withValues([&](Stream& s) { s.U8(1).U8(0).Str(3, bad); });
    cases.push_back({"string not UTF-8", s.b, ErrorKind::BadText});
  }
  {
    Stream s = Minimal();
    s.U8(0);
    cases.push_back({"byte after the end", s.b, ErrorKind::TrailingData});
  }
  {
    Stream s = withValues(DefaultValues);
    // The second class record also reuses id 1, and the expected kind settles which fault is
    // reported: WrongClass, not DuplicateId.
    DefaultArrays(s).Class(DeclarationOrder());
    cases.push_back({"second class record", s.b, ErrorKind::WrongClass});
  }
  {
    // A long chain of references to one big string must not be blown up without bound.
    Stream s;
    s.Header().Library().Class(DeclarationOrder());
    s.U8(1).U8(0).Str(100, std::string(1 << 20, 'x')).U8(0).U8(0);
    for (int id = 3; id <= 8; ++id) s.Ref(id);
    s.Null().Null();
    for (int id = 3; id <= 8; ++id) {
      // The stream is only about 3 MB: 1 MiB of text plus 6 × 65536 references of five bytes.
      // Expanded to separate strings it would be 6 × 65536 × 1 MiB, or 384 GiB, so the limit has
      // to count the expanded size and not the input size.
      s.U8(17).I32(id).I32(65536);
      for (int i = 0; i < 65536; ++i) s.Ref(100);
    }
    s.End();
    cases.push_back({"shared string multiplied past any settings file", s.b, ErrorKind::TooLarge});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = ReadBytes(c.bytes);
    // Stops at a stream that was accepted, because the checks below read an error that exists only
    // on failure.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().Message();
    EXPECT_LE(r.error().offset, c.bytes.size());
    EXPECT_FALSE(r.error().Message().empty());
  }
}

TEST(NrbfText, Utf8CheckerAcceptsEveryPlaneAndRefusesMalformedForms) {
  // The samples sit on the edges of the valid ranges: U+0080 and U+07FF for two bytes, U+0800 for
  // three, U+D7FF and U+E000 on either side of the surrogates, U+10000 and U+10FFFF for four.
  for (std::string_view ok : {"", "ascii", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80",
                              "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "日本語🎮"})
    EXPECT_TRUE(nrbf::IsValidUtf8(ok)) << ok;
  // These lie just outside the same edges: overlong forms such as e0 9f bf, both ends of the
  // surrogate range, and values above U+10FFFF. The rest are a stray continuation byte, sequences
  // cut short, and a lead byte followed by a plain letter.
  for (std::string_view bad : {"\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf",
                               "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xe2\x82", "a\xe2\x82", "\xc2\x41"})
    EXPECT_FALSE(nrbf::IsValidUtf8(bad));
}

}  // namespace
