// from_text.h - The braces notation read straight into the engine's schema.
//
// Reads a dependency set exactly as the library's reader does (the same
// names, the same 80-character cut and its notices, the same end-of-input
// rules) and gives the schema schema_from_library would make of the set
// that reader fills. The library's set takes each dependency by a sorted
// insertion, linear in its size unless the text is already in set order;
// here the dependencies are collected, then sorted and made unique once, so
// any order reads in O(n log n).

#ifndef FDKEYS_ENGINE_FROM_TEXT_H_
#define FDKEYS_ENGINE_FROM_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "schema.h"

namespace fdkeys {

struct text_reading {
  /// False when the text ends before the terminating '.'; the schema is
  /// then empty.
  bool complete = false;
  /// What the library's reader writes on std::cerr: "Token truncated to
  /// NAME\n" for each name cut at 80 characters, in the order read.
  std::string notices;
  /// Every attribute the dependencies name plus extra_attributes, with the
  /// dependencies in the library's set order, each once.
  schema relation;
};

/// Reads text up to its terminating '.' (what follows stays unread).
text_reading schema_from_text(
    std::string_view text,
    const std::vector<std::string>& extra_attributes = {});

/// Dependencies already read by name: each side a run of `ids` (into
/// `names`, each name once, each named by some side), dependency k's left
/// side ending at ends[2k] and its right side at ends[2k+1].
struct dependency_lists {
  std::vector<std::string> names;
  std::vector<std::uint32_t> ids;
  std::vector<std::size_t> ends;
};

/// The schema schema_from_text gives for the braces text that writes
/// `lists` a dependency a line, without that text.
schema schema_from_lists(dependency_lists lists);

/// s over its attributes plus extra_attributes, the dependencies in the
/// same order: what schema_from_text would have given with them.
schema with_attributes(const schema& s,
                       const std::vector<std::string>& extra_attributes);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_FROM_TEXT_H_
