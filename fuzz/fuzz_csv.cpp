// fuzz_csv.cpp - The CSV reader on arbitrary bytes.
//
// The first byte picks the delimiter, the header and the NULL rule; the
// rest is the file. Whatever the bytes, reading must end with a table or
// with one line naming the fault, and feeding the same bytes in other
// chunks (a pipe delivers what it has) must give exactly the same outcome.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/sources/csv_reader.h"
#include "fuzz_check.h"

namespace {

std::string outcome_text(const fdkeys::csv_outcome& r) {
  if (!r.ok) return std::to_string(r.status) + r.error;
  std::string out;
  for (const std::string& n : r.table.names) out += n + '\0';
  out += std::to_string(r.table.cells.rows);
  for (const auto& column : r.table.cells.columns) {
    for (std::uint32_t c : column) out += ' ' + std::to_string(c);
    out += '|';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0 || size > 8192) return 0;
  static const char kDelimiters[] = {',', ';', '\t', '|'};
  fdkeys::csv_format format;
  format.delimiter = kDelimiters[data[0] & 3];
  format.header = (data[0] & 4) == 0;
  const fdkeys::null_rule nulls = (data[0] & 8) == 0
                                      ? fdkeys::null_rule::equal
                                      : fdkeys::null_rule::distinct;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const std::size_t limit = (data[0] & 16) == 0 ? std::size_t{1} << 30 : 4096;

  const fdkeys::csv_outcome whole =
      fdkeys::read_csv_text(text, "f.csv", format, nulls, limit);
  if (whole.ok) {
    FUZZ_CHECK(whole.table.names.size() == whole.table.cells.columns.size());
    FUZZ_CHECK(!whole.table.names.empty());
    for (const auto& column : whole.table.cells.columns) {
      FUZZ_CHECK(column.size() == whole.table.cells.rows);
    }
  } else {
    FUZZ_CHECK(whole.status == 1 || whole.status == 2);
    FUZZ_CHECK(whole.error.rfind("f.csv:", 0) == 0);
    FUZZ_CHECK(whole.error.find('\n') == std::string::npos);
  }

  // The same bytes in chunks whose sizes come from the text itself.
  const std::size_t middle =
      text.empty() ? 0 : static_cast<unsigned char>(text[text.size() / 2]);
  const std::size_t step = 1 + middle % 13;
  fdkeys::csv_reader reader("f.csv", format, nulls, limit);
  for (std::size_t at = 0; at < text.size(); at += step) {
    if (!reader.feed(text.substr(at, step))) break;
  }
  FUZZ_CHECK(outcome_text(reader.finish()) == outcome_text(whole));
  return 0;
}
