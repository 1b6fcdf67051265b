// fuzz_keys.cpp - Both key algorithms against the brute-force oracle.
//
// The bytes decode to a small dependency set: the first byte picks how many
// attributes, then every four bytes give one dependency as two bit masks.
// Names come from a table whose byte order differs from any natural order.
// The set is written in the notation, read back, and its keys compared.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fdfamily/fdfamily.h"
#include "fuzz_check.h"
#include "keyfind/keyfind.h"
#include "library/fdsetio.h"
#include "oracle.h"

namespace {

constexpr const char* kNames[] = {"B2", "a", "10", "A", "B10",
                                  "9",  "z", "AB", "Z", "b"};
constexpr std::size_t kMaxAttributes = sizeof kNames / sizeof kNames[0];
constexpr std::size_t kMaxDependencies = 12;
// The saturated family grows exponentially; beyond this it only costs time.
constexpr std::size_t kMaxFamilyAttributes = 7;

oracle::names side(unsigned mask, std::size_t n) {
  oracle::names out;
  for (std::size_t b = 0; b < n; ++b) {
    if ((mask >> b) & 1u) out.emplace_back(kNames[b]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = 1 + data[0] % kMaxAttributes;
  oracle::dependency_list deps;
  std::string text;
  for (std::size_t at = 1; at + 4 <= size && deps.size() < kMaxDependencies;
       at += 4) {
    const unsigned l = data[at] | unsigned{data[at + 1]} << 8;
    const unsigned r = data[at + 2] | unsigned{data[at + 3]} << 8;
    if (!deps.empty()) text += ",\n";  // never before the full stop
    deps.push_back({side(l, n), side(r, n)});
    text += oracle::braced(deps.back().left) + " -> " +
            oracle::braced(deps.back().right);
  }
  text += ".";

  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  FUZZ_CHECK(!in.fail());

  const auto want = oracle::brute_force_keys(deps);
  FUZZ_CHECK(oracle::from_model(candidate_keys(fs, universe(fs))) == want);

  std::size_t used = 0;
  for (std::size_t b = 0; b < n; ++b) {
    for (const oracle::dependency& d : deps) {
      if (std::find(d.left.begin(), d.left.end(), kNames[b]) != d.left.end() ||
          std::find(d.right.begin(), d.right.end(), kNames[b]) !=
              d.right.end()) {
        ++used;
        break;
      }
    }
  }
  if (used <= kMaxFamilyAttributes) {
    FUZZ_CHECK(oracle::from_model(FamilyKeys(fs)) == want);
  }
  return 0;
}
