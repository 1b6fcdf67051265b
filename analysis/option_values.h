// option_values.h - The values of --relation, --closure, --check, --implies
// and --project: sets of names written as in the input's notation, checked
// strictly.
//
// A dependency file forgives a lot (any byte separates names); an option
// value is short and typed by hand, so anything but names, commas, braces and
// blanks is refused with a message that says what was expected. Sets in
// braces are read in every notation; letters and names as the input's
// notation writes them (ABC; EmpNo, Name).

#ifndef FDKEYS_ANALYSIS_OPTION_VALUES_H_
#define FDKEYS_ANALYSIS_OPTION_VALUES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation_reader.h"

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

/// One set in the notation `kind`: braces as parse_set reads them (in every
/// notation); in letters "ABC" (or "A, B C"), each capital an attribute; in
/// names words apart by commas or blanks, "EmpNo, Name". "{}" and U+2205 are
/// the empty set. Names as typed: the caller maps words to notation names.
parsed_value<name_list> parse_set(std::string_view text, notation_kind kind);

/// Parts in the notation `kind`: in braces as parse_parts reads them; in
/// letters words apart by blanks, commas or ';' ("AB BC"); in names sets
/// apart by ';' ("EmpNo, Name; EmpNo, Dept").
parsed_value<std::vector<name_list>> parse_parts(std::string_view text,
                                                 notation_kind kind);

/// "X -> Y" (or "=>", U+2192) with both sides as parse_set(kind) reads them.
parsed_value<std::pair<name_list, name_list>> parse_dependency(
    std::string_view text, notation_kind kind);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_OPTION_VALUES_H_
