// exercise.h - Normalisation exercises: schemas of a given size with a given
// highest normal form and number of candidate keys, found by a seeded search
// and checked by the engine before anyone sees them.
//
// Knows no streams, files or command line, so the web page compiles it as
// is. The attributes are the letters A, B, ... in order; every one of them
// occurs in some dependency, so the relation read back is all of them.

#ifndef FDKEYS_EXERCISE_EXERCISE_H_
#define FDKEYS_EXERCISE_EXERCISE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/attribute_set.h"
#include "engine/normal_forms.h"
#include "engine/schema.h"

namespace fdkeys {

/// What a sheet of exercises should look like.
struct exercise_request {
  std::uint64_t seed = 0;
  std::size_t attributes = 5;    // 1 to max_exercise_attributes
  std::size_t dependencies = 4;  // distinct, non-trivial, left sides not empty
  std::optional<normal_form> form;  // the highest form; absent: drawn
  std::optional<std::size_t> keys;  // candidate keys; absent: any number
  std::size_t count = 1;
};

constexpr std::size_t max_exercise_attributes = 26;  // the letters A to Z
constexpr std::size_t max_exercise_dependencies = 100;
constexpr std::size_t max_exercise_count = 1000;

/// One schema with what the engine found in it.
struct exercise {
  std::size_t number = 1;           // its place on the sheet, from 1
  schema relation;                  // dependencies in set order
  std::vector<attribute_set> keys;  // every candidate key, in set order
  normal_form form = normal_form::first;
};

struct exercise_sheet {
  bool ok = true;
  std::string error;  // one line, without the program name, when not ok
  std::vector<exercise> exercises;
};

/// Why the request's sizes lie outside what fdexercise makes (one line,
/// without the program name), or "": attributes 1 to 26, dependencies 1 to
/// 100, count 1 to 1000. make_exercises refuses them too.
std::string request_out_of_range(const exercise_request& request);

/// A seed written in plain decimal digits, 0 to 2^64 - 1; nullopt for
/// anything else (a sign, blanks, an empty text, a larger number).
std::optional<std::uint64_t> seed_from_text(const std::string& text);

/// Why no schema at all has the asked properties (one line, without the
/// program name), or "" when some schema may. Only the sizes and the kind
/// of form, never a search: a request that passes may still not be found.
std::string impossible_request(const exercise_request& request);

/// Makes request.count distinct exercises. Exercise i comes from the seed
/// and i alone, so a longer sheet of the same seed starts with the same
/// exercises. Each search is bounded by `tries_per_exercise` schemas
/// examined and by a fixed amount of work (a second or two on any schema);
/// when one runs out, the sheet fails with a message saying so.
exercise_sheet make_exercises(const exercise_request& request,
                              std::size_t tries_per_exercise = 30000);

/// The exercise as fdnormal reads it: one line of prose without a brace or a
/// full stop, the dependencies one a line in the notation, then ".".
std::string exercise_text(const exercise& e, std::uint64_t seed);

/// The form's name in the notation of --form ("1NF" ... "BCNF"), and back.
std::optional<normal_form> normal_form_from_name(const std::string& name);

}  // namespace fdkeys

#endif  // FDKEYS_EXERCISE_EXERCISE_H_
