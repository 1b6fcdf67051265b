// notation_reader.h - The notations of textbooks (AB -> C, EmpNo, ProjNo ->
// Hours) turned into the braces notation, which the library's reader then
// reads as it always has.
//
// Nothing is analysed here: the result is braces text, so every notation
// goes through the one reader and the one report, and gives the same
// analysis as its braces form (the names notation also hands its
// dependencies over by name: the same schema, without reading that text
// again). The braces notation itself is passed on untouched. Errors carry the
// line and column of the text as typed.

#ifndef FDKEYS_ANALYSIS_NOTATION_READER_H_
#define FDKEYS_ANALYSIS_NOTATION_READER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/from_text.h"

namespace fdkeys {

enum class notation_kind { braces, letters, names };

/// "braces", "letters" or "names".
const char* notation_word(notation_kind kind);

/// A word of the names notation whose notation name differs from it.
struct renamed_attribute {
  std::string name;      // as the braces notation and the report write it
  std::string original;  // as typed
};

struct notation_reading {
  notation_kind kind = notation_kind::braces;
  bool ok = true;
  /// The input in the braces notation; empty for braces, where the input
  /// itself is read.
  std::string braces_text;
  /// When not ok: where (from 1, columns in bytes) and what was expected.
  std::size_t line = 0;
  std::size_t column = 0;
  std::string error;
  /// How the text was read, for letters and names: "read as single-letter
  /// attributes: AB is {A,B}". Empty for braces.
  std::string summary;
  /// Names notation: each word that became another name, in the order
  /// first written.
  std::vector<renamed_attribute> renamed;
  /// Names notation: every attribute, its notation name beside the name as
  /// written, in the order of the source: a "# columns:" line's order
  /// first, then the order of first appearance.
  std::vector<renamed_attribute> as_written;
  /// Names notation: the dependencies by name, which give the schema that
  /// braces_text gives, without reading that text again.
  bool has_lists = false;
  dependency_lists lists;
  /// Braces chosen by auto for a text that also holds a dependency without
  /// braces: what to say (at line, column) should the braces reader fail.
  std::string hint;
};

/// Reads text in the notation `choice` ("braces", "letters", "names" or
/// "auto"). auto is braces when the text holds a '{' that starts a non-empty
/// set, when the braces reader reads it to its closing '.', or when it holds
/// no arrow; otherwise letters when every word of every side is capital
/// letters, otherwise names.
notation_reading read_notation(std::string_view text, std::string_view choice);

/// Reads text in `kind` (letters or names) with each word of the names
/// notation named by name_of, so that a second text speaks of the first
/// one's attributes; a text with a set in braces is left to the braces
/// reader (kind braces, nothing else filled).
notation_reading read_notation_named(
    std::string_view text, notation_kind kind,
    const std::function<std::string(std::string_view)>& name_of);

/// One line for the renamed words ("names in the braces notation: emp_no is
/// EmpNo, order-id is OrderId"), at most `shown` of them; "" when none.
std::string renaming_line(const std::vector<renamed_attribute>& renamed,
                          std::size_t shown = 20);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_NOTATION_READER_H_
