// exercise_random.cpp - splitmix64 (Steele, Lea and Flood's constants) and
// unbiased bounded draws.

#include "exercise/exercise_random.h"

#include <cassert>

namespace fdkeys {

std::uint64_t seeded_random::next() {
  state_ += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t seeded_random::below(std::uint64_t bound) {
  assert(bound > 0);
  // 2^64 mod bound: draws under it would make the low results likelier.
  const std::uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    const std::uint64_t r = next();
    if (r >= threshold) return r % bound;
  }
}

}  // namespace fdkeys
