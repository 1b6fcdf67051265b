// notation_names.h - Names as people write them (emp_no, order-id, Größe,
// "order no") turned into names the notation holds: ASCII letters and
// digits, at most 80 of them, distinct. One rule for every reader of
// outside names (the names notation, column names of tables).
//
// The rule, name by name in the order given:
//  1. A name that is already a notation name (1 to 80 ASCII letters and
//     digits) is kept as it is.
//  2. Otherwise it is cut into words at every character that is neither a
//     letter nor a digit ('_', '-', blanks, punctuation); each word starts
//     with a capital, the rest as written, and the words are joined:
//     emp_no -> EmpNo, order-id -> OrderId, "order no" -> OrderNo. Letters
//     of UTF-8 beyond ASCII are spelt in ASCII where Latin has a usual
//     spelling (ö -> oe, ß -> ss, é -> e); other characters count as
//     separators. The result is cut to 80 characters.
//  3. When nothing is left, the name is "C" and its position from 1
//     (the third name "???" -> C3).
//  4. A name taken by an earlier one gets the smallest number from 2 that
//     makes it free (Name, Name2, Name3); so does a cut name.

#ifndef FDKEYS_ENGINE_NOTATION_NAMES_H_
#define FDKEYS_ENGINE_NOTATION_NAMES_H_

#include <string>
#include <vector>

namespace fdkeys {

/// True when the notation reads `name` back as exactly one attribute.
bool is_notation_name(const std::string& name);

/// `name` as the names notation writes it: as it is when it reads back as
/// one word, otherwise in double quotes with each '"' doubled ("Order
/// Date", "a""b"). Capitals-only names of two letters or more are quoted
/// too, so that a text of them is never taken for the letters notation.
std::string names_notation_text(const std::string& name);

/// The notation name of each original, in the same order, by the rule
/// above; always distinct, each read back as itself.
std::vector<std::string> notation_names(
    const std::vector<std::string>& originals);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_NOTATION_NAMES_H_
