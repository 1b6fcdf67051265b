// fuzz_engine.cpp - The engine against keyfind: keys, and implication
// against member, on the same dependency set.
//
// First byte even: the rest decodes to dependencies over up to 12 names (two
// bit masks per dependency), written in the notation. First byte odd: the
// rest is notation text as it comes, names of any bytes included. Either
// way the library's reader reads it; keyfind and the engine (through the
// adapter) then answer on what it read. Sets beyond 12 attributes only run
// the engine: keyfind's enumeration is quadratic in the keys.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/closure.h"
#include "engine/from_library.h"
#include "engine/keys.h"
#include "engine_values.h"
#include "fuzz_check.h"
#include "keyfind/keyfind.h"
#include "library/atssetio.h"
#include "library/fdsetio.h"
#include "oracle.h"

namespace {

constexpr const char* kNames[] = {"B2", "a",  "10", "A", "B10",  "9",
                                  "z",  "AB", "Z",  "b", "\x80", "A\x7f"};
constexpr std::size_t kMaxAttributes = sizeof kNames / sizeof kNames[0];
constexpr std::size_t kMaxDependencies = 16;
constexpr std::size_t kMaxText = 600;

std::string decoded(const std::uint8_t* data, std::size_t size) {
  auto side = [](unsigned mask, std::size_t n) {
    oracle::names out;
    for (std::size_t b = 0; b < n; ++b) {
      if ((mask >> b) & 1u) out.emplace_back(kNames[b]);
    }
    return oracle::braced(out);
  };
  if (size < 2) return ".";
  const std::size_t n = 1 + data[1] % kMaxAttributes;
  std::string text;
  std::size_t count = 0;
  for (std::size_t at = 2; at + 4 <= size && count < kMaxDependencies;
       at += 4, ++count) {
    const unsigned l = data[at] | unsigned{data[at + 1]} << 8;
    const unsigned r = data[at + 2] | unsigned{data[at + 3]} << 8;
    if (count > 0) text += ",\n";
    text += side(l, n) + " -> " + side(r, n);
  }
  return text + ".";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0 || size > kMaxText) return 0;
  const std::string text =
      data[0] % 2 == 0
          ? decoded(data, size)
          : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  if (in.fail()) return 0;  // the reader's own fuzz target covers this

  const fdkeys::schema s = fdkeys::schema_from_library(fs);
  const fdkeys::key_search_result found = fdkeys::candidate_keys(s);
  FUZZ_CHECK(found.complete);
  FUZZ_CHECK(!found.keys.empty());
  if (s.attribute_count() > kMaxAttributes) return 0;

  std::ostringstream want;
  want << candidate_keys(fs, universe(fs));
  FUZZ_CHECK(engine_test::listed(s, found.keys) == want.str());
  // Both ways of the engine's search: from key to key, and the table of
  // every subset that the search hands over to on sets rich in keys.
  for (const auto method : {fdkeys::key_search_method::lucchesi_osborn,
                            fdkeys::key_search_method::all_subsets}) {
    fdkeys::key_search_options options;
    options.method = method;
    const fdkeys::key_search_result by = fdkeys::candidate_keys(s, options);
    FUZZ_CHECK(by.complete && by.keys == found.keys);
  }

  // Each left side against each right side: implied exactly when member
  // says so.
  fdkeys::closure_engine engine(s);
  for (const fdkeys::dependency& x : s.dependencies()) {
    for (const fdkeys::dependency& y : s.dependencies()) {
      const fdkeys::dependency d{x.lhs, y.rhs};
      const func_dep fd(engine_test::to_library(s, d.lhs),
                        engine_test::to_library(s, d.rhs));
      FUZZ_CHECK(engine.implies(d) == (member(fs, fd) == 1));
    }
  }
  return 0;
}
