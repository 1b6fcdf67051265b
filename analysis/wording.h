// wording.h - How the report says things: sets and dependencies in the
// notation, the reason of each violation, and the steps of --explain as
// sentences. Shared by the text and JSON writers, so both say the same.

#ifndef FDKEYS_ANALYSIS_WORDING_H_
#define FDKEYS_ANALYSIS_WORDING_H_

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/report.h"

namespace fdkeys {

/// Writes the schema's sets and dependencies in the notation. A name that
/// is not a notation name (one read in the names notation) is written as
/// the names notation writes it, quoted where it must be.
class notation_writer {
 public:
  explicit notation_writer(const schema& s) : schema_(s) {}

  void append_name(std::string& out, attribute_id a) const;
  /// In the names notation: "a, b", the empty set "{}".
  void append_names_set(std::string& out, const attribute_set& x) const;
  void append_set(std::string& out, const attribute_set& x) const;
  void append_dependency(std::string& out, const dependency& d) const;
  [[nodiscard]] std::string set(const attribute_set& x) const;  // {A,B}
  [[nodiscard]] std::string dependency_text(const dependency& d) const;
  [[nodiscard]] const std::string& name(attribute_id a) const {
    return schema_.name(a);
  }
  /// The name as prose writes it (append_name).
  [[nodiscard]] std::string written(attribute_id a) const {
    std::string out;
    append_name(out, a);
    return out;
  }
  [[nodiscard]] const schema& relation() const { return schema_; }

 private:
  const schema& schema_;
};

/// Why v breaks its form, as one sentence without a final full stop.
std::string violation_reason(const notation_writer& w, const violation& v);

/// A closure on one line, as worked by hand: "{A}+ = {A,B,D}: {A} -> {B}
/// adds {B}, {B} -> {D} adds {D}".
std::string trace_text(const notation_writer& w, const closure_trace& t);

/// Line `number` of a derivation: "3. {A} -> {D} (transitivity of 1 and 2)".
std::string proof_line_text(const notation_writer& w, const proof_line& line,
                            std::size_t number);

/// The steps of every section, one sentence a line.
struct explanation {
  std::vector<std::vector<std::string>> closures;  // one list per answer
  std::vector<std::string> keys;
  std::vector<std::string> minimal_cover;
  std::vector<std::string> normal_form;
  std::vector<std::string> synthesis_3nf;
  std::vector<std::string> decomposition_bcnf;
  std::vector<std::string> check;
  std::vector<std::vector<std::string>> implications;  // one list per answer
  std::vector<std::string> equivalence;
  std::vector<std::string> projection;
};

explanation explain_report(const report& r);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_WORDING_H_
