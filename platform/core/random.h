#pragma once
// The one source of every random draw, seedable so a play can be replayed.
#include <cstddef>
#include <cstdint>
#include <random>

namespace pf {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }

  // A whole number in [low, high], both included.
  int between(int low, int high) {
    if (high <= low) return low;
    std::uint64_t span = std::uint64_t(std::int64_t(high) - low) + 1;
    return int(std::int64_t(low) + std::int64_t(below(span)));
  }
  // An index in [0, n); 0 when n is 0.
  std::size_t index(std::size_t n) { return n == 0 ? 0 : std::size_t(below(n)); }

 private:
  std::uint64_t below(std::uint64_t n) {
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;  // reject the uneven tail
    std::uint64_t v;
    do v = engine_(); while (v >= limit);
    return v % n;
  }
  std::mt19937_64 engine_;
};

}  // namespace pf
