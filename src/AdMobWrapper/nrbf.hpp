#pragma once
// Reader and writer of the binary serialization stream that holds one AdMobData record
// (the .NET remoting binary format). The reader knows exactly the records that format uses
// for this one class and nothing else: it builds no type by name, and every damaged,
// truncated or foreign stream comes back as an error value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "AdMobWrapper/admob_data.hpp"

namespace AdMobWrapper::nrbf {

/// Class name the settings record is stored under.
inline constexpr std::string_view kClassName = "AdMobWrapper.AdMobData";
/// Library name our writer puts in the stream (a reader accepts any). The game's classes live
/// in the engine's default script assembly; a .NET reader resolves the class only through it.
inline constexpr std::string_view kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
/// Longest string array the reader accepts; real settings hold a handful of slots.
inline constexpr std::int32_t kMaxArrayLength = 65536;
/// Most text a record may hold: the bytes of every string, counted once for each place that uses
/// it. The reader refuses more, so the settings tool refuses it too.
inline constexpr std::size_t kMaxTotalText = 64u << 20;

enum class ErrorKind {
  Truncated,      ///< the stream ends inside a record
  BadHeader,      ///< no serialization header, or an unknown format version
  UnknownRecord,  ///< a record kind this reader does not handle
  WrongClass,     ///< the root object is not an AdMobData
  WrongMembers,   ///< the class record's members differ from AdMobData's
  BadLength,      ///< a negative or inconsistent length or count
  TooLarge,       ///< a length beyond what a settings file can hold
  BadText,        ///< a string that is not valid UTF-8
  BadReference,   ///< a reference to a missing object or to an object of the wrong kind
  DuplicateId,    ///< two objects or libraries with the same id
  BadValue,       ///< a value record where it cannot be (e.g. a string where a bool is due)
  MissingRoot,    ///< the stream ends without the root object
  TrailingData,   ///< bytes after the end-of-message record
};

struct Error {
  ErrorKind kind;
  std::size_t offset;  ///< byte offset at which the fault was found
  std::string detail;  ///< what was found there

  /// One line for a log or a tool's error output.
  std::string Message() const;
};

/// Name of an error kind, e.g. "truncated".
std::string_view KindName(ErrorKind kind);

/// A value or the reason there is none.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

/// Reads one stream whose root object is an AdMobData.
Result<AdMobData> Read(std::span<const std::uint8_t> bytes);

/// Writes `data` as one stream (header, library, class, arrays, end). Equal strings are written
/// once and referenced afterwards, as the .NET writer does for a shared string. Strings are
/// written byte for byte; they must be UTF-8 for the reader to take them back.
std::vector<std::uint8_t> Write(const AdMobData& data, std::string_view libraryName = kLibraryName);

/// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace AdMobWrapper::nrbf
