// json_schema_check.h - The part of JSON Schema that tests/fdnormal.schema.json
// uses, checked with nlohmann-json: type (one or a list), enum, const,
// properties, required, additionalProperties: false, items, minItems,
// maxItems, uniqueItems, minimum, minLength, pattern, and "$ref" into
// "#/$defs/".
// Anything else in a schema is an error, so the schema cannot silently ask
// for more than is checked.

#ifndef FDKEYS_TESTS_JSON_SCHEMA_CHECK_H_
#define FDKEYS_TESTS_JSON_SCHEMA_CHECK_H_

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace schema_check {

using json = nlohmann::json;

// Walks a schema and a document side by side: visit() applies one rule to one value and calls
// itself for "$ref", members and items. What is wrong with the document is collected as text, one
// line per problem, while a schema that uses something unsupported throws std::runtime_error.
// check() writes to problems_ and may add to patterns_, so one validator must not be used by two
// threads at once.
class validator {
 public:
  explicit validator(json schema) : schema_(std::move(schema)) {}

  /// Every place where document breaks the schema, "" when none.
  std::string check(const json& document) {
    // Lets one validator check many documents; otherwise old problems would be reported again for
    // the next one.
    problems_.clear();
    visit(schema_, document, "$");
    return problems_;
  }

 private:
  // An unknown type name matches nothing, so it shows up as a type problem on the value. "integer"
  // goes by how the number was parsed: 1 is an integer, 1.0 is not, and "number" takes both.
  static bool has_type(const json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    return false;
  }

  void fail(const std::string& where, const std::string& what) {
    problems_ += where + ": " + what + "\n";
  }

  // The reference points into schema_, so nothing is copied. All text after the prefix is one key:
  // "#/$defs/name" gives the entry "name" under "$defs". A name not defined there makes at()
  // throw.
  const json& resolve(const std::string& ref) {
    static const std::string prefix = "#/$defs/";
    if (ref.compare(0, prefix.size(), prefix) != 0) {
      throw std::runtime_error("unsupported $ref " + ref);
    }
    return schema_.at("$defs").at(ref.substr(prefix.size()));
  }

  void visit(const json& rule, const json& value, const std::string& where) {
    static const std::set<std::string> known = {"$schema",
                                                "title",
                                                "description",
                                                "$defs",
                                                "$ref",
                                                "type",
                                                "enum",
                                                "const",
                                                "properties",
                                                "required",
                                                "additionalProperties",
                                                "items",
                                                "minItems",
                                                "maxItems",
                                                "uniqueItems",
                                                "minimum",
                                                "minLength",
                                                "pattern"};
    // Runs before any keyword is applied, so a rule with an unsupported keyword throws whether or
    // not the value would satisfy the rest of it.
    for (const auto& member : rule.items()) {
      if (known.count(member.key()) == 0) {
        throw std::runtime_error("unsupported schema keyword " + member.key());
      }
    }
    if (rule.contains("$ref")) {
      // The referenced rule is applied in addition to this one: the keywords beside "$ref" are
      // still checked afterwards.
      visit(resolve(rule["$ref"].get<std::string>()), value, where);
    }
    if (rule.contains("type")) {
      const json& type = rule["type"];
      bool ok = false;
      if (type.is_string()) {
        ok = has_type(value, type.get<std::string>());
      } else {
        // In a list one match is enough: ["array", "null"] accepts both an array and null.
        for (const json& t : type)
          ok = ok || has_type(value, t.get<std::string>());
      }
      if (!ok) {
        fail(where, "type is not " + type.dump() + ": " + value.dump());
        // The other keywords say little about a value of the wrong type, so one problem is
        // reported for it and not a string of them.
        return;
      }
    }
    if (rule.contains("enum")) {
      bool ok = false;
      for (const json& allowed : rule["enum"]) ok = ok || allowed == value;
      if (!ok)
        fail(where, value.dump() + " is not one of " + rule["enum"].dump());
    }
    if (rule.contains("const") && rule["const"] != value) {
      fail(where, value.dump() + " is not " + rule["const"].dump());
    }
    if (value.is_object()) {
      // A named object makes both arms of the choice below const json lvalues, so properties
      // refers to one of them without a copy.
      const json empty = json::object();
      const json& properties =
          rule.contains("properties") ? rule["properties"] : empty;
      // Independent of "properties": a name may be required without having a rule of its own.
      if (rule.contains("required")) {
        for (const json& name : rule["required"]) {
          if (!value.contains(name.get<std::string>())) {
            fail(where, "missing member " + name.get<std::string>());
          }
        }
      }
      for (const auto& member : value.items()) {
        if (properties.contains(member.key())) {
          // Only members present in the document are visited; an absent one is a matter for
          // "required" alone. When the member has no rule, it is refused only if
          // "additionalProperties" is false, and leaving that keyword out allows it. A schema in
          // its place makes value() throw, since it does not convert to bool.
          visit(properties[member.key()], member.value(),
                where + "." + member.key());
        } else if (rule.value("additionalProperties", true) == false) {
          fail(where, "unexpected member " + member.key());
        }
      }
    }
    if (value.is_array()) {
      const std::size_t size = value.size();
      if (rule.contains("minItems") &&
          size < rule["minItems"].get<std::size_t>()) {
        fail(where, "fewer items than " + rule["minItems"].dump());
      }
      if (rule.contains("maxItems") &&
          size > rule["maxItems"].get<std::size_t>()) {
        fail(where, "more items than " + rule["maxItems"].dump());
      }
      if (rule.value("uniqueItems", false)) {
        // Items are compared by their dumped text. The json type keeps object members sorted by
        // name, so two objects differing only in member order count as repeated. For ["A","B","A"]
        // the third item is reported.
        std::set<std::string> seen;
        for (const json& item : value) {
          if (!seen.insert(item.dump()).second)
            fail(where, "repeated item " + item.dump());
        }
      }
      if (rule.contains("items")) {
        for (std::size_t i = 0; i < size; ++i) {
          visit(rule["items"], value[i], where + "[" + std::to_string(i) + "]");
        }
      }
    }
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (rule.contains("minLength") &&
          text.size() < rule["minLength"].get<std::size_t>()) {
        fail(where, "string shorter than " + rule["minLength"].dump());
      }
      // regex_search accepts a match anywhere in the text, so a pattern meant for the whole string
      // needs ^ and $: "[A-Z]+" alone accepts "a-B".
      if (rule.contains("pattern") &&
          !std::regex_search(text,
                             pattern(rule["pattern"].get<std::string>()))) {
        fail(where, value.dump() + " does not match " + rule["pattern"].dump());
      }
    }
    // Integers and fractions are both compared as double, and the minimum itself is allowed.
    if (value.is_number() && rule.contains("minimum") &&
        value.get<double>() < rule["minimum"].get<double>()) {
      fail(where, value.dump() + " is below " + rule["minimum"].dump());
    }
  }

  // Compiles each pattern on first use and keeps it, as the same rule is applied to many strings.
  // The returned reference stays valid because std::map does not move its entries when others are
  // added. A malformed pattern throws before anything is stored.
  const std::regex& pattern(const std::string& text) {
    auto at = patterns_.find(text);
    if (at == patterns_.end())
      at = patterns_.emplace(text, std::regex(text)).first;
    return at->second;
  }

  // Not changed after construction, which keeps the references held during a visit valid.
  json schema_;
  std::string problems_;
  std::map<std::string, std::regex> patterns_;
};

}  // namespace schema_check

#endif  // FDKEYS_TESTS_JSON_SCHEMA_CHECK_H_
