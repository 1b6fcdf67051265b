// json_writer.cpp - Each member an nlohmann::json value, dumped in the
// contract's order.

#include "analysis/json_writer.h"

#include <nlohmann/json.hpp>

#include "analysis/wording.h"

namespace fdkeys {

namespace {

using json = nlohmann::ordered_json;

// Serves one report: write() appends to out_ and then moves it away, so a second document needs a
// new object. The report is held by reference and must outlive this object.
class json_report {
 public:
  explicit json_report(const report& r)
      : report_(r), writer_(r.relation), steps_(explain_report(r)) {}

  // Each member is built and written in turn, so that no more than one
  // section's tree is held at a time (the dependency lists can be long).
  std::string write(const std::vector<notation_warning>* warnings,
                    const json_input* input) {
    const bool complete = report_.keys.complete;
    // Written under no condition, so out_ is never empty when the closing brace is added. Without
    // an input the notation is given as braces.
    member("notation",
           notation_word(input ? input->notation : notation_kind::braces));
    // For the names notation the member is present even when no word was renamed, or renamed is
    // null: it is then an empty array. For the other notations it is left out.
    if (input && input->notation == notation_kind::names) {
      json names = json::array();
      if (input->renamed) {
        for (const renamed_attribute& r : *input->renamed) {
          names.push_back({{"name", r.name}, {"original", r.original}});
        }
      }
      member("names", names);
    }
    if (!report_.keys_only) {
      member("relation", set(report_.relation.all()));
      member("dependencies", dependencies(report_.relation.dependencies()));
    }
    member("keys", sets(report_.keys.keys));
    // When this is false, the keys array above holds only those found before the search stopped.
    member("keys_complete", complete);
    if (!report_.keys_only) {
      // An unset optional becomes JSON null, which a reader can tell from an empty array: null
      // means there is no answer, [] means the set has no members.
      member("prime", report_.prime ? set(report_.prime->prime) : json());
      member("nonprime", report_.prime ? set(report_.prime->nonprime) : json());
      if (!report_.closures.empty()) member("closures", closures());
      member("minimal_cover", dependencies(report_.minimal_cover));
      const normal_form_result& form = report_.normal_form;
      member("normal_form",
             form.form ? json(normal_form_name(*form.form)) : json());
      member("violations", violations(form.violations));
      member("synthesis_3nf", report_.synthesis
                                  ? parts(report_.synthesis->parts, true, false)
                                  : json());
      member("decomposition_bcnf", decomposition());
      if (report_.check) member("check", check());
      // Sections that depend on an option are left out when not asked for, unlike the sections
      // above, which stay and turn null when they have no value.
      if (!report_.implications.empty()) {
        member("implications", implications());
      }
      if (report_.equivalence) member("equivalence", equivalence());
      if (report_.projection) member("projection", projection());
    }
    // analyse() passes a null sql both when no script was asked for and when writing it failed, so
    // the member appears only beside a script that was written.
    if (input && input->sql) member("sql", *input->sql);
    if (report_.explain) member("explanation", explanation_member());
    if (warnings) member("warnings", warning_list(*warnings));
    out_ += "}\n";
    // out_ is a member, not a local, so without the move the whole text would be copied on return.
    return std::move(out_);
  }

 private:
  // Names come out in ascending attribute id. Starting from json::array() matters for the empty
  // set: a default json value would be written as null instead of [].
  json set(const attribute_set& x) const {
    json names = json::array();
    for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
      names.push_back(writer_.name(a));
    }
    return names;
  }
  json sets(const std::vector<attribute_set>& list) const {
    json out = json::array();
    for (const attribute_set& x : list) out.push_back(set(x));
    return out;
  }
  json dependencies(const dependency_list& list) const {
    json out = json::array();
    for (const dependency& d : list) {
      // The library reads a braced list of pairs that each begin with a string as an object, and
      // ordered_json keeps lhs ahead of rhs.
      out.push_back({{"lhs", set(d.lhs)}, {"rhs", set(d.rhs)}});
    }
    return out;
  }
  json closures() const {
    json out = json::array();
    for (const closure_answer& answer : report_.closures) {
      out.push_back({{"of", set(answer.of)}, {"closure", set(answer.closure)}});
    }
    return out;
  }
  json violations(const std::vector<violation>& list) const {
    json out = json::array();
    for (const violation& v : list) {
      out.push_back({{"form", normal_form_name(v.form)},
                     {"lhs", set(v.lhs)},
                     {"rhs", json::array({writer_.name(v.rhs)})},
                     {"reason", violation_reason(writer_, v)}});
    }
    return out;
  }
  // Shared by three sections: the synthesis asks for each part's dependencies, the check for its
  // normal form, the BCNF decomposition for neither.
  json parts(const std::vector<relation_part>& list, bool with_dependencies,
             bool with_form) const {
    json out = json::array();
    for (const relation_part& part : list) {
      json item = json::object();
      item["attributes"] = set(part.attributes);
      item["keys"] = sets(part.keys);
      // Only where the search inside the part ran out of budget.
      if (!part.keys_complete) item["keys_complete"] = false;
      if (with_dependencies)
        item["dependencies"] = dependencies(part.dependencies);
      if (with_form) {
        item["normal_form"] =
            part.form ? json(normal_form_name(*part.form)) : json();
      }
      out.push_back(std::move(item));
    }
    return out;
  }
  json decomposition() const {
    const bcnf_result& result = report_.decomposition.result;
    json out = json::object();
    out["relations"] = parts(result.parts, false, false);
    out["lost"] = dependencies(result.lost);
    out["exact"] = result.exact;
    return out;
  }
  json check() const {
    const check_section& check = *report_.check;
    json out = json::object();
    out["relations"] = parts(check.parts, false, true);
    out["lossless"] = check.lossless;
    out["lost"] = dependencies(check.lost);
    return out;
  }
  json implications() const {
    json out = json::array();
    for (const implication_answer& answer : report_.implications) {
      json item = json::object();
      item["lhs"] = set(answer.goal.lhs);
      item["rhs"] = set(answer.goal.rhs);
      item["holds"] = answer.holds;
      item["closure"] = set(answer.closure.result);
      // A goal that does not hold has no proof member at all, and its closure shows what the left
      // side does reach. With no dependencies, A -> B gives lhs ["A"], rhs ["B"], holds false,
      // closure ["A"].
      if (answer.holds) {
        json proof = json::array();
        for (const proof_line& line : answer.proof) {
          json step = json::object();
          step["lhs"] = set(line.line.lhs);
          step["rhs"] = set(line.line.rhs);
          step["rule"] = proof_rule_name(line.rule);
          step["uses"] = line.uses;
          if (line.rule == proof_rule::augmentation)
            step["with"] = set(line.with);
          proof.push_back(std::move(step));
        }
        item["proof"] = std::move(proof);
      }
      out.push_back(std::move(item));
    }
    return out;
  }
  json equivalence() const {
    const equivalence_section& e = *report_.equivalence;
    // These dependencies are sets over e.both, not over the report's relation. Their ids must be
    // named through this writer; set() would look them up in writer_.
    const notation_writer both(e.both);
    auto list = [&](const dependency_list& deps) {
      json out = json::array();
      for (const dependency& d : deps) {
        json lhs = json::array(), rhs = json::array();
        for (attribute_id a : d.lhs.members()) lhs.push_back(both.name(a));
        for (attribute_id a : d.rhs.members()) rhs.push_back(both.name(a));
        out.push_back({{"lhs", std::move(lhs)}, {"rhs", std::move(rhs)}});
      }
      return out;
    };
    json out = json::object();
    out["equivalent"] = e.answer.equivalent;
    out["first_not_implied"] = list(e.answer.first_not_implied);
    out["second_not_implied"] = list(e.answer.second_not_implied);
    return out;
  }
  json projection() const {
    const projection_section& p = *report_.projection;
    json out = json::object();
    out["attributes"] = set(p.result.attributes);
    out["dependencies"] = dependencies(p.result.dependencies);
    out["keys"] = sets(p.keys);
    out["normal_form"] = p.form ? json(normal_form_name(*p.form)) : json();
    // Only where a search ran out of budget, as for parts.
    if (!p.result.complete) out["complete"] = false;
    if (!p.keys_complete) out["keys_complete"] = false;
    return out;
  }
  // Takes its text from steps_, filled in the constructor. Inside the keys_only test, the optional
  // entries follow the same conditions as their sections in write(), so a new section needs its
  // condition in both places.
  json explanation_member() const {
    json out = json::object();
    if (!report_.closures.empty()) out["closures"] = steps_.closures;
    out["keys"] = steps_.keys;
    if (!report_.keys_only) {
      out["minimal_cover"] = steps_.minimal_cover;
      out["normal_form"] = steps_.normal_form;
      out["synthesis_3nf"] = steps_.synthesis_3nf;
      out["decomposition_bcnf"] = steps_.decomposition_bcnf;
      if (report_.check) out["check"] = steps_.check;
      if (!report_.implications.empty()) {
        out["implications"] = steps_.implications;
      }
      if (report_.equivalence) out["equivalence"] = steps_.equivalence;
      if (report_.projection) out["projection"] = steps_.projection;
    }
    return out;
  }
  static json warning_list(const std::vector<notation_warning>& warnings) {
    json out = json::array();
    for (const notation_warning& w : warnings) {
      out.push_back(
          {{"line", w.line}, {"column", w.column}, {"message", w.message}});
    }
    return out;
  }

  // Opens the object on the first call and puts a comma before each later member; write() adds the
  // closing brace. Two calls, for a number and a list, build {"a":1 and then {"a":1,"b":[]. The
  // name is dumped with the default strict handling of UTF-8, so it should stay a plain literal.
  // The value is written without indentation, and its non-ASCII characters are not escaped.
  void member(const char* name, const json& value) {
    out_ += out_.empty() ? "{" : ",";
    out_ += json(name).dump();
    out_ += ':';
    // An original name is bytes as typed: never let invalid UTF-8 throw.
    out_ += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }

  const report& report_;
  notation_writer writer_;
  explanation steps_;
  std::string out_;
};

}  // namespace

// A null warnings leaves that member out; a null input leaves out names and sql.
std::string write_json(const report& r,
                       const std::vector<notation_warning>* warnings,
                       const json_input* input) {
  // The temporary lasts until the full expression ends, and the text has been moved out of it by
  // then.
  return json_report(r).write(warnings, input);
}

}  // namespace fdkeys
