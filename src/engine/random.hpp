#pragma once
// The game's randomness: a fully specified engine (mt19937) with our own range reduction, so that
// a seed replays the same game with any C++ library. A run has two streams from its one seed: the
// rules' and the looks' (CosmeticSeed), so a display setting never shifts a deal.
#include <cstdint>
#include <optional>
#include <random>

namespace engine {

/// A seed from the OS, for runs that were given none.
inline std::uint32_t OsSeed() { return std::random_device{}(); }

/// The looks' seed for a run seeded with `seed`: a fixed mix (splitmix32), so it differs from the
/// rules' seed but follows it.
constexpr std::uint32_t CosmeticSeed(std::uint32_t seed) {
  std::uint32_t z = seed + 0x9e3779b9u;
  z = (z ^ (z >> 16)) * 0x85ebca6bu;
  z = (z ^ (z >> 13)) * 0xc2b2ae35u;
  return z ^ (z >> 16);
}

class Random {
 public:
  /// Seeded from the OS unless a seed is given.
  explicit Random(std::optional<std::uint32_t> seed = std::nullopt)
      : seed_(seed ? *seed : OsSeed()), gen_(seed_) {}

  void Seed(std::uint32_t seed) { Restore(seed, 0); }

  /// The seed the stream started from and the numbers drawn since: together they are the
  /// stream's whole state, small enough to store beside a table in progress.
  std::uint32_t seed() const { return seed_; }
  std::uint64_t draws() const { return draws_; }
  /// Puts the stream where it stood after `draws` numbers from `seed`.
  void Restore(std::uint32_t seed, std::uint64_t draws) {
    seed_ = seed;
    draws_ = draws;
    gen_.seed(seed);
    gen_.discard(draws);
  }

  /// Uniform integer in [0, n); 0 when n <= 0.
  int Range(int n) {
    if (n <= 0) return 0;
    const std::uint32_t bound = static_cast<std::uint32_t>(n);
    // Rejection sampling: drop the top slice of the 32-bit range that does not divide evenly.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % bound + 1) % bound;
    std::uint32_t v;
    do {
      v = static_cast<std::uint32_t>(gen_());
      ++draws_;
    } while (v > limit);
    return static_cast<int>(v % bound);
  }

  /// Uniform integer in [lo, hi).
  int Range(int lo, int hi) { return lo + Range(hi - lo); }

 private:
  std::uint32_t seed_;
  std::uint64_t draws_ = 0;
  std::mt19937 gen_;
};

}  // namespace engine
