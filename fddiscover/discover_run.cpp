// discover_run.cpp - Sources to a report: each source hands over names and
// codes (or, from PostgreSQL, a finished result), and one report is written.

#include "fddiscover/discover_run.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <memory>
#include <thread>

#include "cli/interrupt.h"
#include "cli/memory_size.h"
#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/discover_report.h"
#include "discovery/discover_stream.h"
#include "discovery/memory_budget.h"
#include "discovery/sources/csv_reader.h"
#include "discovery/sources/postgres_source.h"
#include "discovery/sources/sqlite_source.h"
#include "engine/notation_names.h"

namespace fdkeys {
namespace {

// Carries one parsed command from source to finished output, touching no standard stream itself.
// CSV and SQLite tables are read as codes and passed to discover() here, while PostgreSQL hands
// back a finished result; all three fill the same discovery_report. The progress callbacks share
// rows_read, so later phases can still show the row count. A source that fails returns early
// through failure(), which leaves the output empty and puts the reason in the notes.
discover_outcome failure(int status, const std::string& why) {
  discover_outcome out;
  out.status = status;
  out.notes = "fddiscover: " + why + "\n";
  return out;
}

std::string too_wide(const std::string& source, std::size_t columns) {
  return source + " has " + std::to_string(columns) + " columns; at most " +
         std::to_string(discovery_column_limit) + " can be searched";
}

// glibc serves a block above its mmap threshold by mmap and gives it back
// when freed, but raises the threshold to the size of each such block
// freed: the dictionaries, growths and sorts then come from the heaps,
// whose freed middles stay resident (30 MB of 90 on 1,000,000 x 10 on 8
// threads). Fixed at glibc's first value, freed blocks leave.
void return_large_blocks_when_freed() {
#ifdef __GLIBC__
  static const bool done = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
  (void)done;
#endif
}

// A header of one column that holds a usual delimiter was most likely
// read with the wrong one.
std::string delimiter_warning(const std::vector<std::string>& names,
                              char delimiter) {
  if (names.size() != 1) return "";
  for (const char c : {'\t', ';', '|'}) {
    if (c == delimiter || names[0].find(c) == std::string::npos) continue;
    const std::string shown = c == '\t' ? "a tab" : std::string("'") + c + "'";
    const std::string option = c == '\t'
                                   ? "--delimiter '\\t'"
                                   : std::string("--delimiter '") + c + "'";
    return "fddiscover: the header reads as one column but holds " + shown +
           "; if its fields are separated by " + shown + ", give " + option +
           "\n";
  }
  return "";
}

// A CSV file read before threads started meanwhile would be ready; the
// search of most such tables runs every loop on one thread.
bool small_file(const discover_command& command) {
  constexpr off_t small_bytes = off_t{64} * 1024;
  struct stat status {};
  return command.source == source_kind::csv && command.file != "-" &&
         ::stat(command.file.c_str(), &status) == 0 &&
         S_ISREG(status.st_mode) && status.st_size < small_bytes;
}

std::size_t table_bytes(const encoded_table& table) {
  return table.rows * table.columns.size() * sizeof(std::uint32_t);
}

// About what writing the report holds: its sorted copy of the answer, no
// more than the text would take (every name of every line); the text goes
// out in chunks.
std::size_t output_bytes(const discovery_report& report) {
  std::size_t bytes = 0;
  const auto line = [&](const std::vector<std::size_t>& columns) {
    bytes += 16;
    for (std::size_t c : columns)
      bytes +=
          4 + (c < report.originals.size() ? report.originals[c].size() : 0);
  };
  for (const discovered_dependency& d : report.result.dependencies) {
    line(d.lhs);
    bytes += 4 + report.originals[d.rhs].size();
  }
  for (const std::vector<std::size_t>& key : report.result.keys) line(key);
  return bytes;
}

std::string search_memory_text(const discover_command& command,
                               std::size_t limit) {
  std::string text = "the search needs more memory than --memory allows (" +
                     memory_size_text(limit) + "); try ";
  if (command.max_lhs != 0) {
    text += "a smaller --max-lhs";
  } else {
    text += "--max-lhs N";
  }
  if (!command.keys_only) text += " or --keys";
  return text;
}

// What an interrupt cut: nothing is written, since the output comes whole
// at the end, unless a stream had begun (WRITTEN).
discover_outcome interrupted_outcome(const char* phase, std::size_t rows,
                                     std::size_t candidates,
                                     bool written = false) {
  discover_outcome out;
  out.status = interrupted_status();
  std::string what = std::string("interrupted while ") + phase;
  if (candidates != 0) {
    what += ", after " + count_text(candidates) + " candidates checked";
  } else if (rows != 0) {
    what += ", after " + count_text(rows) + " rows";
  }
  out.notes = "fddiscover: " + what +
              (written ? "; the output written is cut short\n"
                       : "; nothing was written\n");
  return out;
}

// The search a table in memory is given: the checks asked, or the
// dependencies within --error's bound, or the exact ones. The table is
// charged to the budget first. False with WHY when it does not fit or a
// check does not read.
bool search_table(const discover_command& command,
                  const discovery_options& search, memory_budget& budget,
                  source_table&& table, discovery_report& report,
                  std::string& why, streamed_report* streamed) {
  if (!budget.charge(table_bytes(table.cells))) {
    why = search_memory_text(command, budget.limit());
    return false;
  }
  if (!command.checks.empty()) {
    const std::vector<std::string> notation = notation_names(table.names);
    std::vector<check_request> requests;
    for (const std::string& text : command.checks) {
      std::string reason;
      if (!parse_check(text, table.names, notation, requests, reason)) {
        why = "--check '" + printable(text) + "': " + reason;
        return false;
      }
    }
    for (const check_request& r : requests)
      report.checks.push_back(check_dependency(table.cells, table.values, r));
    return true;
  }
  if (!command.approximate && streamed != nullptr) {
    streamed->begin(report);
    discovery_options live = search;
    live.settled = [streamed](std::size_t rhs,
                              std::vector<std::vector<std::size_t>>& lhs) {
      streamed->add(rhs, lhs);
    };
    report.result = discover(std::move(table.cells), live);
    return true;
  }
  if (!command.approximate) {
    report.result = discover(std::move(table.cells), search);
    return true;
  }
  report.approximate = true;
  report.bound = command.bound;
  report.rows_allowed = command.bound.rows_allowed(table.cells.rows);
  if (report.rows_allowed == 0) {
    report.result = discover(std::move(table.cells), search);
    for (const std::vector<std::size_t>& k : report.result.keys)
      report.approximate_keys.push_back({k, 0});
    return true;
  }
  // The exact keys by the exact search, the rest by the lattice.
  discovery_options keys = search;
  keys.dependencies = false;
  const discovery_result exact = discover(table.cells, keys);
  approximate_options options;
  options.rows_allowed = report.rows_allowed;
  options.max_lhs = search.max_lhs;
  options.threads = search.threads;
  options.dependencies = search.dependencies;
  options.progress = search.progress;
  options.pool = search.pool;
  // The groups may take what the budget leaves beside the table, which the
  // search holds a second time as its distinct rows.
  const std::size_t held = budget.used() + table_bytes(table.cells);
  options.memory_limit = budget.limit() > held ? budget.limit() - held : 1;
  approximate_result found = discover_approximate(table.cells, options);
  report.result.dependencies = std::move(found.dependencies);
  report.result.keys = exact.keys;
  report.result.complete = exact.complete && found.complete;
  report.result.out_of_memory = exact.out_of_memory || found.out_of_memory;
  report.approximate_keys = std::move(found.keys);
  return true;
}

}  // namespace

discover_outcome run_discover(const discover_command& command,
                              discovery_progress_line& progress,
                              const output_sink& stream_to) {
  return_large_blocks_when_freed();
  const std::size_t limit =
      command.memory != 0 ? command.memory : default_memory_limit();
  // The search's share: what the table leaves of the limit.
  memory_budget budget(limit);
  std::size_t rows_read = 0;
  const auto reading = [&progress, &rows_read](std::size_t rows) {
    rows_read = rows;
    progress.update("reading", rows, 0, 0, false);
  };
  discovery_options search;
  search.max_lhs = command.max_lhs;
  search.threads = command.threads;
  search.dependencies = !command.keys_only;
  search.keys = true;
  search.budget = &budget;
  // What an interrupt would cut.
  std::size_t candidates_checked = 0;
  const char* phase = "reading";
  search.progress = [&progress, &rows_read, &candidates_checked,
                     &phase](const discovery_progress& p) {
    candidates_checked = p.candidates_checked;
    phase = "searching";
    progress.update(p.phase[0] == '\0' ? "searching" : p.phase, rows_read,
                    p.candidates_checked, p.pairs_compared, true);
    return !interrupted();
  };
  // The search's threads start while the table is read; those of a small
  // file with the first loop that needs them, if one does.
  if (command.threads != 1) {
    search.pool = small_file(command)
                      ? discovery_threads(command.threads)
                      : start_discovery_threads(command.threads);
  }

  std::unique_ptr<streamed_report> streamed;
  if (command.stream && stream_to)
    streamed = std::make_unique<streamed_report>(command.json, stream_to);

  discovery_report report;
  report.nulls = command.nulls;
  report.braces = command.braces;
  report.keys_only = command.keys_only;
  std::string notes;
  report.max_lhs = command.max_lhs;
  report.pool = search.pool;
  switch (command.source) {
    case source_kind::csv: {
      csv_format format;
      format.delimiter = command.delimiter;
      format.header = command.header;
      format.keep_values = !command.checks.empty();
      const unsigned threads =
          command.threads != 0
              ? command.threads
              : std::max(1u, std::thread::hardware_concurrency());
      csv_outcome read = read_csv_file(command.file, format, command.nulls,
                                       limit, reading, threads);
      if (interrupted()) return interrupted_outcome("reading", rows_read, 0);
      if (!read.ok) return failure(read.status, read.error);
      const std::string name = command.file == "-" ? "<stdin>" : command.file;
      if (read.table.names.size() > discovery_column_limit) {
        return failure(exit_failure,
                       too_wide(printable(name), read.table.names.size()));
      }
      if (format.header) {
        const std::string bad =
            column_names_error(read.table.names, !command.braces,
                               printable(name) + ": the header");
        if (!bad.empty()) return failure(exit_failure, bad);
        notes += delimiter_warning(read.table.names, command.delimiter);
      }
      report.source = {"csv", name, printable(name)};
      report.rows = read.table.cells.rows;
      rows_read = report.rows;
      report.originals = read.table.names;
      report.types = std::move(read.table.types);
      std::string why;
      if (!search_table(command, search, budget, std::move(read.table), report,
                        why, streamed.get()))
        return failure(exit_failure, why);
      break;
    }
    case source_kind::sqlite: {
      table_name table;
      if (!split_table_name(command.table, table)) {
        return failure(exit_failure,
                       "--table needs NAME or SCHEMA.NAME, not '" +
                           printable(command.table) + "'");
      }
      sql_outcome read =
          read_sqlite_table(command.database, table, command.nulls, limit,
                            reading, !command.checks.empty());
      if (interrupted()) return interrupted_outcome("reading", rows_read, 0);
      if (!read.ok) return failure(exit_failure, read.error);
      if (read.table.names.size() > discovery_column_limit) {
        return failure(exit_failure, too_wide(printable(command.table),
                                              read.table.names.size()));
      }
      const std::string bad = column_names_error(
          read.table.names, !command.braces, printable(command.table));
      if (!bad.empty()) return failure(exit_failure, bad);
      report.source = {"sqlite", command.table,
                       "SQLite table " + printable(command.table) + " of " +
                           printable(command.database)};
      report.rows = read.table.cells.rows;
      rows_read = report.rows;
      report.originals = read.table.names;
      report.types = std::move(read.table.types);
      std::string why;
      if (!search_table(command, search, budget, std::move(read.table), report,
                        why, streamed.get()))
        return failure(exit_failure, why);
      break;
    }
    case source_kind::postgres: {
      postgres_request request;
      if (!split_table_name(command.table, request.table)) {
        return failure(exit_failure,
                       "--table needs NAME or SCHEMA.NAME, not '" +
                           printable(command.table) + "'");
      }
      request.conninfo = command.database;
      request.nulls = command.nulls;
      request.memory_limit = limit;
      request.validate_in_server = command.validate_in_server;
      request.discovery = search;
      request.progress = reading;
      request.checking = [&progress, &rows_read, &candidates_checked, &phase](
                             std::size_t checked, std::size_t) {
        candidates_checked = checked;
        phase = "checking in the server";
        progress.update("checking in the server", rows_read, checked, 0, true);
      };
      request.hand_over = command.approximate || !command.checks.empty();
      // Beyond memory, the counts are asked of the server.
      approximate_options in_server;
      if (command.approximate) {
        in_server.rows_allowed = 0;  // set once the rows are counted
        in_server.max_lhs = command.max_lhs;
        in_server.dependencies = !command.keys_only;
        in_server.exact_keys = true;
        in_server.progress = search.progress;  // stops between sets
        request.approximate = &in_server;
      }
      request.checks = command.checks;
      request.bound = command.bound;
      postgres_outcome found = discover_postgres_table(request);
      if (interrupted()) {
        return interrupted_outcome(phase, rows_read, candidates_checked);
      }
      if (!found.ok) return failure(exit_failure, found.error);
      const std::string bad = column_names_error(found.names, !command.braces,
                                                 printable(command.table));
      if (!bad.empty()) return failure(exit_failure, bad);
      report.types = std::move(found.types);
      if (request.hand_over) {
        report.source = {"postgres", command.table,
                         "PostgreSQL table " + printable(command.table)};
        report.rows = found.rows;
        rows_read = report.rows;
        report.originals = found.names;
        if (!found.table.types.empty()) report.types = found.table.types;
        if (found.counted_in_server) {
          report.checked_in_server = true;
          report.checks = std::move(found.checks);
          if (command.approximate) {
            report.approximate = true;
            report.bound = command.bound;
            report.rows_allowed = command.bound.rows_allowed(found.rows);
            report.result.dependencies =
                std::move(found.approximate.dependencies);
            report.result.keys = std::move(found.approximate.exact_keys);
            report.result.complete = found.approximate.complete;
            report.approximate_keys = std::move(found.approximate.keys);
          }
          break;
        }
        std::string why;
        if (!search_table(command, search, budget, std::move(found.table),
                          report, why, nullptr))
          return failure(exit_failure, why);
        break;
      }
      // The connection string may hold a password: the text never shows it.
      report.source = {"postgres", command.table,
                       "PostgreSQL table " + printable(command.table)};
      report.rows = found.rows;
      report.originals = std::move(found.names);
      report.checked_in_server = found.checked_in_server;
      report.result = std::move(found.result);
      break;
    }
  }
  progress.finish();
  const bool stream_begun = streamed != nullptr && streamed->begun();
  if (interrupted()) {
    if (stream_begun) streamed->stop("interrupted");
    return interrupted_outcome("searching", rows_read, candidates_checked,
                               stream_begun);
  }
  // The text written is charged too: a table of equal columns has millions
  // of dependencies of one column each.
  if (report.result.out_of_memory || !budget.charge(output_bytes(report))) {
    if (stream_begun) streamed->stop("out of memory");
    return failure(exit_failure, search_memory_text(command, limit));
  }
  if (streamed != nullptr) {
    // A result found whole (PostgreSQL's) is written in the same order.
    if (!stream_begun) {
      streamed->begin(report);
      streamed->add_result(report.result);
    }
    streamed->finish(report);
  }

  discover_outcome out;
  if (!command.types_file.empty()) out.types = types_output(report);
  out.json = command.json;
  out.notes = std::move(notes);
  if (!report.result.complete) {
    out.notes += "fddiscover: " + incomplete_reason(report) +
                 "; the result is incomplete\n";
  }
  out.streamed = streamed != nullptr;
  if (!out.streamed)
    out.report = std::make_shared<const discovery_report>(std::move(report));
  return out;
}

void write_output(const discover_outcome& outcome, const output_sink& sink) {
  if (outcome.report == nullptr) {
    if (!outcome.output.empty()) sink(outcome.output);
  } else if (outcome.json) {
    write_json_output(*outcome.report, sink);
  } else {
    write_text_output(*outcome.report, sink);
  }
}

}  // namespace fdkeys
