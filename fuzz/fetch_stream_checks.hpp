#pragma once
// What must hold for any bytes either end of the fetch helper's socket receives: the stream is cut
// into frames within the limit, a frame reads as one kind of message at most, and a message that
// reads writes back to exactly the bytes it came from (nothing is guessed or dropped on the way).
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/http/fetch_protocol.hpp"

namespace fetch_checks {

inline constexpr std::size_t kFuzzMaxPayload = 1u << 16;

struct StreamOutcome {
  std::string fault;       ///< the first broken rule; empty when all held
  std::size_t messages = 0;  ///< frames that read as a message
  bool garbled = false;    ///< the reader gave up on the stream
};

inline StreamOutcome CheckStream(std::string_view bytes) {
  namespace fetch = engine::http::fetch;
  StreamOutcome out;
  fetch::FrameReader reader(kFuzzMaxPayload);
  // Fed in uneven pieces, as a socket hands them over.
  std::size_t at = 0, piece = 1;
  while (!out.garbled && out.fault.empty()) {
    if (at < bytes.size()) {
      const std::size_t n = std::min(piece, bytes.size() - at);
      reader.Feed(bytes.substr(at, n));
      at += n;
      piece = piece * 3 % 61 + 1;
    }
    std::string_view payload;
    fetch::FrameReader::Status status;
    while ((status = reader.Next(payload)) == fetch::FrameReader::Status::Frame) {
      if (payload.empty() || payload.size() > kFuzzMaxPayload) return out.fault = "a frame outside the limit", out;
      std::string again;
      int kinds = 0;
      // A hello of another version reads (and is refused by the game); only ours writes back.
      if (auto h = fetch::ParseHello(payload)) {
        ++kinds;
        if (*h == fetch::kVersion) fetch::AppendHello(again);
      }
      if (auto c = fetch::ParseConfig(payload)) ++kinds, fetch::AppendConfig(again, *c);
      if (auto g = fetch::ParseGet(payload)) ++kinds, fetch::AppendGet(again, *g);
      if (auto r = fetch::ParseResult(payload, kFuzzMaxPayload)) ++kinds, fetch::AppendResult(again, *r);
      if (kinds > 1) return out.fault = "a frame that reads as two kinds", out;
      if (kinds == 0) continue;
      ++out.messages;
      if (!again.empty() && (again.size() != payload.size() + 4 || std::string_view(again).substr(4) != payload))
        return out.fault = "a message that does not write back as it came", out;
    }
    if (status == fetch::FrameReader::Status::Garbled) out.garbled = true;
    if (at == bytes.size() && status == fetch::FrameReader::Status::NeedMore) break;
  }
  return out;
}

}  // namespace fetch_checks
