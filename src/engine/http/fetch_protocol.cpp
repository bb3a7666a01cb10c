/*
 * Turns messages into bytes and back. A frame is a four-byte payload length, then the payload: a
 * kind byte and its fields, with integers lowest byte first whatever the machine. The Append
 * functions add whole frames to the end of a string; FrameReader cuts a byte stream into payloads
 * again, and the Parse functions read one payload each. Parsing is strict: a wrong kind, a missing
 * field, a value out of range or bytes left over give nullopt.
 */
#include "engine/http/fetch_protocol.hpp"

#include <limits>

namespace engine::http::fetch {
namespace {

// Limits no game would set; past them a config is taken as garbled.
constexpr std::int64_t kMaxTimeoutMs = 10 * 60 * 1000;
constexpr std::uint64_t kMaxBodyBytes = 256u << 20;
constexpr std::int64_t kMaxRedirects = 50;

// Shifting fixes the byte order: 258 is written as 2, 1, 0, 0.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutString(std::string& out, std::string_view s) {
  PutU32(out, static_cast<std::uint32_t>(s.size()));
  out.append(s);
}

// Writes the length in front once the payload is complete.
class Frame {
 public:
  // The start is kept as an index because appending may move the string's storage.
  Frame(std::string& out, Kind kind) : out_(out), at_(out.size()) {
    PutU32(out_, 0);
    out_ += static_cast<char>(kind);
  }
  ~Frame() {
    // The length leaves out its own four bytes but counts the kind. A hello in an empty string
    // takes 4 + 1 + 4 = 9 bytes, so 5 is written.
    const auto n = static_cast<std::uint32_t>(out_.size() - at_ - 4);
    for (int i = 0; i < 4; ++i) out_[at_ + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  std::string& out_;
  std::size_t at_;
};

std::uint32_t U32At(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  // Without the unsigned char step, a byte of 0xFF could be sign-extended and set all the higher
  // bits. Callers check that four bytes are there.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

// Reads fields front to back; any read past the end spoils the whole parse.
class Fields {
 public:
  // Reading starts behind the kind byte. With an empty payload the subtraction in Have would wrap
  // round, so each parser tests IsKind before it reads a field.
  explicit Fields(std::string_view payload) : s_(payload), at_(1) {}
  bool U8(std::uint8_t& v) {
    if (!Have(1)) return false;
    v = static_cast<std::uint8_t>(s_[at_++]);
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Have(4)) return false;
    v = U32At(s_, at_);
    at_ += 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (!Have(8)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s_[at_ + i])) << (8 * i);
    at_ += 8;
    return true;
  }
  bool I64(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!U64(u)) return false;
    v = static_cast<std::int64_t>(u);
    return true;
  }
  bool String(std::string& v, std::size_t max) {
    std::uint32_t n = 0;
    // The claimed length is held against both the cap and the bytes left before anything is
    // copied.
    if (!U32(n) || n > max || !Have(n)) return false;
    v.assign(s_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == s_.size(); }

 private:
  bool Have(std::size_t n) const { return s_.size() - at_ >= n; }
  std::string_view s_;
  std::size_t at_;
};

bool IsKind(std::string_view payload, Kind k) { return KindOf(payload) == k; }

}  // namespace

Config ConfigFrom(const HttpOptions& o) {
  return {o.connectTimeoutMs, o.totalTimeoutMs, o.maxTextBytes, o.maxImageBytes, o.maxRedirects};
}

bool Sane(const Config& c) {
  // Zero timeouts are refused because libcurl takes 0 as its default or as no limit. Zero
  // redirects and zero size caps pass.
  return c.connectTimeoutMs > 0 && c.connectTimeoutMs <= kMaxTimeoutMs && c.totalTimeoutMs > 0 &&
         c.totalTimeoutMs <= kMaxTimeoutMs && c.maxTextBytes <= kMaxBodyBytes && c.maxImageBytes <= kMaxBodyBytes &&
         c.maxRedirects >= 0 && c.maxRedirects <= kMaxRedirects;
}

void AppendHello(std::string& out) {
  Frame f(out, Kind::Hello);
  PutU32(out, kVersion);
}

void AppendConfig(std::string& out, const Config& c) {
  Frame f(out, Kind::Config);
  // ParseConfig reads these fields in the same order; a change here needs the same change there.
  PutU64(out, static_cast<std::uint64_t>(c.connectTimeoutMs));
  PutU64(out, static_cast<std::uint64_t>(c.totalTimeoutMs));
  PutU64(out, c.maxTextBytes);
  PutU64(out, c.maxImageBytes);
  PutU64(out, static_cast<std::uint64_t>(c.maxRedirects));
}

void AppendGet(std::string& out, const GetRequest& g) {
  Frame f(out, Kind::Get);
  PutU64(out, g.id);
  out += static_cast<char>(g.want);
  PutString(out, g.url);
}

void AppendResult(std::string& out, const Result& r) {
  Frame f(out, Kind::Result);
  PutU64(out, r.id);
  out += static_cast<char>(r.ok ? 1 : 0);
  PutU64(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(r.status)));
  // Cut to what ParseResult accepts, since a longer text would make it reject the whole result.
  // The body is not cut, so the receiver's maxBody must allow for it.
  PutString(out, std::string_view(r.error).substr(0, kMaxErrorBytes));
  PutString(out, r.body);
}

std::optional<Kind> KindOf(std::string_view payload) {
  if (payload.empty()) return std::nullopt;
  // An unknown byte is cast unchecked and simply matches no kind in the comparisons.
  return static_cast<Kind>(payload[0]);
}

std::optional<std::uint32_t> ParseHello(std::string_view payload) {
  Fields f(payload);
  std::uint32_t version = 0;
  if (!IsKind(payload, Kind::Hello) || !f.U32(version) || !f.AtEnd()) return std::nullopt;
  return version;
}

std::optional<Config> ParseConfig(std::string_view payload) {
  Fields f(payload);
  Config c;
  if (!IsKind(payload, Kind::Config) || !f.I64(c.connectTimeoutMs) || !f.I64(c.totalTimeoutMs) ||
      !f.U64(c.maxTextBytes) || !f.U64(c.maxImageBytes) || !f.I64(c.maxRedirects) || !f.AtEnd() || !Sane(c))
    return std::nullopt;
  return c;
}

std::optional<GetRequest> ParseGet(std::string_view payload) {
  Fields f(payload);
  GetRequest g;
  std::uint8_t want = 0;
  if (!IsKind(payload, Kind::Get) || !f.U64(g.id) || !f.U8(want) || !f.String(g.url, kMaxUrlBytes) || !f.AtEnd())
    return std::nullopt;
  // Checked before the cast, so no value above Nothing becomes a Want.
  if (want > static_cast<std::uint8_t>(Http::Want::Nothing)) return std::nullopt;
  g.want = static_cast<Http::Want>(want);
  return g;
}

std::optional<Result> ParseResult(std::string_view payload, std::size_t maxBody) {
  Fields f(payload);
  Result r;
  std::uint8_t ok = 0;
  std::int64_t status = 0;
  if (!IsKind(payload, Kind::Result) || !f.U64(r.id) || !f.U8(ok) || ok > 1 || !f.I64(status) ||
      !f.String(r.error, kMaxErrorBytes) || !f.String(r.body, maxBody) || !f.AtEnd())
    return std::nullopt;
  // A status is three digits; anything else did not come from an answer.
  if (status < 0 || status > 999) return std::nullopt;
  r.ok = ok == 1;
  r.status = static_cast<long>(status);
  return r;
}

// The payload is a view into the buffer, so it must be used up before the next call, which may
// erase those bytes.
FrameReader::Status FrameReader::Next(std::string_view& payload) {
  // Drop what was handed out before; compact only once it is worth the copy.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    // With 100 bytes buffered, 60 used ones are erased, while 40 stay until more are used.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  if (Buffered() < 4) return Status::NeedMore;
  const std::uint32_t n = U32At(buffer_, start_);
  // Judged from the length alone, without waiting for the bytes. The position stays put, so a
  // garbled stream is reported again on the next call.
  if (n < 1 || n > maxPayload_) return Status::Garbled;
  if (Buffered() - 4 < n) return Status::NeedMore;
  payload = std::string_view(buffer_).substr(start_ + 4, n);
  start_ += 4 + n;
  return Status::Frame;
}

}  // namespace engine::fetch
