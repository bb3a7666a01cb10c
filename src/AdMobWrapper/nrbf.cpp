/*
 * Turns a binary settings stream into an `AdMobData` and back. `Read` runs a `Reader` that walks
 * the records in stream order, putting booleans straight into the result but keeping strings and
 * arrays as numbered objects; references are followed only after the end record, because they may
 * name an object that comes later. `Write` runs a `Writer` that emits the class first and its
 * arrays behind it. Both are driven by one member table, whose positions also select the fields of
 * the record. A failing read step records an error and returns false, and its caller must stop
 * there.
 */
#include "AdMobWrapper/nrbf.hpp"

#include <array>
#include <cstring>
#include <map>
#include <optional>

namespace AdMobWrapper::nrbf {
namespace {

// Record kinds of the format (only some of them can occur in a settings stream).
enum Record : std::uint8_t {
  // The values are the leading bytes of the records in the stream, so they cannot be renumbered.
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArraySingleString = 17,
};

// Binary types of class members, and the one primitive we use.
enum BinaryType : std::uint8_t { kPrimitive = 0, kString = 1, kStringArray = 6 };
// Follows the binary types for each `kPrimitive` member, and also follows `kMemberPrimitiveTyped`
// in front of a value.
constexpr std::uint8_t kBoolean = 1;

// Taken together, more text or entries than this is not a settings file; shared references
// could otherwise blow a small stream up into gigabytes when the record is put together.
constexpr std::size_t kMaxTotalEntries = 1u << 20;

// Decides the binary type a member must have, how its value is read and how it is written.
enum class MemberKind { Bool, String, Array };
struct MemberDef {
  std::string_view name;
  MemberKind kind;
};
// A member's position here is its index everywhere else: in the three field switches below, in
// `memberRefs_` and in the order `Writer` emits. Moving or inserting an entry means renumbering
// the switches, or values land in the wrong field or a null pointer is dereferenced.
constexpr std::array<MemberDef, 13> kMembers{{
    {"Enabled", MemberKind::Bool},
    {"TestMode", MemberKind::Bool},
    {"rating", MemberKind::String},
    {"childContent", MemberKind::Bool},
    {"debugMode", MemberKind::Bool},
    {"AndroidRewardVideoId", MemberKind::Array},
    {"iOSRewardVideoId", MemberKind::Array},
    {"AndroidBannersId", MemberKind::Array},
    {"iOSBannersId", MemberKind::Array},
    {"AndroidInterstitialId", MemberKind::Array},
    {"iOSInterstitialId", MemberKind::Array},
    {"androidAppId", MemberKind::String},
    {"iOSAppId", MemberKind::String},
}};

// Returns null for an index of another kind, so callers check `kMembers[i].kind` first and then
// dereference without a test. The same holds for `StringField` and `ArrayField`.
bool* BoolField(AdMobData& d, std::size_t i) {
  switch (i) {
    case 0: return &d.Enabled;
    case 1: return &d.TestMode;
    case 3: return &d.childContent;
    case 4: return &d.debugMode;
    default: return nullptr;
  }
}
OptString* StringField(AdMobData& d, std::size_t i) {
  switch (i) {
    case 2: return &d.rating;
    case 11: return &d.androidAppId;
    case 12: return &d.iOSAppId;
    default: return nullptr;
  }
}
OptStringArray* ArrayField(AdMobData& d, std::size_t i) {
  switch (i) {
    case 5: return &d.AndroidRewardVideoId;
    case 6: return &d.iOSRewardVideoId;
    case 7: return &d.AndroidBannersId;
    case 8: return &d.iOSBannersId;
    case 9: return &d.AndroidInterstitialId;
    case 10: return &d.iOSInterstitialId;
    default: return nullptr;
  }
}
// The const overloads borrow the mutable switch to avoid a second copy of it; the result is const
// again, so nothing is written through the cast.
const OptString* StringField(const AdMobData& d, std::size_t i) { return StringField(const_cast<AdMobData&>(d), i); }
const OptStringArray* ArrayField(const AdMobData& d, std::size_t i) { return ArrayField(const_cast<AdMobData&>(d), i); }

// A reference found in the stream, resolved once every record has been read.
struct Ref {
  std::int32_t id = 0;  // 0: null
  // Where the reference stood, so that a failure found after reading still points at the place
  // that caused it.
  std::size_t offset = 0;
};

struct StringObj {
  std::string text;
};
struct ArrayObj {
  std::vector<Ref> entries;
};
// Holds no data, since the members go to `data_` and `memberRefs_`. It only occupies the class's
// id, so that another object cannot take it and a string reference to it is reported as the wrong
// type.
struct ClassObj {};
using Obj = std::variant<StringObj, ArrayObj, ClassObj>;

// Serves one stream: `Run` moves the result out, and the position, objects and counters are not
// reset. The input is only viewed, so its bytes must stay alive until `Run` returns.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  Result<AdMobData> Run() {
    if (!ReadHeader() || !ReadRecords()) return *error_;
    return Assemble();
  }

 private:
  // --- primitives -------------------------------------------------------------------------
  bool Fail(ErrorKind kind, std::string detail, std::optional<std::size_t> at = std::nullopt) {
    // Only the first error is kept, as it is the one nearest the cause. Without `at` the current
    // position is reported; callers that have already read past the faulty value pass its start
    // instead.
    if (!error_) error_ = Error{kind, at.value_or(pos_), std::move(detail)};
    return false;
  }
  // `pos_` moves only after a length check, so it stays within the input and this subtraction
  // cannot wrap.
  std::size_t Remaining() const { return in_.size() - pos_; }

  bool U8(std::uint8_t& out, const char* what) {
    if (Remaining() < 1) return Fail(ErrorKind::Truncated, std::string("stream ends before ") + what);
    out = in_[pos_++];
    return true;
  }
  bool I32(std::int32_t& out, const char* what) {
    if (Remaining() < 4) return Fail(ErrorKind::Truncated, std::string("stream ends before ") + what);
    // Assembled byte by byte as little-endian, whatever the host's byte order: 2C 01 00 00 gives
    // 0x12C, or 300. The unsigned type keeps a high top byte from being shifted into a sign bit.
    std::uint32_t v = std::uint32_t(in_[pos_]) | std::uint32_t(in_[pos_ + 1]) << 8 |
                      std::uint32_t(in_[pos_ + 2]) << 16 | std::uint32_t(in_[pos_ + 3]) << 24;
    pos_ += 4;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  // Length-prefixed UTF-8 string; the prefix is a 7-bit varint of one to five bytes.
  bool Text(std::string& out, const char* what) {
    const std::size_t start = pos_;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b;
      if (!U8(b, what)) return false;
      // The fifth byte may add only bits 28 to 30, which caps the length at 0x7FFFFFFF. The test
      // also refuses a continuation bit there, so the loop ends and the shift does not exceed 28.
      if (i == 4 && b > 0x07) return Fail(ErrorKind::BadLength, std::string("length of ") + what + " out of range", start);
      // Each byte brings seven bits, lowest first. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
      length |= std::uint32_t(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Compared before `assign`, so an announced length beyond the input does not cause an
    // allocation.
    if (length > Remaining())
      return Fail(ErrorKind::Truncated, std::string("stream ends inside ") + what + " (" + std::to_string(length) +
                                            " bytes announced, " + std::to_string(Remaining()) + " left)");
    out.assign(reinterpret_cast<const char*>(in_.data() + pos_), length);
    if (!IsValidUtf8(out)) return Fail(ErrorKind::BadText, std::string(what) + " is not valid UTF-8");
    // Advanced only after the UTF-8 check, so a bad-text error reports the first byte of the text
    // and not the byte behind it.
    pos_ += length;
    return true;
  }
  // Reads an id that a new object is about to take. Zero is refused because `Ref` uses it for
  // null; negative ids are accepted. The id is not reserved here: the caller must add the object
  // to `objects_` itself, before reading anything that could claim the same id.
  bool NewId(std::int32_t& id, const char* what) {
    const std::size_t at = pos_;
    if (!I32(id, what)) return false;
    if (id == 0) return Fail(ErrorKind::BadReference, std::string(what) + " is 0", at);
    if (objects_.count(id)) return Fail(ErrorKind::DuplicateId, "object id " + std::to_string(id) + " used twice", at);
    return true;
  }

  // --- records ----------------------------------------------------------------------------
  bool ReadHeader() {
    std::uint8_t kind = 0;
    if (!U8(kind, "the serialization header")) return false;
    if (kind != kHeader) return Fail(ErrorKind::BadHeader, "stream does not start with a serialization header", 0);
    std::int32_t headerId, major, minor;
    // The root id is kept for `Assemble`, which can judge it only when the objects are known. The
    // header id is read to move past it and is not checked.
    if (!I32(rootId_, "the root id") || !I32(headerId, "the header id") || !I32(major, "the major version") ||
        !I32(minor, "the minor version"))
      return false;
    if (major != 1 || minor != 0)
      return Fail(ErrorKind::BadHeader, "format version " + std::to_string(major) + "." + std::to_string(minor), 1);
    return true;
  }

  bool ReadRecords() {
    for (;;) {
      // Taken before the kind byte, so errors about a whole record point at its start.
      const std::size_t at = pos_;
      std::uint8_t kind = 0;
      if (!U8(kind, "the end-of-message record")) return false;
      switch (kind) {
        case kMessageEnd:
          // The end record must be the last byte; whatever follows it makes the whole stream
          // invalid.
          if (Remaining()) return Fail(ErrorKind::TrailingData, std::to_string(Remaining()) + " bytes after the end of the message");
          return true;
        case kLibrary:
          if (!ReadLibrary()) return false;
          break;
        case kClassWithMembersAndTypes:
          if (!ReadClass(at, true)) return false;
          break;
        // Written by the formatter's "types when needed" style: the reader is to know the
        // member types, which we do.
        case kClassWithMembers:
          if (!ReadClass(at, false)) return false;
          break;
        case kSystemClassWithMembersAndTypes:
        case kSystemClassWithMembers: {
          // No class but `kClassName` is accepted, so the record is bound to fail. The name is
          // read first only to put it in the message.
          std::int32_t id;
          std::string name;
          if (!I32(id, "a class id") || !Text(name, "a class name")) return false;
          return Fail(ErrorKind::WrongClass, "object of class \"" + name + "\"", at);
        }
        case kArraySingleString:
          if (!ReadStringArray()) return false;
          break;
        // A string standing as a record of its own. It is stored like one found inside a member or
        // an array, so references reach both in the same way.
        case kObjectString: {
          std::int32_t id;
          StringObj s;
          if (!NewId(id, "a string id") || !Text(s.text, "a string")) return false;
          if (!CountText(s.text.size(), at)) return false;
          objects_.emplace(id, std::move(s));
          break;
        }
        default:
          return Fail(ErrorKind::UnknownRecord, "record kind " + std::to_string(kind), at);
      }
    }
  }

  bool ReadLibrary() {
    const std::size_t at = pos_;
    std::int32_t id;
    std::string name;
    if (!I32(id, "a library id") || !Text(name, "a library name")) return false;
    // Libraries are kept apart from `objects_`, so a library may have the same number as an
    // object. Their names are stored but not compared with anything.
    if (!libraries_.emplace(id, std::move(name)).second)
      return Fail(ErrorKind::DuplicateId, "library id " + std::to_string(id) + " used twice", at);
    return true;
  }

  // Reads the class description and then the member values that directly follow it. `typed` tells
  // whether the record lists member types between the names and the library id; without them the
  // kinds in `kMembers` are relied on. `at` is the start of the record, for errors.
  bool ReadClass(std::size_t at, bool typed) {
    // `memberRefs_` and `data_` have room for one object, so a second class would overwrite the
    // first.
    if (classId_) return Fail(ErrorKind::WrongClass, "a second class record", at);
    std::int32_t id;
    std::string name;
    if (!NewId(id, "the class id") || !Text(name, "the class name")) return false;
    if (name != kClassName) return Fail(ErrorKind::WrongClass, "object of class \"" + name + "\"", at);
    std::int32_t count;
    const std::size_t countAt = pos_;
    if (!I32(count, "the member count")) return false;
    // With exactly 13 names, none unknown and none repeated, each member must be present, so no
    // separate search for missing ones is needed.
    if (count != static_cast<std::int32_t>(kMembers.size()))
      return Fail(ErrorKind::WrongMembers, std::to_string(count) + " members instead of 13", countAt);

    // Members are matched by name, so a stream with them in another order reads the same.
    std::array<std::size_t, kMembers.size()> order{};
    std::array<bool, kMembers.size()> seen{};
    for (auto& slot : order) {
      const std::size_t nameAt = pos_;
      std::string member;
      if (!Text(member, "a member name")) return false;
      std::size_t i = 0;
      while (i < kMembers.size() && kMembers[i].name != member) ++i;
      if (i == kMembers.size()) return Fail(ErrorKind::WrongMembers, "unknown member \"" + member + "\"", nameAt);
      if (seen[i]) return Fail(ErrorKind::WrongMembers, "member \"" + member + "\" twice", nameAt);
      seen[i] = true;
      slot = i;
    }
    if (typed) {
      for (std::size_t slot : order) {
        const std::size_t typeAt = pos_;
        std::uint8_t type;
        if (!U8(type, "a member type")) return false;
        const MemberKind kind = kMembers[slot].kind;
        const std::uint8_t want = kind == MemberKind::Bool ? kPrimitive : kind == MemberKind::String ? kString : kStringArray;
        if (type != want)
          return Fail(ErrorKind::WrongMembers, "member \"" + std::string(kMembers[slot].name) + "\" has binary type " +
                                                   std::to_string(type), typeAt);
      }
      // A second pass is needed because the extra type information comes after all the binary
      // types. Strings and string arrays have none, so only the booleans use up a byte here.
      for (std::size_t slot : order) {
        if (kMembers[slot].kind != MemberKind::Bool) continue;
        const std::size_t infoAt = pos_;
        std::uint8_t primitive;
        if (!U8(primitive, "a primitive type")) return false;
        if (primitive != kBoolean)
          return Fail(ErrorKind::WrongMembers, "member \"" + std::string(kMembers[slot].name) + "\" has primitive type " +
                                                   std::to_string(primitive), infoAt);
      }
    }
    const std::size_t libAt = pos_;
    std::int32_t library;
    if (!I32(library, "the library id")) return false;
    // The library record must therefore come before the class that names it, unlike objects, which
    // may be referred to ahead of time.
    if (!libraries_.count(library)) return Fail(ErrorKind::BadReference, "unknown library id " + std::to_string(library), libAt);

    // Registered before the values are read, because a string written inside a member brings its
    // own id and must not be able to take this one.
    objects_.emplace(id, ClassObj{});
    classId_ = id;
    for (std::size_t slot : order) {
      switch (kMembers[slot].kind) {
        case MemberKind::Bool: {
          const std::size_t valueAt = pos_;
          std::uint8_t b;
          if (!U8(b, "a boolean member")) return false;
          // Without member types a value may carry its own; a bare 0 or 1 cannot be mistaken
          // for that record's kind.
          if (!typed && b == kMemberPrimitiveTyped) {
            std::uint8_t primitive;
            if (!U8(primitive, "a primitive type")) return false;
            if (primitive != kBoolean)
              return Fail(ErrorKind::BadValue, "member \"" + std::string(kMembers[slot].name) + "\" holds primitive type " +
                                                   std::to_string(primitive), valueAt);
            if (!U8(b, "a boolean member")) return false;
          }
          // Refusing other bytes also catches a stream that has slipped out of step, which would
          // otherwise read as true or false.
          if (b > 1) return Fail(ErrorKind::BadValue, "boolean value " + std::to_string(b), valueAt);
          *BoolField(data_, slot) = b == 1;
          break;
        }
        case MemberKind::String:
          // Only the reference is kept, even for a string written in place; `Assemble` copies the
          // text later. Runs of nulls are not allowed here, as a member is a single value.
          if (!ReadStringValue(memberRefs_[slot], "a string member", false)) return false;
          break;
        case MemberKind::Array: {
          const std::size_t valueAt = pos_;
          std::uint8_t kind;
          if (!U8(kind, "an array member")) return false;
          // An array is not accepted in place: the member is either null or the id of an array
          // record, which may still be to come.
          if (kind == kObjectNull) {
            memberRefs_[slot] = Ref{0, valueAt};
          } else if (kind == kMemberReference) {
            std::int32_t ref;
            if (!I32(ref, "a reference")) return false;
            memberRefs_[slot] = Ref{ref, valueAt};
          } else {
            return Fail(ErrorKind::BadValue, "record kind " + std::to_string(kind) + " for an array member", valueAt);
          }
          break;
        }
      }
    }
    return true;
  }

  // A string, a reference to one, or null (also a run of nulls inside an array: `nullRun`).
  bool ReadStringValue(Ref& out, const char* what, bool inArray, std::int32_t* nullRun = nullptr) {
    const std::size_t at = pos_;
    std::uint8_t kind = 0;
    if (!U8(kind, what)) return false;
    switch (kind) {
      case kObjectString: {
        std::int32_t id;
        StringObj s;
        // The string is stored as an object in its own right and the caller gets a reference to
        // it, so later references to the same id find it too.
        if (!NewId(id, "a string id") || !Text(s.text, "a string")) return false;
        if (!CountText(s.text.size(), at)) return false;
        objects_.emplace(id, std::move(s));
        out = Ref{id, at};
        return true;
      }
      case kMemberReference: {
        std::int32_t id;
        if (!I32(id, "a reference")) return false;
        if (id == 0) return Fail(ErrorKind::BadReference, "reference to id 0", at);
        // Whether the id exists and belongs to a string is left to `Resolve`, since the target may
        // not have been read yet.
        out = Ref{id, at};
        return true;
      }
      case kObjectNull:
        out = Ref{0, at};
        if (nullRun) *nullRun = 1;
        return true;
      case kNullMultiple256:
      case kNullMultiple:
        // With `inArray` set, `nullRun` must not be null, because the count is stored without a
        // test. A count of 0 is accepted and adds no entry. Outside an array both kinds fall
        // through to the bad-value error.
        if (inArray) {
          std::int32_t n;
          if (kind == kNullMultiple256) {
            std::uint8_t b;
            if (!U8(b, "a null count")) return false;
            n = b;
          } else if (!I32(n, "a null count")) {
            return false;
          }
          if (n < 0) return Fail(ErrorKind::BadLength, "null count " + std::to_string(n), at);
          out = Ref{0, at};
          *nullRun = n;
          return true;
        }
        [[fallthrough]];
      default:
        return Fail(ErrorKind::BadValue, "record kind " + std::to_string(kind) + " for " + what, at);
    }
  }

  // Reads the length and then values until that many slots are filled. One value may fill several:
  // length 5 can be a string, a run of three nulls and a reference.
  bool ReadStringArray() {
    std::int32_t id, length;
    if (!NewId(id, "an array id")) return false;
    const std::size_t lengthAt = pos_;
    if (!I32(length, "an array length")) return false;
    if (length < 0) return Fail(ErrorKind::BadLength, "array length " + std::to_string(length), lengthAt);
    if (length > kMaxArrayLength) return Fail(ErrorKind::TooLarge, "array length " + std::to_string(length), lengthAt);
    // Added and checked before the entries are reserved, so many arrays that are each within
    // `kMaxArrayLength` still cannot exceed the common limit.
    totalEntries_ += static_cast<std::size_t>(length);
    if (totalEntries_ > kMaxTotalEntries) return Fail(ErrorKind::TooLarge, "too many array entries in all", lengthAt);
    // The array takes its id now, so an entry cannot claim the same id.
    ArrayObj& array = std::get<ArrayObj>(objects_.emplace(id, ArrayObj{}).first->second);
    // `array` refers into `objects_` while the loop below adds strings to that same map. This
    // works because `std::map` leaves references to its elements valid on insertion; a vector or a
    // flat map would not.
    array.entries.reserve(static_cast<std::size_t>(length));
    while (array.entries.size() < static_cast<std::size_t>(length)) {
      const std::size_t entryAt = pos_;
      Ref ref;
      std::int32_t run = 0;
      if (!ReadStringValue(ref, "an array entry", true, &run)) return false;
      // A nonzero id is one string or reference. Zero means null, and then `run` holds the number
      // of slots it covers.
      if (ref.id != 0) {
        array.entries.push_back(ref);
        continue;
      }
      const std::size_t left = static_cast<std::size_t>(length) - array.entries.size();
      // A run may not go past the announced length. With length 4 and one entry read, 3 are left,
      // so a run of 5 is refused before it is inserted.
      if (static_cast<std::size_t>(run) > left)
        return Fail(ErrorKind::BadLength, std::to_string(run) + " nulls where " + std::to_string(left) + " entries are left", entryAt);
      array.entries.insert(array.entries.end(), static_cast<std::size_t>(run), ref);
    }
    return true;
  }

  // Counts the texts stored while reading and, after `Assemble` sets the total back to zero, the
  // copies made for the result. Reaching `kMaxTotalText` exactly is still allowed.
  bool CountText(std::size_t n, std::size_t at) {
    totalText_ += n;
    if (totalText_ > kMaxTotalText) return Fail(ErrorKind::TooLarge, "too much text in all", at);
    return true;
  }

  // --- putting the record together -----------------------------------------------------------
  bool Resolve(const Ref& ref, OptString& out) {
    // Null becomes an empty optional, which stays distinct from a present string of length zero.
    if (ref.id == 0) {
      out.reset();
      return true;
    }
    auto it = objects_.find(ref.id);
    if (it == objects_.end()) return Fail(ErrorKind::BadReference, "reference to missing object " + std::to_string(ref.id), ref.offset);
    const auto* s = std::get_if<StringObj>(&it->second);
    if (!s) return Fail(ErrorKind::BadReference, "object " + std::to_string(ref.id) + " is not a string", ref.offset);
    // Shared strings are copied once per use; bound that too.
    if (!CountText(s->text.size(), ref.offset)) return false;
    out = s->text;
    return true;
  }

  // Runs after the end record, when each id that will ever exist is in `objects_`. The booleans
  // are already in `data_`; strings and arrays are filled in here.
  Result<AdMobData> Assemble() {
    // A class under an id other than the root's does not count. As there is at most one class, a
    // root object found below can only be a string or an array, which is why two messages are
    // enough.
    if (!classId_ || *classId_ != rootId_) {
      auto it = objects_.find(rootId_);
      if (it == objects_.end()) return Error{ErrorKind::MissingRoot, pos_, "no object with the root id " + std::to_string(rootId_)};
      return Error{ErrorKind::WrongClass, 1, std::holds_alternative<StringObj>(it->second) ? "the root object is a string"
                                                                                           : "the root object is a string array"};
    }
    // Starts the second count. A text of 1000 bytes used by 500 entries counted as 1000 while
    // reading, but counts as 500,000 here, which is what the copies take up.
    totalText_ = 0;
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      const Ref& ref = memberRefs_[i];
      if (kMembers[i].kind == MemberKind::String) {
        if (!Resolve(ref, *StringField(data_, i))) return *error_;
      } else if (kMembers[i].kind == MemberKind::Array) {
        OptStringArray& field = *ArrayField(data_, i);
        if (ref.id == 0) {
          field.reset();
          continue;
        }
        auto it = objects_.find(ref.id);
        if (it == objects_.end())
          return Error{ErrorKind::BadReference, ref.offset, "reference to missing object " + std::to_string(ref.id)};
        const auto* array = std::get_if<ArrayObj>(&it->second);
        if (!array) return Error{ErrorKind::BadReference, ref.offset, "object " + std::to_string(ref.id) + " is not a string array"};
        // Each member gets its own copy, even if two refer to the same array. An array of length
        // zero gives a present but empty list, not null.
        std::vector<OptString> entries(array->entries.size());
        for (std::size_t e = 0; e < entries.size(); ++e)
          if (!Resolve(array->entries[e], entries[e])) return *error_;
        field = std::move(entries);
      }
    }
    // A member is not moved on return by itself, so without `std::move` all the lists and strings
    // would be copied.
    return std::move(data_);
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::optional<Error> error_;
  std::int32_t rootId_ = 0;
  // Empty until a class description has been accepted; also the mark that a class was seen.
  std::optional<std::int32_t> classId_;
  std::map<std::int32_t, std::string> libraries_;
  std::map<std::int32_t, Obj> objects_;
  // Indexed by `kMembers`, not by stream order. The slots of booleans stay unused.
  std::array<Ref, kMembers.size()> memberRefs_{};
  std::size_t totalText_ = 0;
  std::size_t totalEntries_ = 0;
  AdMobData data_;
};

// Produces one stream per instance: `Run` restarts the numbering but keeps `ids_`, whose numbers
// belong to the stream just written. `Write` therefore makes a new one each time.
class Writer {
 public:
  std::vector<std::uint8_t> Run(const AdMobData& data, std::string_view libraryName) {
    constexpr std::int32_t kClassId = 1, kLibraryId = 2;
    // Ids 1 and 2 belong to the class and its library. Arrays and new strings share the numbers
    // from 3 up, in the order they are met.
    nextId_ = 3;
    U8(kHeader);
    // The header's root id must equal the id given to the class below, or `Assemble` finds no
    // settings object.
    I32(kClassId);  // root
    I32(-1);        // header id
    I32(1);
    I32(0);
    U8(kLibrary);
    I32(kLibraryId);
    Text(libraryName);
    U8(kClassWithMembersAndTypes);
    I32(kClassId);
    Text(kClassName);
    I32(static_cast<std::int32_t>(kMembers.size()));
    for (const auto& m : kMembers) Text(m.name);
    // All the binary types come first and the primitive types of the booleans after them, the
    // order in which `ReadClass` takes them.
    for (const auto& m : kMembers)
      U8(m.kind == MemberKind::Bool ? kPrimitive : m.kind == MemberKind::String ? kString : kStringArray);
    for (const auto& m : kMembers)
      if (m.kind == MemberKind::Bool) U8(kBoolean);
    I32(kLibraryId);

    // Arrays are objects of their own: the class refers to them, they follow it.
    std::vector<std::pair<std::int32_t, const std::vector<OptString>*>> arrays;
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      switch (kMembers[i].kind) {
        case MemberKind::Bool:
          U8(*BoolField(const_cast<AdMobData&>(data), i) ? 1 : 0);
          break;
        case MemberKind::String:
          StringValue(*StringField(data, i));
          break;
        case MemberKind::Array: {
          const OptStringArray& a = *ArrayField(data, i);
          if (!a) {
            U8(kObjectNull);
            break;
          }
          // The id is handed out now and the contents follow later. With everything set and the
          // texts distinct, `rating` takes 3, the six arrays 4 to 9 and the two application ids 10
          // and 11. The stored pointer goes into `data`, which must not change during `Run`.
          arrays.emplace_back(nextId_++, &*a);
          U8(kMemberReference);
          I32(arrays.back().first);
          break;
        }
      }
    }
    // Written in the order their ids were assigned. An entry equal to a text already written, even
    // one in a class member, becomes a reference to it.
    for (const auto& [id, entries] : arrays) {
      U8(kArraySingleString);
      I32(id);
      I32(static_cast<std::int32_t>(entries->size()));
      std::size_t i = 0;
      while (i < entries->size()) {
        if ((*entries)[i]) {
          StringValue((*entries)[i++]);
          continue;
        }
        // Neighbouring nulls are joined into the shortest record: one is a plain null, 2 to 255
        // take a one-byte count, and 256 or more a four-byte count. Three nulls become the bytes
        // 13 and 3.
        std::size_t run = 0;
        while (i < entries->size() && !(*entries)[i]) ++run, ++i;
        if (run == 1) {
          U8(kObjectNull);
        } else if (run < 256) {
          U8(kNullMultiple256);
          U8(static_cast<std::uint8_t>(run));
        } else {
          U8(kNullMultiple);
          I32(static_cast<std::int32_t>(run));
        }
      }
    }
    U8(kMessageEnd);
    return std::move(out_);
  }

 private:
  void U8(std::uint8_t b) { out_.push_back(b); }
  void I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first, to match the reader; -1 gives four bytes of FF.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void Text(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    // A do-while, because length 0 still needs its one zero byte. For 300 the first round writes
    // 0x2C with the continuation bit, AC, and the second writes 02.
    do {
      std::uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void StringValue(const OptString& s) {
    if (!s) {
      U8(kObjectNull);
      return;
    }
    // Looks the text up and claims the next id in one step. If the text is known, the id is not
    // used and `nextId_` stays put; otherwise it is advanced below, when the id is written.
    auto [it, first] = ids_.emplace(*s, nextId_);
    if (!first) {
      U8(kMemberReference);
      I32(it->second);
      return;
    }
    U8(kObjectString);
    I32(nextId_++);
    Text(*s);
  }

  std::vector<std::uint8_t> out_;
  std::map<std::string, std::int32_t, std::less<>> ids_;
  std::int32_t nextId_ = 3;
};

}  // namespace

// There is no default case, which lets a compiler warn about a kind added without a name; the last
// return covers values outside the enumeration.
std::string_view KindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Truncated: return "truncated";
    case ErrorKind::BadHeader: return "bad header";
    case ErrorKind::UnknownRecord: return "unknown record";
    case ErrorKind::WrongClass: return "wrong class";
    case ErrorKind::WrongMembers: return "wrong members";
    case ErrorKind::BadLength: return "bad length";
    case ErrorKind::TooLarge: return "too large";
    case ErrorKind::BadText: return "bad text";
    case ErrorKind::BadReference: return "bad reference";
    case ErrorKind::DuplicateId: return "duplicate id";
    case ErrorKind::BadValue: return "bad value";
    case ErrorKind::MissingRoot: return "missing root";
    case ErrorKind::TrailingData: return "trailing data";
  }
  return "unknown";
}

std::string Error::Message() const {
  return std::string(KindName(kind)) + " at byte " + std::to_string(offset) + ": " + detail;
}

// Checks one character per round: the first byte gives the number `n` of bytes that follow, and
// the second has narrower bounds after some first bytes. E2 82 AC passes with n = 2, while E0 82
// AC fails, as E0 needs at least A0 next. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n;
    unsigned lo = 0x80, hi = 0xbf;  // bounds of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2;
      if (c == 0xe0) lo = 0xa0;        // overlong
      else if (c == 0xed) hi = 0x9f;   // surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3;
      if (c == 0xf0) lo = 0x90;        // overlong
      else if (c == 0xf4) hi = 0x8f;   // beyond U+10FFFF
    } else {
      return false;
    }
    // The first byte and its `n` followers must all be present, so the reads below stay inside the
    // text.
    if (static_cast<std::size_t>(end - p) <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (std::size_t i = 2; i <= n; ++i)
      if (p[i] < 0x80 || p[i] > 0xbf) return false;
    p += n + 1;
  }
  return true;
}

// The result holds copies of the texts, so `bytes` may be released once this returns.
Result<AdMobData> Read(std::span<const std::uint8_t> bytes) { return Reader(bytes).Run(); }

std::vector<std::uint8_t> Write(const AdMobData& data, std::string_view libraryName) {
  return Writer().Run(data, libraryName);
}

}  // namespace AdMobWrapper::nrbf
