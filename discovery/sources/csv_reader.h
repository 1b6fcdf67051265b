// csv_reader.h - CSV as RFC 4180 writes it, through libcsv, into a table.
//
// Fields may be quoted, holding the delimiter, doubled quotes and line
// breaks; records end in LF or CRLF; the first record names the columns
// unless there is no header. Blank lines are skipped, a UTF-8 byte order
// mark at the start is dropped, an empty field (quoted or not) is NULL.
// Text must be UTF-8, without NUL bytes. Input comes in chunks of any size,
// so a file, a pipe and a test's string go the same way; the first fault
// stops the reading. A header (or a first row) of more columns than the
// search takes is refused when it ends, with no column built; a field
// longer than csv_field_limit_for(memory) while it is read.

#ifndef FDKEYS_SOURCES_CSV_READER_H_
#define FDKEYS_SOURCES_CSV_READER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "discovery/sources/source.h"
#include "discovery/table.h"

namespace fdkeys {

struct csv_format {
  char delimiter = ',';
  bool header = true;        // false: the columns are named C1 .. Cn
  bool keep_values = false;  // the table's values too, for showing rows
};

/// The longest field read: a longer one is refused as soon as it is seen,
/// before it is held whole. Under a small memory limit, a quarter of it.
inline constexpr std::size_t csv_field_limit = std::size_t{64} << 20;
std::size_t csv_field_limit_for(std::size_t memory_limit);

/// The outcome of reading: a table, or one line saying what is wrong and
/// where (`FILE:LINE:COLUMN: ...` or `FILE:LINE: ...`); `status` is
/// exit_incomplete_input when the input ended inside a quoted field.
using csv_outcome = source_outcome;

class csv_reader {
 public:
  /// `name` is how messages name the input ("orders.csv", "<stdin>").
  /// `threads` columns are encoded side by side while memory is ample.
  csv_reader(std::string name, const csv_format& format, null_rule nulls,
             std::size_t memory_limit, unsigned threads = 1);
  csv_reader(const csv_reader&) = delete;
  csv_reader& operator=(const csv_reader&) = delete;
  ~csv_reader();

  /// Reads the next bytes; false once a fault is found (then stop feeding).
  bool feed(std::string_view bytes);
  /// The end of the input: the table, or the first fault.
  csv_outcome finish();

  /// The input's whole size, when known before the first feed: a small
  /// input is then encoded as it is read.
  void expect(std::size_t bytes);

  /// Called with the records read so far, every 65,536 of them.
  void on_rows(std::function<void(std::size_t)> progress);
  std::size_t rows_read() const;
  /// Batches of rows handed to the encoding so far.
  std::size_t batches() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

/// Reads all of `text`.
csv_outcome read_csv_text(std::string_view text, const std::string& name,
                          const csv_format& format, null_rule nulls,
                          std::size_t memory_limit);

/// Reads FILE, or standard input for "-"; `progress` is called now and
/// then with the rows read so far.
csv_outcome read_csv_file(const std::string& file, const csv_format& format,
                          null_rule nulls, std::size_t memory_limit,
                          const std::function<void(std::size_t)>& progress,
                          unsigned threads = 1);

/// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF).
bool is_utf8(std::string_view text);

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_CSV_READER_H_
