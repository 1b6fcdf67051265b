// discover_stream.h - A report written while the search runs: each right
// side's dependencies as soon as the search hands them over (the `settled`
// of discovery_options), so that neither the first line nor the memory
// waits for the whole answer.
//
// The order is the search's, made deterministic: right sides in the table's
// column order, the keys last; within a right side, the left sides in set
// order of the written names, as the whole report orders them. The text
// writes one dependency a line (equal left sides of different right sides
// stay apart), the trivial dependency of the columns in no line, and what is
// known only at the end, such as --max-lhs's cut, in a "# incomplete:" line
// before the final '.'. JSON has the whole report's members in its order.
// A stop writes "# stopped: ..." and no '.' (the text does not read as a
// whole set), or leaves the JSON object unclosed.

#ifndef FDKEYS_DISCOVERY_DISCOVER_STREAM_H_
#define FDKEYS_DISCOVERY_DISCOVER_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/discover_report.h"

namespace fdkeys {

class streamed_report {
 public:
  /// JSON or text (REPORT's notation and --keys are taken at begin()).
  streamed_report(bool json, output_sink sink);

  /// The opening, once the report's source, rows and columns are known.
  void begin(const discovery_report& report);
  [[nodiscard]] bool begun() const { return begun_; }
  /// One right side's minimal left sides (rhs = the column count: the
  /// keys), right sides in column order.
  void add(std::size_t rhs,
           const std::vector<std::vector<std::size_t>>& left_sides);
  /// A result found whole, handed over right side by right side.
  void add_result(const discovery_result& result);
  /// The end, complete or not as REPORT's result says.
  void finish(const discovery_report& report);
  /// The search stopped (WHY: a few words, no '.', '{' or '}'): the
  /// output is marked as cut and given no end that reads as whole.
  void stop(const std::string& why);

 private:
  void open_dependencies();
  void close_dependencies();
  void set_text(std::string& out, const std::vector<std::uint32_t>& ranks);
  void flush();

  bool json_;
  output_sink sink_;
  bool begun_ = false;
  bool braces_ = false;
  bool keys_only_ = false;
  std::size_t columns_ = 0;
  std::vector<std::string> by_rank_;  // the written names, in byte order
  std::vector<std::uint32_t> rank_;   // by column
  std::vector<std::string> quoted_;   // by rank, as JSON strings
  std::vector<bool> used_;            // by rank: in some line written
  bool dependencies_open_ = false;
  bool any_dependency_ = false;
  bool keys_written_ = false;
  std::size_t keys_ = 0;
  std::string out_;
};

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_DISCOVER_STREAM_H_
