// main.cpp - fdnormal: the whole analysis of a dependency set read from FILE
// or standard input, as text or JSON; with --keys only the keys.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "analysis/notation_warnings.h"
#include "cli/interrupt.h"
#include "cli/memory_size.h"
#include "cli/program_main.h"
#include "fdnormal/input.h"
#include "fdnormal/options.h"
#include "fdnormal/progress.h"

namespace {

// Carries one analysis from the arguments to the exit status. The options become a request whose
// values are checked before any input is read; the inputs are then read whole, and a single
// analyse call does the work while a callback shows progress and polls for interrupts. Results go
// to standard output, warnings and errors to standard error. Afterwards an interrupt is dealt with
// first, then lack of memory, then warnings and errors, and the finished result comes last.
constexpr const char* kProgram = "fdnormal";

int fail(const std::string& why) {
  return fdkeys::report_failure(kProgram, why);
}

int finish_output(int status) {
  return fdkeys::finish_output(kProgram, status);
}

// A refused option value: "--OPTION: WHY".
std::string value_refused(const std::string& option, const std::string& why) {
  // The option is passed without its dashes, which are added here.
  return "--" + option + ": " + why;
}

int run(int argc, char** argv) {
  // Comes before everything else, so that the reads and the search below can be stopped through
  // interrupted().
  fdkeys::catch_interrupts(kProgram);
  const fdkeys::parse_result parsed = fdkeys::parse_command_line(argc, argv);
  if (const std::optional<int> status =
          fdkeys::answer_before_running(kProgram, parsed)) {
    return *status;
  }
  const fdkeys::command_line& options = parsed.options;

  fdkeys::analysis_request request;
  // This name heads the warning and error lines, so a place in standard input reads "<stdin>:3:5"
  // and not "-:3:5".
  request.source_name = options.file == "-" ? "<stdin>" : options.file;
  request.relation = options.relation;
  request.closures = options.closures;
  request.check = options.check;
  request.keys_only = options.keys_only;
  request.explain = options.explain;
  request.max_keys = options.max_keys;
  request.notation = options.notation;
  request.sql = options.sql;
  request.decomposition = options.decomposition;
  request.dialect = options.dialect;
  request.sql_table = options.table;
  request.implications = options.implications;
  request.projection = options.projection;
  // A malformed value is refused before anything is read.
  if (const std::optional<fdkeys::value_refusal> bad =
          fdkeys::option_value_error(request)) {
    return fail(value_refused(bad->option, bad->reason));
  }

  // Shared by the reads below, all of which come before the first write to standard output, so its
  // message holds for each.
  const auto interrupted_reading = [] {
    std::cerr << "fdnormal: interrupted while reading; nothing was written\n";
    return fdkeys::interrupted_status();
  };
  fdkeys::input_result input = fdkeys::read_input(options.file);
  if (input.interrupted) return interrupted_reading();
  if (!input.ok) return fail(input.error);
  request.input = std::move(input.text);
  if (options.types_file) {
    fdkeys::input_result types = fdkeys::read_input(*options.types_file);
    if (types.interrupted) return interrupted_reading();
    if (!types.ok) return fail(types.error);
    request.sql_types = std::move(types.text);
    request.sql_types_source = *options.types_file;
  }
  if (options.equivalent) {
    const std::string& second = *options.equivalent;
    // Standard input can be read to its end only once; with "-" for both, the second read would
    // find nothing left.
    if (second == "-" && options.file == "-") {
      return fail(
          "--equivalent: standard input is already the input; give "
          "FILE or FILE2 as a file");
    }
    fdkeys::input_result other = fdkeys::read_input(second);
    if (other.interrupted) return interrupted_reading();
    if (!other.ok) return fail(other.error);
    request.equivalent_input = std::move(other.text);
    request.equivalent_name = second == "-" ? "<stdin>" : second;
  }

  // Shown only on a terminal and without --quiet, so that redirected error output stays free of
  // it.
  fdkeys::progress_line progress(
      stderr, !options.quiet && ::isatty(STDERR_FILENO) != 0);
  // A memory option of 0 selects the default limit. The limit chosen is kept in the request, so
  // the out-of-memory message below can name it.
  request.memory_limit =
      options.memory != 0 ? options.memory : fdkeys::default_memory_limit();
  // Lives outside the callback because the messages after the search need the last count it
  // reported; it stays 0 if the callback is never called.
  std::size_t keys_found = 0;
  // Returning false asks the search to stop. Both captures are references to locals that outlive
  // the analyse call.
  request.progress = [&progress, &keys_found](std::size_t found) {
    keys_found = found;
    progress.update(found);
    return !fdkeys::interrupted();
  };
  // With neither --json nor --sql only the first flag is true; --json alone turns the first off
  // and the second on, and --sql alone leaves both off.
  const fdkeys::analysis_outcome outcome =
      fdkeys::analyse(request, !options.json && !options.sql, options.json);
  // Ends the progress line before the messages below go to the same stream.
  progress.finish();
  // Tested before the outcome is looked at: the callback stops the search on an interrupt, and the
  // branches below give other reasons for stopping.
  if (fdkeys::interrupted()) {
    // The keys found so far are written, marked, as --max-keys leaves them;
    // a report is not written at all.
    const bool listed = options.keys_only && !options.json;
    if (listed) {
      std::cout << outcome.text << "# incomplete: interrupted after "
                << fdkeys::count_text(keys_found)
                << (keys_found == 1 ? " key\n" : " keys\n");
      // This path returns without finish_output, so the list is flushed here, ahead of the message
      // on standard error.
      std::cout.flush();
    }
    std::cerr << "fdnormal: interrupted after "
              << fdkeys::count_text(keys_found)
              << (keys_found == 1 ? " key; " : " keys; ")
              << (listed ? "the key list is incomplete" : "nothing was written")
              << "\n";
    return fdkeys::interrupted_status();
  }
  // Unlike an interrupted --keys run, this writes none of the keys found, only their number.
  if (outcome.keys_out_of_memory) {
    return fail("the key search needs more memory than --memory allows (" +
                fdkeys::memory_size_text(request.memory_limit) + ") after " +
                fdkeys::count_text(keys_found) + " keys; try --max-keys N");
  }

  // How a textbook notation was read, once, before anything else it says.
  if (!outcome.notation_summary.empty()) {
    std::cerr << "fdnormal: " << outcome.notation_summary << "\n";
  }

  // --keys speaks as keyfind does, on both streams: the reader's own
  // notices; the report warns with the place instead.
  if (options.keys_only) {
    std::cerr << outcome.reader_notices;
  } else {
    // Like a compiler's error limit: a text full of traps (random bytes)
    // would otherwise bury the report's one line of status.
    constexpr std::size_t kShownWarnings = 100;
    // With 130 warnings, 100 are printed and one more line says that 30 are not shown.
    const std::size_t shown = std::min(outcome.warnings.size(), kShownWarnings);
    for (std::size_t i = 0; i < shown; ++i) {
      std::cerr << fdkeys::warning_line(request.source_name,
                                        outcome.warnings[i])
                << "\n";
    }
    if (outcome.warnings.size() > shown) {
      std::cerr << "fdnormal: " << outcome.warnings.size() - shown
                << " more warnings not shown\n";
    }
    // The second dependency set has a limit of its own and its lines carry its own name, so a
    // flood of warnings from the first input cannot hide these.
    const std::size_t second_shown =
        std::min(outcome.equivalent_warnings.size(), kShownWarnings);
    for (std::size_t i = 0; i < second_shown; ++i) {
      std::cerr << fdkeys::warning_line(request.equivalent_name,
                                        outcome.equivalent_warnings[i])
                << "\n";
    }
    if (outcome.equivalent_warnings.size() > second_shown) {
      std::cerr << "fdnormal: "
                << outcome.equivalent_warnings.size() - second_shown
                << " more warnings not shown\n";
    }
  }
  // Each case but ok returns, so the result is written only after an analysis that succeeded. The
  // warnings are already out by now and appear even when an error follows.
  switch (outcome.status) {
    case fdkeys::analysis_status::ok:
      break;
    case fdkeys::analysis_status::notation_error:
      std::cerr << request.source_name << ":" << outcome.error_line << ":"
                << outcome.error_column << ": error: " << outcome.error << "\n";
      return fdkeys::exit_incomplete_input;
    case fdkeys::analysis_status::incomplete_input:
      std::cerr << "fdnormal: " << outcome.error << "\n";
      return fdkeys::exit_incomplete_input;
    case fdkeys::analysis_status::bad_request:
      // An error caused by an option's value is given in the same "--OPTION: WHY" form as one
      // refused before reading.
      return fail(outcome.error_of_value
                      ? value_refused(outcome.error_option, outcome.error)
                      : outcome.error);
  }
  // Checked before anything is written to standard output, so failed SQL leaves it empty.
  if (options.sql && !outcome.sql_error.empty()) {
    return fail(
        outcome.sql_error_option.empty()
            ? outcome.sql_error
            : value_refused(outcome.sql_error_option, outcome.sql_error));
  }
  // When both are set, --json wins over --sql.
  std::cout << (options.json  ? outcome.json
                : options.sql ? outcome.sql
                              : outcome.text);
  // A list cut short by --max-keys still counts as success and goes on to exit_ok. The mark on
  // standard output is for the plain key list alone, since an extra line would spoil JSON; the
  // notice on standard error is given either way.
  if (!outcome.keys_complete) {
    if (options.keys_only && !options.json) {
      // Marked on standard output too, where a saved list keeps the mark;
      // no key line starts with '#'.
      std::cout << "# incomplete: the search stopped after " << options.max_keys
                << (options.max_keys == 1 ? " key\n" : " keys\n");
    }
    std::cerr << "fdnormal: the key search stopped after " << options.max_keys
              << (options.max_keys == 1 ? " key" : " keys")
              << " (--max-keys); the list is incomplete\n";
  }
  return finish_output(fdkeys::exit_ok);
}

}  // namespace

int main(int argc, char** argv) {
  return fdkeys::run_main(kProgram, run, argc, argv);
}
