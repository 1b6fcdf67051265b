// main.cpp - fdfamily: lists the candidate keys of a dependency set read
// from standard input, found by saturating a family of dependencies.

#include <ostream>

#include "fdfamily/fdfamily.h"
#include "library/asetio.h"
#include "library/filter.h"

namespace {

void solve(const func_dep_set& fs, std::ostream& out) {
  const attribute_set_set keys = FamilyKeys(fs);
  out << "Candidate Keys\n";
  attribute_set_set_iterator next(keys);
  while (const attribute_set* k = next()) out << *k << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const fdkeys::filter_info info = {
      "fdfamily",
      "Reads functional dependencies such as {A,B} -> {C} from standard\n"
      "input, up to the full stop after the last one, and writes to standard\n"
      "output a prompt, the set in sorted form and every candidate key of the\n"
      "relation over all the attributes that occur.\n"
      "Keys are found by saturating a family of dependencies, which grows\n"
      "quickly with the number of attributes; keyfind gives the same keys.",
      solve};
  return fdkeys::run_filter(argc, argv, info);
}
