// main.cpp - fdexercise: normalisation exercises on standard output, or one
// file each in --output-dir.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/program_main.h"
#include "exercise/exercise.h"
#include "fdexercise/exercise_options.h"

namespace {

// Parses the arguments, settles the seed, makes the whole sheet and only then writes it, either to
// standard output or as one file per exercise. An impossible request or a failed search therefore
// ends with a message before any exercise is written. Both routes take the same texts and, when
// they succeed, end in finish_output.
constexpr const char* kProgram = "fdexercise";

int fail(const std::string& why) {
  return fdkeys::report_failure(kProgram, why);
}

int finish_output(int status) {
  return fdkeys::finish_output(kProgram, status);
}

// exercise-07.fd on a sheet of 10 or more, so that names sort by number.
std::string file_name(std::size_t number, std::size_t count) {
  // Pads with zeros to the width of count: 7 of 12 gives "exercise-07.fd", 7 of 9 gives
  // "exercise-7.fd". The number must not have more digits than count, or the unsigned subtraction
  // wraps.
  std::string digits = std::to_string(number);
  const std::size_t width = std::to_string(count).size();
  return "exercise-" + std::string(width - digits.size(), '0') + digits + ".fd";
}

// Each file whole or not at all: written beside its name, then renamed.
int write_files(const std::filesystem::path& dir,
                const std::vector<std::string>& texts) {
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(dir, error);
  if (error) {
    return fail("cannot make folder '" + dir.string() +
                "': " + error.message());
  }
  // Printed only after the last file is in place, so a failure partway lists no names, though
  // files already renamed stay.
  std::string names;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::filesystem::path path = dir / file_name(i + 1, texts.size());
    std::filesystem::path partial = path;
    partial += ".partial";
    {
      // The inner block closes the stream before the file is renamed.
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << texts[i];
      // Pushes the buffered bytes out, so that a failed write shows in the stream state tested
      // next.
      out.flush();
      if (!out) {
        std::filesystem::remove(partial, error);
        return fail("cannot write '" + path.string() + "'");
      }
    }
    // Replaces an earlier file of the same name.
    std::filesystem::rename(partial, path, error);
    if (error) {
      std::filesystem::remove(partial, error);
      return fail("cannot write '" + path.string() + "': " + error.message());
    }
    names += path.string() + "\n";
  }
  std::cout << names;
  return finish_output(fdkeys::exit_ok);
}

int run(int argc, char** argv) {
  const fdkeys::exercise_parse_result parsed =
      fdkeys::parse_exercise_command_line(argc, argv);
  if (const std::optional<int> status =
          fdkeys::answer_before_running(kProgram, parsed)) {
    return *status;
  }
  // A copy, because parsed is const and the seed may still be filled in.
  fdkeys::exercise_request request = parsed.options.request;
  if (!parsed.options.seed_given) {
    // A fresh sheet each time; the prose names the seed, so it can be made
    // again.
    request.seed = static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
  }
  if (const std::string why = fdkeys::impossible_request(request);
      !why.empty()) {
    return fail("no schema has these properties: " + why);
  }
  const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(request);
  if (!sheet.ok) return fail(sheet.error);

  std::vector<std::string> texts;
  for (const fdkeys::exercise& e : sheet.exercises) {
    texts.push_back(fdkeys::exercise_text(e, request.seed));
  }
  if (parsed.options.output_dir) {
    return write_files(*parsed.options.output_dir, texts);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The separator goes before each text but the first, so a single exercise has no empty line
    // around it.
    std::cout << (i > 0 ? "\n" : "") << texts[i];
  }
  return finish_output(fdkeys::exit_ok);
}

}  // namespace

int main(int argc, char** argv) {
  return fdkeys::run_main(kProgram, run, argc, argv);
}
