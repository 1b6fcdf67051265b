// keys.h - Every candidate key of a schema, prime and non-prime attributes.

#ifndef FDKEYS_ENGINE_KEYS_H_
#define FDKEYS_ENGINE_KEYS_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "attribute_set.h"
#include "schema.h"

namespace fdkeys {

/// How the keys are found; every method finds the same keys. automatic:
/// Lucchesi and Osborn's search from key to key, which hands the rest of the
/// work to a table over every subset of the derivable attributes (at most
/// 24 of them) once it has done about as much work as that table costs, as
/// it does on dependency sets rich in keys. all_subsets starts with the
/// table where it can. Only the search gives origins and the first
/// max_keys keys, so those requests always take it.
enum class key_search_method { automatic, lucchesi_osborn, all_subsets };

struct key_search_options {
  std::size_t max_keys = 0;  // 0: no limit
  key_search_method method = key_search_method::automatic;
  /// Called now and then with the number of keys found so far (at least
  /// after every new key and every few thousand steps); returning false
  /// stops the search, which is then incomplete.
  std::function<bool(std::size_t keys_found)> progress;
  bool record_origins = false;  // fill key_search_result::origins
};

/// Where a key came from, for explanations.
struct key_origin {
  /// True for the first key: U reduced attribute by attribute.
  bool from_universe = true;
  attribute_set known_key;     // else: the known key K ...
  std::size_t dependency = 0;  // ... and the dependency X -> Y (its index)
  attribute_set superkey;      // X + (K - Y), reduced to the new key
};

struct key_search_result {
  std::vector<attribute_set> keys;  // in set order
  bool complete = true;  // false when max_keys or progress stopped it
  std::vector<key_origin> origins;  // parallel to keys when recorded
};

/// The candidate keys of the relation U = s.all() under s.dependencies():
/// the minimal X with X+ = U ({} alone when {}+ = U). With max_keys = N the
/// search stops once it finds key N + 1 and keeps the first N found (then
/// sorted); complete tells whether the list is whole.
key_search_result candidate_keys(const schema& s,
                                 const key_search_options& options = {});

/// Shrinks the superkey k of U to a key, dropping attributes in ascending
/// order while the rest still determines U (keyfind's minimal_key).
attribute_set reduce_to_key(const schema& s, const attribute_set& k);

/// The union of the keys, and U minus it.
struct prime_split {
  attribute_set prime;
  attribute_set nonprime;
};
prime_split split_prime(const schema& s,
                        const std::vector<attribute_set>& keys);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_KEYS_H_
