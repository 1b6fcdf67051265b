// notation_warnings.h - What the notation allows but a writer almost never
// means, found by retracing the library's reader over the text.
//
// The scan follows the reader character by character (the same skipping of
// white space, the same 80-character cut, the same end-of-input rules), so
// each warning points at the place where the reader took the surprising
// turn. It never changes what is read: the dependency set always comes from
// the library's reader itself.

#ifndef FDKEYS_ANALYSIS_NOTATION_WARNINGS_H_
#define FDKEYS_ANALYSIS_NOTATION_WARNINGS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fdkeys {

/// Something legal but almost never meant, at a place in the input.
struct notation_warning {
  std::size_t line;    // from 1
  std::size_t column;  // from 1, in bytes
  std::string message;
};

/// One dependency as the retraced reader saw it: names as kept, in the order
/// written (duplicates included).
struct scanned_dependency {
  std::vector<std::string> lhs;
  std::vector<std::string> rhs;
};

struct notation_scan {
  std::vector<notation_warning> warnings;  // in the order of the text
  /// False when the text ends before the terminating '.'.
  bool complete = true;
  /// Filled only when asked: the dependencies completed, in reading order.
  std::vector<scanned_dependency> dependencies;
};

/// Retraces the reader over text. With record_dependencies the scan also
/// keeps what it read, so that tests can hold it against the reader.
notation_scan scan_notation(std::string_view text,
                            bool record_dependencies = false);

/// "SOURCE:LINE:COLUMN: warning: MESSAGE", the form compilers use.
std::string warning_line(const std::string& source,
                         const notation_warning& warning);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_NOTATION_WARNINGS_H_
