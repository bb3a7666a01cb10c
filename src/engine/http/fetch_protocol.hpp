#pragma once
// The messages between the game and its fetch helper. Each is a frame: a 4-byte little-endian
// length of what follows, a kind byte, then the kind's fields (integers little-endian, strings
// as a 4-byte length and their bytes). Every length is bounded, so a garbled stream is caught
// at its first bad frame instead of making either side wait for or hold gigabytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http.hpp"
#include "engine/http/http_options.hpp"

namespace engine::http::fetch {

/// Bumped whenever a message changes shape; a helper of another version is refused.
constexpr std::uint32_t kVersion = 1;
/// Longest URL the game hands over (none it builds comes near).
constexpr std::size_t kMaxUrlBytes = 64u << 10;
/// Longest error text in a result.
constexpr std::size_t kMaxErrorBytes = 4096;

enum class Kind : std::uint8_t {
  Hello = 1,   ///< helper to game, first: its version
  Config = 2,  ///< game to helper, first: the limits every request runs under
  Get = 3,     ///< game to helper: one request
  Result = 4,  ///< helper to game: one finished request
};

struct Config {
  std::int64_t connectTimeoutMs = 0;
  std::int64_t totalTimeoutMs = 0;
  std::uint64_t maxTextBytes = 0;
  std::uint64_t maxImageBytes = 0;
  std::int64_t maxRedirects = 0;
};
struct GetRequest {
  std::uint64_t id = 0;
  Http::Want want = Http::Want::Text;
  std::string url;
};
struct Result {
  std::uint64_t id = 0;
  bool ok = false;
  long status = 0;
  std::string error;
  std::string body;
};

Config ConfigFrom(const HttpOptions& o);
/// False when a value is outside what any game asks for (a garbled or foreign peer).
bool Sane(const Config& c);

void AppendHello(std::string& out);
void AppendConfig(std::string& out, const Config& c);
void AppendGet(std::string& out, const GetRequest& g);
/// `error` longer than kMaxErrorBytes is cut.
void AppendResult(std::string& out, const Result& r);

/// The kind of a frame's payload (what FrameReader::Next gives), or nothing when empty.
std::optional<Kind> KindOf(std::string_view payload);
/// Each parses a whole payload of its kind; nothing when short, long or out of range.
std::optional<std::uint32_t> ParseHello(std::string_view payload);
std::optional<Config> ParseConfig(std::string_view payload);
std::optional<GetRequest> ParseGet(std::string_view payload);
std::optional<Result> ParseResult(std::string_view payload, std::size_t maxBody);

/// Cuts a byte stream into frame payloads.
class FrameReader {
 public:
  explicit FrameReader(std::size_t maxPayload) : maxPayload_(maxPayload) {}
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  enum class Status { Frame, NeedMore, Garbled };
  /// Frame: `payload` views the next payload (valid until the next Feed or Next).
  /// Garbled: a frame claims more than the limit or less than a kind byte; the stream is lost.
  Status Next(std::string_view& payload);
  std::size_t Buffered() const { return buffer_.size() - start_; }

 private:
  std::size_t maxPayload_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace engine::fetch
