// option_values.h - The values of --relation, --closure and --check: sets of
// names written as in the notation, checked strictly.
//
// A dependency file forgives a lot (any byte separates names); an option
// value is short and typed by hand, so anything but names, commas, braces and
// blanks is refused with a message that says what was expected.

#ifndef FDKEYS_ANALYSIS_OPTION_VALUES_H_
#define FDKEYS_ANALYSIS_OPTION_VALUES_H_

#include <string>
#include <string_view>
#include <vector>

namespace fdkeys {

using name_list = std::vector<std::string>;

/// Either the value read or, when error is not empty, why it was refused.
template <class T>
struct parsed_value {
  T value;
  std::string error;
};

/// One set, "{A, B, C}" ("{}" is the empty set): names of ASCII letters and
/// digits, at most 80 characters, separated by commas; blanks only between
/// the parts. Names in the order written, duplicates kept.
parsed_value<name_list> parse_set(std::string_view text);

/// One or more sets separated by blanks or commas: "{A,B,C} {C,D}".
parsed_value<std::vector<name_list>> parse_parts(std::string_view text);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_OPTION_VALUES_H_
