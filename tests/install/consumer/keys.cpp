// keys.cpp - Lists the candidate keys of a dependency set through the
// analysis engine: the library reads, the adapter converts, the engine finds.

#include <fdkeys/fdsetio.h>
#include <fdkeys/from_library.h>
#include <fdkeys/keys.h>

#include <iostream>

int main() {
  func_dep_set fs;
  if (!(std::cin >> fs)) return 1;
  const fdkeys::schema s = fdkeys::schema_from_library(fs);
  const fdkeys::key_search_result found = fdkeys::candidate_keys(s);
  for (const fdkeys::attribute_set& key : found.keys) {
    std::cout << '{';
    const char* separator = "";
    for (const fdkeys::attribute_id a : key.members()) {
      std::cout << separator << s.name(a);
      separator = ",";
    }
    std::cout << "}\n";
  }
  return found.complete ? 0 : 1;
}
