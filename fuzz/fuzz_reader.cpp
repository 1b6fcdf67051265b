// fuzz_reader.cpp - The notation readers on arbitrary bytes.
//
// Whatever the bytes, reading ends (at the terminator or the end of the
// input), fails only at the end of the input, keeps names of 1 to 80 name
// characters, reports only well-formed truncation notices, and what it read
// writes out in a form that reads back as an equal set with no notice.
// The textbook notations end too, auto reads every text the braces reader
// reads as braces, and what they make of a text is braces text without
// traps: read to its end, no notice, no warning, notation names only; the
// names notation's names as written, quoted where they must be, read back
// as the same names.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "analysis/notation_reader.h"
#include "analysis/notation_warnings.h"
#include "engine/from_text.h"
#include "engine/notation_names.h"
#include "fuzz_check.h"
#include "library/atssetio.h"
#include "library/attrio.h"
#include "library/fdsetio.h"
#include "oracle.h"

using fdkeys::is_name_char;
using fdkeys::kMaxNameLength;

namespace {

std::stringbuf& notices() { return caught_cerr(); }

// Every notice is "Token truncated to " + 80 name characters + "\n".
bool notices_well_formed(const std::string& text) {
  static const std::string lead = "Token truncated to ";
  const std::size_t line = lead.size() + kMaxNameLength + 1;
  if (text.size() % line != 0) return false;
  for (std::size_t at = 0; at < text.size(); at += line) {
    if (text.compare(at, lead.size(), lead) != 0) return false;
    for (std::size_t i = at + lead.size(); i < at + line - 1; ++i) {
      if (!is_name_char(text[i])) return false;
    }
    if (text[at + line - 1] != '\n') return false;
  }
  return true;
}

bool names_well_formed(const oracle::names& side) {
  for (const std::string& name : side) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name) {
      if (!is_name_char(c)) return false;
    }
  }
  return true;
}

// A stream that stopped early has reached the end; one that did not stands
// right after its terminator.
void check_stop(std::istringstream& in, const std::string& text, char end) {
  if (in.fail()) {
    FUZZ_CHECK(in.eof());
    return;
  }
  const std::streamoff at = in.tellg();
  FUZZ_CHECK(at > 0);
  FUZZ_CHECK(text[static_cast<std::size_t>(at) - 1] == end);
}

template <class S>
S read_back(const std::string& text) {
  S s;
  std::istringstream in(text);
  in >> s;
  FUZZ_CHECK(!in.fail());
  return s;
}

template <class S>
std::string written(const S& s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

void dependency_set(const std::string& text) {
  notices().str("");
  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  check_stop(in, text, '.');
  FUZZ_CHECK(notices_well_formed(notices().str()));
  for (const oracle::dependency& d : oracle::from_model(fs)) {
    FUZZ_CHECK(names_well_formed(d.left) && names_well_formed(d.right));
  }

  notices().str("");
  const std::string form = written(fs);
  const func_dep_set again = read_back<func_dep_set>(form + ".");
  FUZZ_CHECK(again == fs);
  FUZZ_CHECK(written(again) == form);
  FUZZ_CHECK(notices().str().empty());
}

void set_of_sets(const std::string& text) {
  notices().str("");
  attribute_set_set ss;
  std::istringstream in(text);
  in >> ss;
  check_stop(in, text, '#');
  FUZZ_CHECK(notices_well_formed(notices().str()));

  notices().str("");
  const std::string form = written(ss);
  const attribute_set_set again = read_back<attribute_set_set>(form + "#");
  FUZZ_CHECK(again == ss);
  FUZZ_CHECK(written(again) == form);
  FUZZ_CHECK(notices().str().empty());
}

// The names as written, each as the names notation writes it, read back
// to the same names in the same order.
void names_read_back(const fdkeys::notation_reading& r) {
  std::string text;
  for (const fdkeys::renamed_attribute& n : r.as_written) {
    FUZZ_CHECK(!n.original.empty());
    for (char c : n.original) {
      const auto u = static_cast<unsigned char>(c);
      FUZZ_CHECK(u >= 0x20 && u != 0x7f);
    }
    text += text.empty() ? "" : ", ";
    text += fdkeys::names_notation_text(n.original);
  }
  if (text.empty()) return;
  text += " -> {}\n.";
  const fdkeys::notation_reading again = fdkeys::read_notation(text, "names");
  FUZZ_CHECK(again.ok && again.kind == fdkeys::notation_kind::names);
  FUZZ_CHECK(again.as_written.size() == r.as_written.size());
  for (std::size_t i = 0; i < r.as_written.size(); ++i) {
    FUZZ_CHECK(again.as_written[i].original == r.as_written[i].original);
  }
}

void notations(const std::string& text) {
  notices().str("");
  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  const bool braces_reads = !in.fail();
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;

  for (const char* choice : {"braces", "auto", "letters", "names"}) {
    const fdkeys::notation_reading r = fdkeys::read_notation(text, choice);
    const std::string asked = choice;
    if (asked == "braces" || (asked == "auto" && braces_reads)) {
      FUZZ_CHECK(r.ok && r.kind == fdkeys::notation_kind::braces);
      FUZZ_CHECK(r.braces_text.empty() && r.hint.empty());
      continue;
    }
    if (!r.ok) {
      FUZZ_CHECK(r.line >= 1 && r.line <= lines && r.column >= 1);
      FUZZ_CHECK(!r.error.empty());
      continue;
    }
    if (r.kind == fdkeys::notation_kind::braces) {
      FUZZ_CHECK(asked == "auto");
      continue;
    }
    FUZZ_CHECK(asked == "auto" || asked == fdkeys::notation_word(r.kind));
    notices().str("");
    func_dep_set made;
    std::istringstream again(r.braces_text);
    again >> made;
    FUZZ_CHECK(!again.fail());
    FUZZ_CHECK(again.tellg() ==
               static_cast<std::streamoff>(r.braces_text.size() - 1));
    FUZZ_CHECK(notices().str().empty());
    FUZZ_CHECK(fdkeys::scan_notation(r.braces_text).warnings.empty());
    for (const oracle::dependency& d : oracle::from_model(made)) {
      for (const oracle::names* side : {&d.left, &d.right}) {
        for (const std::string& name : *side) {
          FUZZ_CHECK(fdkeys::is_notation_name(name));
          if (r.kind == fdkeys::notation_kind::letters) {
            FUZZ_CHECK(name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z');
          }
        }
      }
    }
    for (const fdkeys::renamed_attribute& n : r.renamed) {
      FUZZ_CHECK(n.name != n.original && fdkeys::is_notation_name(n.name));
    }
    if (r.has_lists) {  // by name: the schema of the braces text
      const fdkeys::text_reading read = fdkeys::schema_from_text(r.braces_text);
      const fdkeys::schema direct = fdkeys::schema_from_lists(r.lists);
      FUZZ_CHECK(read.complete && direct.names() == read.relation.names());
      FUZZ_CHECK(direct.dependencies() == read.relation.dependencies());
    }
    if (r.kind == fdkeys::notation_kind::names) names_read_back(r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dependency_set(text);
  set_of_sets(text);
  if (size <= 4096) notations(text);  // the properties do not grow with it
  return 0;
}
