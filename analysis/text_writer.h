// text_writer.h - The report as plain text: one section per heading, in the
// order a designer reads them.
//
// Every dependency set is written one dependency a line and closed by a
// line holding '.', and no heading holds a '{' or starts with '.', so a
// heading with the set under it can be fed back to any of the programs (an
// empty set only without its heading: the reader takes a '.' after prose
// for prose).

#ifndef FDKEYS_ANALYSIS_TEXT_WRITER_H_
#define FDKEYS_ANALYSIS_TEXT_WRITER_H_

#include <string>

#include "analysis/report.h"

namespace fdkeys {

/// The whole report, or with keys_only the key lines alone (one key a line,
/// as keyfind lists them).
std::string write_text(const report& r);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_TEXT_WRITER_H_
