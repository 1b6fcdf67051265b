// key_list.h - fdnormal --keys: the candidate keys of a dependency set in the
// notation, written as keyfind lists them.
//
// Takes the input as text and gives back text and a status: no streams, no
// options, so the tests and any front end call it as it is.

#ifndef FDKEYS_FDNORMAL_KEY_LIST_H_
#define FDKEYS_FDNORMAL_KEY_LIST_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "attribute_set.h"
#include "schema.h"

namespace fdkeys {

struct key_list {
  bool input_complete = true;  // false: the input ended before its '.'
  bool keys_complete = true;   // false: max_keys or progress stopped it
  std::size_t count = 0;
  std::string text;  // "{A,B}\n" per key, in set order
};

/// One key per line, each "{" names joined by "," "}", as keyfind writes them.
std::string written_keys(const schema& s, const std::vector<attribute_set>& keys);

/// Reads `input` with the library's reader and lists its keys; max_keys 0
/// is no limit.
key_list list_keys(const std::string& input, std::size_t max_keys,
                   const std::function<bool(std::size_t)>& progress = {});

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_KEY_LIST_H_
