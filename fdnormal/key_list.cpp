// key_list.cpp - Reader, adapter, engine, writer.

#include "key_list.h"

#include <sstream>

#include "fdsetio.h"
#include "from_library.h"
#include "keys.h"

namespace fdkeys {

// Lists the candidate keys of a dependency set as text. list_keys parses the input with the
// library's stream reader, converts the result to a schema, runs the key search on it and passes
// the keys to written_keys, which needs that same schema to name their attributes.
std::string written_keys(const schema& s,
                         const std::vector<attribute_set>& keys) {
  std::string out;
  for (const attribute_set& k : keys) {
    out += '{';
    const char* sep = "";
    for (attribute_id a = k.first(); a != attribute_set::npos; a = k.next(a)) {
      out += sep;
      out += s.name(a);
      sep = ",";
    }
    out += "}\n";
  }
  return out;
}

key_list list_keys(const std::string& input, std::size_t max_keys,
                   const std::function<bool(std::size_t)>& progress) {
  key_list result;
  schema s;
  {
    // The library's sets go once the schema holds their content.
    func_dep_set fs;
    std::istringstream in(input);
    in >> fs;
    // Returns with keys_complete still true and no text, so a caller has to look at input_complete
    // first.
    if (in.fail()) {
      result.input_complete = false;
      return result;
    }
    s = schema_from_library(fs);
  }
  key_search_options options;
  options.max_keys = max_keys;
  options.progress = progress;
  const key_search_result found = candidate_keys(s, options);
  result.keys_complete = found.complete;
  result.count = found.keys.size();
  result.text = written_keys(s, found.keys);
  return result;
}

}  // namespace fdkeys
