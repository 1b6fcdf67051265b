// text_writer.cpp - Sections separated by an empty line; --explain adds a
// "Steps" list after the section's own lines.

#include "analysis/text_writer.h"

#include "analysis/wording.h"

namespace fdkeys {

namespace {

// Builds the whole text in one string, out_, to which the section methods append. The constructor
// asks explain_report once for the step lists, and write() then calls the sections in their fixed
// order, each printing its own lines before its steps. Sets that stand on a line of their own go
// through append_line_set and keep the notation of the input, while sets inside a sentence go
// through writer_ in braces. Optional parts of the report are tested before use: a section that
// was not asked for prints nothing, one that could not be decided says why.
class text_report {
 public:
  explicit text_report(const report& r)
      : report_(r), writer_(r.relation), steps_(explain_report(r)) {}

  std::string write() {
    // The key lines go out with no heading and no steps, even with explain set, so the output is
    // nothing but one key a line.
    if (report_.keys_only) {
      for (const attribute_set& key : report_.keys.keys) line_set(key);
      // out_ is a member, so a plain return would copy it. The move gives the text away, which is
      // why write() is to be called once per object.
      return std::move(out_);
    }
    relation();
    dependencies();
    keys();
    prime();
    closures();
    cover();
    normal_form_section();
    synthesis();
    decomposition();
    check();
    implications();
    equivalence();
    projection();
    return std::move(out_);
  }

 private:
  // The empty line goes before a heading rather than after a section, so the text neither starts
  // nor ends with one.
  void heading(const std::string& title) {
    if (!out_.empty()) out_ += '\n';
    out_ += title;
    out_ += '\n';
  }
  void line(const std::string& text) {
    out_ += text;
    out_ += '\n';
  }
  // A set or a dependency on a line of its own is in the notation that was
  // read, so that the lines read back with it.
  void append_line_set(std::string& out, const attribute_set& x) const {
    // For attributes A and B, whose names need no quoting, the first branch writes `A, B` and the
    // second `{A,B}`.
    if (report_.names_notation) {
      writer_.append_names_set(out, x);
    } else {
      writer_.append_set(out, x);
    }
  }
  void append_line_dependency(std::string& out, const attribute_set& lhs,
                              const attribute_set& rhs) const {
    append_line_set(out, lhs);
    out += " -> ";
    append_line_set(out, rhs);
  }
  void line_set(const attribute_set& x) {
    append_line_set(out_, x);
    out_ += '\n';
  }
  // The closing '.' is written for an empty list too, which then is that line alone. The indent
  // goes before the '.' as well, so a list nested under a part stays aligned.
  void dependency_set(const dependency_list& list, const char* indent = "") {
    for (const dependency& d : list) {
      out_ += indent;
      append_line_dependency(out_, d.lhs, d.rhs);
      out_ += '\n';
    }
    out_ += indent;
    out_ += ".\n";
  }
  void steps(const std::vector<std::string>& lines) {
    if (!report_.explain || lines.empty()) return;
    out_ += "Steps:\n";
    for (const std::string& text : lines) line("  " + text);
  }
  // The shared wording for each answer that depends on having all the keys: prime and non-prime
  // attributes, the forms below BCNF, and the synthesis. The number is how many keys were found
  // before the search stopped.
  std::string undecided() const {
    return "not decided: it needs every key, and the key search stopped "
           "after " +
           std::to_string(report_.keys.keys.size()) + " (--max-keys)";
  }
  void keys_line(const std::vector<attribute_set>& keys, bool complete) {
    // These lines use braces whatever the input notation, since several keys share one line: {A}
    // and {B,C} give "  keys {A}, {B,C}".
    std::string text = keys.size() == 1 ? "  key " : "  keys ";
    const char* separator = "";
    for (const attribute_set& key : keys) {
      text += separator;
      writer_.append_set(text, key);
      separator = ", ";
    }
    if (!complete) text += " (the search stopped: there may be more)";
    line(text);
  }

  void relation() {
    heading("Relation");
    line_set(report_.relation.all());
  }
  // A section with nothing in it says so in its heading, so that the lines
  // under it still read back as the empty set ("." alone, or "{}").
  static std::string when_empty(bool empty, const std::string& title,
                                const char* none) {
    return empty ? title + ": " + none : title;
  }
  void dependencies() {
    heading(when_empty(report_.relation.dependencies().empty(), "Dependencies",
                       "none"));
    dependency_set(report_.relation.dependencies());
  }
  void keys() {
    const key_search_result& keys = report_.keys;
    const std::string count = std::to_string(keys.keys.size());
    heading(keys.complete
                ? "Candidate keys (" + count + ")"
                : "Candidate keys (the first " + count +
                      "; the search stopped there, the list is incomplete)");
    for (const attribute_set& key : keys.keys) line_set(key);
    steps(steps_.keys);
  }
  void prime() {
    // The pointer-like test comes first, so an undecided result gets the bare title and the line
    // under it gives the reason. "none" appears only when the set is known to be empty.
    heading(when_empty(report_.prime && report_.prime->prime.empty(),
                       "Prime attributes", "none"));
    if (!report_.prime) {
      line(undecided());
    } else {
      line_set(report_.prime->prime);
    }
    heading(when_empty(report_.prime && report_.prime->nonprime.empty(),
                       "Non-prime attributes",
                       "none, every attribute is prime"));
    if (!report_.prime) {
      line(undecided());
    } else {
      line_set(report_.prime->nonprime);
    }
  }
  void closures() {
    if (report_.closures.empty()) return;
    heading("Closures");
    for (std::size_t i = 0; i < report_.closures.size(); ++i) {
      const closure_answer& answer = report_.closures[i];
      line(writer_.set(answer.of) + "+ = " + writer_.set(answer.closure));
      // steps_.closures runs parallel to report_.closures when explain is on and is empty
      // otherwise, so the bound must be tested before indexing.
      if (i < steps_.closures.size()) steps(steps_.closures[i]);
    }
  }
  void cover() {
    heading(when_empty(report_.minimal_cover.empty(), "Minimal cover", "none"));
    dependency_set(report_.minimal_cover);
    steps(steps_.minimal_cover);
  }
  void normal_form_section() {
    const normal_form_result& result = report_.normal_form;
    heading("Normal form");
    // A missing form still tells something: the relation is known not to be in BCNF, and only the
    // choice among the lower forms needs the full key list.
    line(result.form ? normal_form_name(*result.form)
                     : "below BCNF; 1NF, 2NF or 3NF " + undecided());
    steps(steps_.normal_form);
    if (result.violations.empty()) return;
    // The heading takes its form from the first violation, so the list is expected to hold
    // violations of one form. front() needs the return on an empty list just above.
    const normal_form violated = result.violations.front().form;
    heading(std::string("Violations of ") + normal_form_name(violated));
    // The reasons are collected while the dependencies are written and printed later under "Why".
    // Mixing them in would break the dependency list, which has to run unbroken to its closing
    // '.'.
    std::vector<std::string> reasons;
    for (const violation& v : result.violations) {
      std::string text;
      // A violation has a single attribute on its right side, so it is put into a set of its own
      // to be written like any other dependency.
      attribute_set rhs = report_.relation.empty_set();
      rhs.insert(v.rhs);
      append_line_dependency(text, v.lhs, rhs);
      out_ += text;
      out_ += '\n';
      reasons.push_back(text + ": " + violation_reason(writer_, v) + ".");
    }
    out_ += ".\n";
    heading("Why");
    for (const std::string& reason : reasons) line(reason);
  }
  // Used for three sections: the synthesis shows each part's dependencies, the check shows each
  // part's normal form, and the BCNF decomposition shows neither. Parts are numbered from R1 in
  // list order.
  void parts(const std::vector<relation_part>& parts, bool with_dependencies,
             bool with_form) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const relation_part& part = parts[i];
      line("R" + std::to_string(i + 1) + " " + writer_.set(part.attributes));
      keys_line(part.keys, part.keys_complete);
      if (with_form) {
        line(std::string("  normal form ") +
             (part.form ? normal_form_name(*part.form)
                        : "not decided: the part is too large to check "
                          "exactly"));
      }
      if (with_dependencies) dependency_set(part.dependencies, "  ");
    }
  }
  void synthesis() {
    if (!report_.synthesis) {
      heading("3NF synthesis");
      line(undecided());
      return;
    }
    const auto& synthesis = *report_.synthesis;
    heading("3NF synthesis (" + std::to_string(synthesis.parts.size()) +
            (synthesis.parts.size() == 1 ? " relation)" : " relations)"));
    parts(synthesis.parts, true, false);
    steps(steps_.synthesis_3nf);
  }
  void decomposition() {
    const bcnf_result& result = report_.decomposition.result;
    heading("BCNF decomposition (" + std::to_string(result.parts.size()) +
            (result.parts.size() == 1 ? " relation)" : " relations)"));
    // The warning stands before the parts because it limits what the list claims. The exponent is
    // the configured part size, so a limit of 10 would print 2^10.
    if (!result.exact) {
      line(
          "not exact: a part was too large to search every subset of it "
          "for a violation (2^" +
          std::to_string(report_.limits.exact_part_size) +
          " subsets at most), so a part listed may not be in BCNF");
    }
    parts(result.parts, false, false);
    heading(when_empty(result.lost.empty(), "Lost dependencies",
                       "none, every dependency of the minimal cover is "
                       "preserved"));
    dependency_set(result.lost);
    steps(steps_.decomposition_bcnf);
  }
  void check() {
    if (!report_.check) return;
    const check_section& check = *report_.check;
    heading("Check (" + std::to_string(check.parts.size()) +
            (check.parts.size() == 1 ? " relation)" : " relations)"));
    parts(check.parts, false, true);
    line(check.lossless ? "lossless" : "not lossless");
    heading(when_empty(check.lost.empty(), "Lost dependencies",
                       "none, every dependency of the minimal cover is "
                       "preserved"));
    dependency_set(check.lost);
    steps(steps_.check);
  }

  void implications() {
    if (report_.implications.empty()) return;
    heading("Implications");
    for (std::size_t i = 0; i < report_.implications.size(); ++i) {
      const implication_answer& answer = report_.implications[i];
      const closure_trace& t = answer.closure;
      std::string text = writer_.dependency_text(answer.goal);
      if (answer.holds) {
        line(text + ": follows; " + writer_.set(t.start) +
             "+ = " + writer_.set(t.result));
        // Proof lines are numbered from 1, hence n + 1.
        for (std::size_t n = 0; n < answer.proof.size(); ++n) {
          line("  " + proof_line_text(writer_, answer.proof[n], n + 1));
        }
      } else {
        // The difference names just what is missing: for the goal {A} -> {B,C} with {A}+ = {A,B},
        // the line ends in "lacks {C}".
        line(text + ": does not follow; " + writer_.set(t.start) +
             "+ = " + writer_.set(t.result) + " lacks " +
             writer_.set(answer.goal.rhs - t.result));
      }
      if (i < steps_.implications.size()) steps(steps_.implications[i]);
    }
  }
  void equivalence() {
    if (!report_.equivalence) return;
    const equivalence_section& e = *report_.equivalence;
    // The dependencies of this section belong to the schema e.both, so attribute numbers must be
    // turned into names there. Using writer_, which is tied to the report's relation, could give
    // wrong names.
    const notation_writer both(e.both);
    heading("Equivalence");
    line(e.answer.equivalent
             ? "equivalent: each set implies every dependency of the other"
             : "not equivalent");
    heading("Not implied by the second set");
    for (const dependency& d : e.answer.first_not_implied) {
      line(both.dependency_text(d));
    }
    // Both lists are closed by '.' even when empty, so an empty heading followed by '.' means that
    // every dependency is implied.
    line(".");
    heading("Not implied by the input");
    for (const dependency& d : e.answer.second_not_implied) {
      line(both.dependency_text(d));
    }
    line(".");
    steps(steps_.equivalence);
  }
  void projection() {
    if (!report_.projection) return;
    const projection_section& p = *report_.projection;
    heading("Projection");
    line_set(p.result.attributes);
    keys_line(p.keys, p.keys_complete);
    line(std::string("  normal form ") +
         (p.form ? normal_form_name(*p.form)
                 : "not decided: the set is too large to check exactly"));
    heading("Dependencies of the projection");
    // Said before the list, since a reader who takes the dependencies as the full projection would
    // be wrong when the search ran out of budget.
    if (!p.result.complete) {
      line(
          "not complete: the search for left sides stopped at its budget "
          "of closures; the dependencies listed hold, but there may be more");
    }
    dependency_set(p.result.dependencies);
    steps(steps_.projection);
  }

  // Held by reference, so the report must outlive this object.
  const report& report_;
  notation_writer writer_;
  explanation steps_;
  std::string out_;
};

}  // namespace

// The temporary lives until the end of the full expression, and its text is moved out before then.
std::string write_text(const report& r) { return text_report(r).write(); }

}  // namespace fdkeys
