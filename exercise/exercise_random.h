// exercise_random.h - The one source of chance for exercises: splitmix64 in
// plain 64-bit arithmetic.
//
// The standard library's engines are fixed, but its distributions and
// shuffles are not (each library maps the bits its own way), so an exercise
// made from them could differ between machines. Everything drawn here is
// exact integer arithmetic on std::uint64_t: the same seed gives the same
// numbers in every build, WebAssembly's 32-bit size_t included.

#ifndef FDKEYS_EXERCISE_EXERCISE_RANDOM_H_
#define FDKEYS_EXERCISE_EXERCISE_RANDOM_H_

#include <cstdint>

namespace fdkeys {

/// A seeded stream of 64-bit numbers (splitmix64), and whole numbers below a
/// bound drawn from it without bias. A regular value: a copy continues the
/// same stream independently.
class seeded_random {
 public:
  explicit seeded_random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  /// Uniform in [0, bound); bound > 0. Rejects the few draws that would
  /// favour small results, so the answer depends on the stream alone.
  std::uint64_t below(std::uint64_t bound);

 private:
  std::uint64_t state_;
};

}  // namespace fdkeys

#endif  // FDKEYS_EXERCISE_EXERCISE_RANDOM_H_
