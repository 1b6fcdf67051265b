// main.cpp - keyfind: lists the candidate keys of a dependency set read from
// standard input, found by closure and key reduction.

#include <ostream>

#include "keyfind/keyfind.h"
#include "library/atssetio.h"
#include "library/filter.h"

namespace {

void solve(const func_dep_set& fs, std::ostream& out) {
  attribute_set_set k = candidate_keys(fs, universe(fs));
  out << "\nCandidate Keys\n" << k << "\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  const fdkeys::filter_info info = {
      "keyfind",
      "Reads functional dependencies such as {A,B} -> {C} from standard\n"
      "input, up to the full stop after the last one, and writes to standard\n"
      "output a prompt, the set in sorted form and every candidate key of the\n"
      "relation over all the attributes that occur.\n"
      "Keys are found by attribute closure and key reduction.",
      solve};
  return fdkeys::run_filter(argc, argv, info);
}
