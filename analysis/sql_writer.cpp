// sql_writer.cpp - Names, creation order, joins and the text of the script.
//
// The script is one transaction. Tables are created so that a table comes
// after the tables whose primary key it holds; only a cycle of references
// (parts with equivalent keys) forces a foreign key to a later table, and
// that one is deferred to the commit (and in PostgreSQL added by ALTER
// TABLE once both tables exist). The tables are filled in the same order.

#include "analysis/sql_writer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "analysis/wording.h"
#include "engine/notation_names.h"
#include "library/program.h"  // printable: a line break would end a comment

namespace fdkeys {

namespace {

// PostgreSQL keeps 63 bytes of a name; names are made to fit it in both
// dialects, so that the two scripts name the same tables.
constexpr std::size_t kNameBytes = 63;
constexpr const char* kViewSuffix = "_joined";

// Only ASCII letters change. The bytes of other UTF-8 characters lie outside A to Z and pass
// through as they are, whatever the locale.
std::string fold_case(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// At most `bytes` bytes, never ending inside a UTF-8 character.
std::string cut_name(std::string name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  // name[end] is the first byte to be cut off. While it is a continuation byte (10xxxxxx), the cut
  // would split a character, so it moves back to that character's lead byte. With a limit of 63
  // and a two-byte character at offsets 62 and 63, end goes from 63 to 62 and the whole character
  // is dropped.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
    --end;
  }
  name.resize(end);
  return name;
}

// Names compared as both databases compare them: SQLite ignores ASCII case
// even in quoted names.
class name_pool {
 public:
  void reserve(const std::string& name) { taken_.insert(fold_case(name)); }
  // Gives the wanted name, or the first free one of name_2, name_3 and so on, and marks it as
  // taken. With "a" taken, "A" becomes "A_2". The suffix is put on a fresh cut of base each time,
  // so suffixes do not pile up and the limit holds: a base of 63 bytes is cut to at most 61 before
  // "_2" is added.
  std::string take(const std::string& wanted) {
    std::string base = cut_name(wanted, kNameBytes);
    std::string name = base;
    for (std::size_t n = 2; taken_.count(fold_case(name)) > 0; ++n) {
      const std::string suffix = "_" + std::to_string(n);
      name = cut_name(base, kNameBytes - suffix.size()) + suffix;
    }
    reserve(name);
    return name;
  }

 private:
  std::set<std::string> taken_;
};

// The members of x in the source's order.
std::vector<attribute_id> in_source_order(
    const attribute_set& x, const std::vector<std::size_t>& position) {
  // position is indexed by attribute id and needs an entry for each member of x.
  std::vector<attribute_id> out = x.members();
  std::sort(out.begin(), out.end(), [&](attribute_id a, attribute_id b) {
    return position[a] < position[b];
  });
  return out;
}

// Joins the key's columns with '_', so the key {A, B} gives "A_B". That is not unique, as a single
// column may be named A_B as well; plan_sql therefore passes the result through name_pool, which
// also cuts it to length.
std::string table_name_for(const schema& s, const attribute_set& key,
                           const std::vector<std::size_t>& position) {
  if (key.empty()) return "constants";
  std::string name;
  for (attribute_id a : in_source_order(key, position)) {
    if (!name.empty()) name += '_';
    name += s.name(a);
  }
  // SQLite keeps names starting with "sqlite_" for itself.
  if (fold_case(name.substr(0, 7)) == "sqlite_") name = "t_" + name;
  return name;
}

// Returns a pointer into the report, not a copy. The plan's tables keep pointers to these parts,
// so the report must outlive the plan and stay unchanged. Null is returned, with error set, when
// the 3NF synthesis is wanted but absent.
const std::vector<relation_part>* chosen_parts(const report& r,
                                               const sql_options& options,
                                               std::string& error) {
  if (options.decomposition == sql_decomposition::bcnf) {
    return &r.decomposition.result.parts;
  }
  if (!r.synthesis) {
    error =
        "the 3NF synthesis needs every candidate key, and --max-keys "
        "stopped the key search (--decomposition bcnf needs no keys)";
    return nullptr;
  }
  return &r.synthesis->parts;
}

// Looks at all of the part's keys, not just the one chosen as primary.
bool is_key_column(const relation_part& part, attribute_id a) {
  return std::any_of(part.keys.begin(), part.keys.end(),
                     [a](const attribute_set& k) { return k.contains(a); });
}

// Turns a finished plan into text, appending to out_ in the order of the script. It holds
// references to the report, the options and the plan, so these must outlive it, and the options
// must be the ones the plan was made with. write() moves the text out, so a writer serves for one
// call.
class script_writer {
 public:
  script_writer(const report& r, const sql_options& options,
                const sql_plan& plan)
      : report_(r), schema_(r.relation), options_(options), plan_(plan) {}

  std::string write() {
    header();
    if (options_.dialect == sql_dialect::sqlite) {
      out_ += "PRAGMA foreign_keys = ON;\n";
    }
    out_ += "BEGIN;\n";
    for (std::size_t i = 0; i < plan_.tables.size(); ++i) create_table(i);
    // Must follow the loop that creates the tables: these references point to tables later in the
    // plan, which PostgreSQL requires to exist.
    if (options_.dialect == sql_dialect::postgresql) late_foreign_keys();
    for (std::size_t i = 0; i < plan_.tables.size(); ++i) fill_table(i);
    view();
    out_ += "\nCOMMIT;\n";
    return std::move(out_);
  }

 private:
  std::string column(attribute_id a) const {
    return quote_identifier(schema_.name(a));
  }
  std::vector<attribute_id> ordered(const attribute_set& x) const {
    return in_source_order(x, plan_.position);
  }
  std::string columns(const attribute_set& x, const char* prefix = "") const {
    std::string list;
    for (attribute_id a : ordered(x)) {
      if (!list.empty()) list += ", ";
      list += prefix;
      list += column(a);
    }
    return list;
  }
  std::string notation(const attribute_set& x) const {
    return printable(notation_writer(schema_).set(x));
  }
  bool is_3nf() const {
    return options_.decomposition == sql_decomposition::synthesis_3nf;
  }
  // The report numbers parts R1, R2, ... in its own order.
  std::size_t report_number(const sql_table& t) const {
    const std::vector<relation_part>& parts =
        is_3nf() ? report_.synthesis->parts
                 : report_.decomposition.result.parts;
    // The subtraction is valid only while t.part points into the vector picked just above, which
    // holds when the plan came from the same report and options. The third part is R3 even if its
    // table is created first.
    return static_cast<std::size_t>(t.part - parts.data()) + 1;
  }

  void header() {
    const std::string dialect =
        options_.dialect == sql_dialect::sqlite ? "SQLite" : "PostgreSQL";
    out_ += std::string("-- The ") +
            (is_3nf() ? "3NF synthesis" : "BCNF decomposition") +
            " of the relation as " + dialect +
            " tables, written by fdnormal.\n";
    out_ += "-- Filled from the table " +
            printable(quoted_table(plan_.source)) + "; the view " +
            printable(quote_identifier(plan_.view)) + " joins them back.\n";
    out_ +=
        "-- One transaction: run it whole, stopping at the first error "
        "(sqlite3 -bail,\n"
        "-- psql -v ON_ERROR_STOP=1), and a refused row leaves nothing "
        "behind. Refused\n"
        "-- are a NULL in a key column (NOT NULL) and rows that break a "
        "dependency\n"
        "-- (PRIMARY KEY, UNIQUE).\n";
    // From a refusal to the rows behind it: the key names X, the refused
    // column A, and fddiscover lists the groups that break X -> A.
    out_ +=
        "-- The rows that break a refused key: fddiscover --check \"X -> A\" "
        "(X the key,\n-- A a column of its table) " +
        std::string(options_.dialect == sql_dialect::sqlite
                        ? "--sqlite DATABASE"
                        : "--postgres CONNINFO") +
        " --table '" + printable(options_.table) + "'.\n";
    if (!is_3nf()) {
      const bcnf_result& result = report_.decomposition.result;
      if (!result.exact) {
        out_ +=
            "-- Not exact: a part was too large to check exactly, so a table "
            "may not be\n-- in BCNF.\n";
      }
      if (!result.lost.empty()) {
        out_ +=
            "-- Not enforced: the decomposition loses these dependencies of "
            "the minimal\n-- cover; no key holds them, so the database does "
            "not check them.\n";
        const notation_writer words(schema_);
        for (const dependency& d : result.lost) {
          out_ += "--   " + printable(words.dependency_text(d)) + "\n";
        }
      }
    }
  }

  void create_table(std::size_t index) {
    const sql_table& t = plan_.tables[index];
    const relation_part& part = *t.part;
    out_ += "\n-- R" + std::to_string(report_number(t)) + " " +
            notation(part.attributes) + "\n";
    if (!part.keys_complete) {
      out_ +=
          "-- The search for its keys ran out of budget: further keys are "
          "not UNIQUE.\n";
    }
    out_ += "CREATE TABLE " + quote_identifier(t.name) + " (\n";
    // The column and constraint lines are collected first, so that the comma can be left off after
    // whichever turns out to be the last.
    std::vector<std::string> lines;
    for (attribute_id a : ordered(part.attributes)) {
      const auto type = options_.types.find(schema_.name(a));
      std::string line = "  " + column(a) + " " +
                         (type == options_.types.end() ? "TEXT" : type->second);
      // NOT NULL is written out because UNIQUE accepts repeated NULLs in both databases, and
      // SQLite lets most primary keys hold NULL too. The second test covers a part with an empty
      // key list, whose primary key is then all of its columns.
      if (is_key_column(part, a) || t.primary_key.contains(a)) {
        line += " NOT NULL";
      }
      lines.push_back(std::move(line));
    }
    // SQL has no PRIMARY KEY over zero columns, so for the empty key the clause is left out and
    // the index after the table does its work.
    if (!t.primary_key.empty()) {
      lines.push_back("  PRIMARY KEY (" + columns(t.primary_key) + ")");
    }
    for (const attribute_set& key : t.unique) {
      lines.push_back("  UNIQUE (" + columns(key) + ")");
    }
    // References are indexes into plan_.tables, which is in creation order, so a larger index
    // means a table that does not exist yet. SQLite accepts such a reference inside CREATE TABLE,
    // so it is written here as deferred; for PostgreSQL it is left to late_foreign_keys.
    for (std::size_t target : t.references) {
      const bool later = target > index;
      if (later && options_.dialect == sql_dialect::postgresql) continue;
      lines.push_back("  " + foreign_key(target, later));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out_ += lines[i] + (i + 1 < lines.size() ? ",\n" : "\n");
    }
    out_ += ");\n";
    if (t.primary_key.empty()) {
      // The empty key: at most one row, kept by an index on a constant.
      out_ += "CREATE UNIQUE INDEX " + quote_identifier(t.one_row_index) +
              " ON " + quote_identifier(t.name) + " ((0));\n";
    }
  }

  // Both column lists are the same: a table refers to another when it holds that table's primary
  // key columns, and the parts keep the relation's attribute names.
  std::string foreign_key(std::size_t target, bool deferred) const {
    const sql_table& to = plan_.tables[target];
    return "FOREIGN KEY (" + columns(to.primary_key) + ") REFERENCES " +
           quote_identifier(to.name) + " (" + columns(to.primary_key) + ")" +
           (deferred ? " DEFERRABLE INITIALLY DEFERRED" : "");
  }

  void late_foreign_keys() {
    bool any = false;
    for (std::size_t i = 0; i < plan_.tables.size(); ++i) {
      for (std::size_t target : plan_.tables[i].references) {
        // The counterpart of the skip in create_table: references to earlier tables are already
        // written there. A target equal to i does not occur, since plan_sql leaves out a part's
        // reference to itself.
        if (target < i) continue;
        if (!any) {
          out_ += "\n-- References in a cycle, checked at the commit.\n";
          any = true;
        }
        out_ += "ALTER TABLE " + quote_identifier(plan_.tables[i].name) +
                " ADD " + foreign_key(target, true) + ";\n";
      }
    }
  }

  void fill_table(std::size_t index) {
    const sql_table& t = plan_.tables[index];
    if (index == 0) out_ += "\n";
    // PostgreSQL assigns text to a typed column only with a cast (a CSV
    // file read as it is gives text), and its casts refuse a malformed
    // value. SQLite's column affinity converts only a well-formed number,
    // where its CAST would take the leading digits of '2026-06-04'.
    std::string values;
    // The values and the column list are both built from ordered(x), so they match by place. For a
    // column A typed INTEGER, PostgreSQL gets a CAST of s.A to INTEGER and SQLite gets plain s.A.
    const attribute_set& x = t.part->attributes;
    for (attribute_id a : ordered(x)) {
      if (!values.empty()) values += ", ";
      const auto type = options_.types.find(schema_.name(a));
      if (type == options_.types.end() ||
          options_.dialect == sql_dialect::sqlite) {
        values += "s." + column(a);
      } else {
        values += "CAST(s." + column(a) + " AS " + type->second + ")";
      }
    }
    // DISTINCT is needed because many source rows can agree on this table's columns; without it
    // the repeats would break the primary key.
    out_ += "INSERT INTO " + quote_identifier(t.name) + " (" + columns(x) +
            ")\nSELECT DISTINCT " + values + " FROM " +
            quoted_table(plan_.source) + " AS s;\n";
  }

  // The natural join of the tables, starting from one whose closure is the
  // whole relation (a lossless decomposition has one) and adding, where it
  // can, a table whose key the columns so far hold, so each row meets at
  // most one row. A shared column is compared with '=' when one side is NOT
  // NULL and as NULL-equal otherwise, as SELECT DISTINCT groups NULLs.
  void view() {
    const std::size_t count = plan_.tables.size();
    closure_engine closures(schema_);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (closures.is_superkey(plan_.tables[i].part->attributes)) {
        start = i;
        break;
      }
    }
    // Each key counts its attributes not held yet; a table is ready to
    // join on its key when one of its counts reaches zero.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> uses(
        schema_.attribute_count());
    // missing[t][k] is the number of attributes of table t's key k that are not held yet, and
    // uses[a] lists the (table, key) pairs to count down when a arrives. For a key {A, B} the
    // count starts at 2, falls to 1 with A and to 0 with B, and then the table is ready.
    std::vector<std::vector<std::size_t>> missing(count);
    std::set<std::size_t> ready;
    for (std::size_t t = 0; t < count; ++t) {
      const std::vector<attribute_set>& keys = plan_.tables[t].part->keys;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        missing[t].push_back(keys[k].count());
        if (keys[k].empty()) ready.insert(t);  // the empty key: always
        for (attribute_id a = keys[k].first(); a != attribute_set::npos;
             a = keys[k].next(a)) {
          uses[a].emplace_back(t, k);
        }
      }
    }
    std::vector<std::size_t> order;
    std::vector<bool> joined(count, false);
    attribute_set held = schema_.empty_set();
    auto join = [&](std::size_t t) {
      joined[t] = true;
      order.push_back(t);
      // Only attributes not held before are counted down. Each one is thus fresh once, and no
      // count can pass below zero; fresh has to be taken before held grows.
      const attribute_set fresh = plan_.tables[t].part->attributes - held;
      held |= fresh;
      for (attribute_id a = fresh.first(); a != attribute_set::npos;
           a = fresh.next(a)) {
        for (const auto& [table, key] : uses[a]) {
          if (--missing[table][key] == 0 && !joined[table]) ready.insert(table);
        }
      }
    };
    join(start);
    while (order.size() < count) {
      // The start table may still be in ready, put there for an empty key before it was joined.
      // Without this loop it would be joined a second time.
      while (!ready.empty() && joined[*ready.begin()])
        ready.erase(ready.begin());
      std::size_t next = count;
      if (!ready.empty()) {
        next = *ready.begin();
        ready.erase(ready.begin());
      } else {
        // No remaining table has a key within the held columns, so the one sharing the most
        // columns is taken, the earliest among equals: shared counts of 1, 2, 2 pick the second.
        // The test next == count accepts the first candidate even when it shares nothing.
        std::size_t best_shared = 0;
        for (std::size_t i = 0; i < count; ++i) {
          if (joined[i]) continue;
          const std::size_t shared =
              (plan_.tables[i].part->attributes & held).count();
          if (next == count || shared > best_shared) {
            next = i;
            best_shared = shared;
          }
        }
      }
      join(next);
    }

    // Which alias gives each column: the first table that holds it.
    std::vector<std::size_t> giver(schema_.attribute_count(), count);
    std::string from;
    for (std::size_t position = 0; position < order.size(); ++position) {
      const sql_table& t = plan_.tables[order[position]];
      const std::string alias = "t" + std::to_string(position + 1);
      std::vector<std::string> conditions;
      for (attribute_id a : ordered(t.part->attributes)) {
        // count marks a column that no table has given yet; real places in the join order are
        // smaller. With (A, B) joined as t1 and (B, C) as t2, t1 gives A and B, t2 gives C, and
        // t2's B turns into a condition against t1's B.
        if (giver[a] == count) {
          giver[a] = position;
          continue;
        }
        // giver holds a place in the join order, not an index into plan_.tables, so it has to go
        // through order first.
        const relation_part& other = *plan_.tables[order[giver[a]]].part;
        // Where one side cannot be NULL, '=' finds the same rows as the NULL-equal comparison.
        // Where both can, '=' would lose the rows whose shared value is NULL.
        const bool not_null =
            is_key_column(*t.part, a) || is_key_column(other, a);
        const std::string equal = not_null
                                      ? " = "
                                      : (options_.dialect == sql_dialect::sqlite
                                             ? " IS "
                                             : " IS NOT DISTINCT FROM ");
        conditions.push_back(alias + "." + column(a) + equal + "t" +
                             std::to_string(giver[a] + 1) + "." + column(a));
      }
      const std::string table = quote_identifier(t.name) + " AS " + alias;
      if (position == 0) {
        // The first table has nothing before it to compare with, so its columns have all just been
        // given and conditions is empty.
        from += "FROM " + table;
      } else if (conditions.empty()) {
        from += "\nCROSS JOIN " + table;
      } else {
        from += "\nJOIN " + table + " ON ";
        for (std::size_t i = 0; i < conditions.size(); ++i) {
          from += (i == 0 ? "" : "\n  AND ") + conditions[i];
        }
      }
    }
    std::string select;
    // Relies on each attribute of the relation being in at least one table; otherwise giver would
    // still be count and the alias would name no table.
    for (attribute_id a : ordered(schema_.all())) {
      select += select.empty() ? "SELECT " : ", ";
      select += "t" + std::to_string(giver[a] + 1) + "." + column(a);
    }
    out_ += "\nCREATE VIEW " + quote_identifier(plan_.view) + " AS\n" + select +
            "\n" + from + ";\n";
  }

  const report& report_;
  const schema& schema_;
  const sql_options& options_;
  const sql_plan& plan_;
  std::string out_;
};

// A type as the grammar allows it, spaces collapsed; "" when it does not
// fit, with `bad` at the offending byte.
std::string read_type(const std::string& text, std::size_t& bad) {
  // Reads byte by byte and builds the tidied type in out, whose last character serves as part of
  // the state. "numeric  (10, 2)" becomes "numeric(10,2)": the run of blanks shrinks to one, the
  // '(' removes that one, and blanks inside the list are skipped.
  std::string out;
  bool in_list = false;
  bool had_list = false;
  bool need_word = true;  // a type starts with a word
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ' && !in_list) out += ' ';
      continue;
    }
    if (in_list) {
      // out.back() exists here, as the list's '(' is already in out. A comma must follow a digit,
      // and ')' may not follow '(' or ',', so "()", "(,2)" and "(10,)" are refused.
      const bool after_digit = out.back() >= '0' && out.back() <= '9';
      if (digit || (c == ',' && after_digit)) {
        out += c;
      } else if (c == ')' && out.back() != '(' && out.back() != ',') {
        out += c;
        in_list = false;
      } else {
        bad = i;
        return "";
      }
      continue;
    }
    if (need_word && !letter) {
      bad = i;
      return "";
    }
    // Once had_list is set, a second '(' falls through to the refusal at the end of the chain.
    if (c == '(' && !had_list && !out.empty()) {
      if (out.back() == ' ') out.pop_back();
      out += c;
      in_list = true;
      // A digit may continue a word but not start one. Words may follow the list after a blank, so
      // "timestamp(3) with time zone" passes, while "timestamp(3)with" is refused at the 'w'.
      had_list = true;
    } else if (letter || (digit && !out.empty() && out.back() != ' ' &&
                          out.back() != ')')) {
      if (!out.empty() && out.back() == ')') {
        bad = i;
        return "";
      }
      out += c;
      need_word = false;
    } else {
      bad = i;
      return "";
    }
  }
  // The text ended inside the list, so the position reported is just past its last byte.
  if (in_list) {
    bad = text.size();
    return "";
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // What gets here is made of words of letters, digits and '_', single blanks and at most one list
  // of numbers. The script writer puts a type into CREATE TABLE and CAST without quoting it.
  return out;
}

}  // namespace

// The match is exact, so "3NF" gives nullopt just as an unknown word does.
std::optional<sql_decomposition> decomposition_named(std::string_view word) {
  if (word == "3nf") return sql_decomposition::synthesis_3nf;
  if (word == "bcnf") return sql_decomposition::bcnf;
  return std::nullopt;
}

std::optional<sql_dialect> dialect_named(std::string_view word) {
  if (word == "sqlite") return sql_dialect::sqlite;
  if (word == "postgresql") return sql_dialect::postgresql;
  return std::nullopt;
}

// Checks the names first, then chooses keys, references, creation order and table names. It
// returns at the first problem with plan.error set, and write_sql takes an empty error as success.
// The plan's tables point into r.
sql_plan plan_sql(const report& r, const sql_options& options) {
  sql_plan plan;
  const schema& s = r.relation;
  if (options.table.empty()) {
    plan.error = "the source table needs a name";
    plan.error_option = "table";
    return plan;
  }
  if (!split_table_name(options.table, plan.source)) {
    plan.error =
        "--table needs NAME or SCHEMA.NAME (a part with a '.' in "
        "double quotes), not '" +
        printable(options.table) + "'";
    return plan;
  }
  // 63 bytes less the 7 of "_joined" leaves 56 for the source name. Bytes are counted, not
  // characters.
  const std::size_t table_bytes = kNameBytes - std::string(kViewSuffix).size();
  if (plan.source.name.size() > table_bytes) {
    plan.error_option = "table";
    plan.error = "a name of at most " + std::to_string(table_bytes) +
                 " bytes, so that its view NAME" + kViewSuffix +
                 " fits PostgreSQL's 63";
    return plan;
  }
  if (s.attribute_count() == 0) {
    plan.error = "the relation has no attributes, so no table to make";
    plan.error_option = "sql";
    return plan;
  }
  if (options.dialect == sql_dialect::postgresql) {
    // PostgreSQL would cut a longer name, and two names could become one;
    // every table has these system columns.
    static const std::set<std::string> system_columns = {
        "tableoid", "xmin", "cmin", "xmax", "cmax", "ctid"};
    for (const std::string& name : s.names()) {
      if (name.size() > kNameBytes) {
        plan.error_option = "sql";
        plan.error = "the attribute " + printable(names_notation_text(name)) +
                     " is longer than PostgreSQL's names of 63 bytes";
        return plan;
      }
      // Compared without folding case: PostgreSQL keeps the case of a quoted name, so XMIN does
      // not clash with xmin.
      if (system_columns.count(name) > 0) {
        plan.error_option = "sql";
        plan.error = "the attribute " + name +
                     " is the name of a system column in PostgreSQL, which "
                     "no table can have as its own";
        return plan;
      }
    }
  }
  if (options.dialect == sql_dialect::sqlite) {
    std::map<std::string, const std::string*> folded;
    for (const std::string& name : s.names()) {
      // emplace leaves an existing entry as it is, so on a clash at->second is the earlier
      // spelling and the message can show both. "Id" and "ID" both fold to "id".
      const auto [at, fresh] = folded.emplace(fold_case(name), &name);
      if (!fresh) {
        plan.error_option = "sql";
        plan.error = "the attributes " +
                     printable(names_notation_text(*at->second)) + " and " +
                     printable(names_notation_text(name)) +
                     " differ only in case, which SQLite does not tell apart";
        return plan;
      }
    }
  }
  const std::vector<relation_part>* parts =
      chosen_parts(r, options, plan.error);
  if (parts == nullptr) {
    plan.error_option = "sql";
    return plan;
  }

  // Primary keys and references in the report's order first.
  const std::size_t count = parts->size();
  // The first key becomes the primary key. A part without listed keys uses all of its columns,
  // which identify a row because the table is filled with SELECT DISTINCT.
  std::vector<attribute_set> primary;
  for (const relation_part& part : *parts) {
    primary.push_back(part.keys.empty() ? part.attributes : part.keys.front());
  }
  // A primary key inside a part holds its first attribute: only the keys
  // filed under the part's attributes are tried.
  std::vector<std::vector<std::size_t>> by_first(s.attribute_count());
  // An empty primary key has no first attribute to be filed under, so no table refers to a table
  // that has one.
  for (std::size_t j = 0; j < count; ++j) {
    if (!primary[j].empty()) by_first[primary[j].first()].push_back(j);
  }
  std::vector<std::vector<std::size_t>> holds(count);  // report indexes
  std::vector<std::vector<std::size_t>> held_by(count);
  for (std::size_t i = 0; i < count; ++i) {
    const attribute_set& x = (*parts)[i].attributes;
    for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
      for (std::size_t j : by_first[a]) {
        // A primary key {B} is filed under B and found when the walk over {A, B, C} reaches B.
        // Each key is filed once, so holds gets no duplicates. Two parts with the same primary key
        // hold each other's, which makes a cycle.
        if (j != i && primary[j].is_subset_of(x)) {
          holds[i].push_back(j);
          held_by[j].push_back(i);
        }
      }
    }
  }
  // Creation order: the first table whose referenced tables all exist; in
  // a cycle, the first one left.
  std::vector<std::size_t> order;
  // Maps a report index to a creation index, with count for a part not placed yet. It is not
  // plan.position, which orders attributes.
  std::vector<std::size_t> position(count, count);
  std::vector<std::size_t> waiting(count);
  std::set<std::size_t> ready;
  for (std::size_t i = 0; i < count; ++i) {
    waiting[i] = holds[i].size();
    if (waiting[i] == 0) ready.insert(i);
  }
  // Parts {A, B} and {A, C}, both with primary key A, each wait for one table. Nothing is ready,
  // so part 0 is picked; that brings part 1 down to zero and it follows. Part 0's reference to it
  // then points forward and is deferred.
  std::size_t first_left = 0;
  while (order.size() < count) {
    std::size_t pick = count;
    if (!ready.empty()) {
      // Taking the smallest index keeps the order close to the report's and the same from run to
      // run.
      pick = *ready.begin();
      ready.erase(ready.begin());
    } else {
      while (position[first_left] != count) ++first_left;
      // first_left only moves forward, as a placed part stays placed, so all these searches
      // together pass over the parts once.
      pick = first_left;
    }
    position[pick] = order.size();
    order.push_back(pick);
    for (std::size_t i : held_by[pick]) {
      // The position test comes first so that a part already picked to break a cycle is not made
      // ready again when its own references are placed later.
      if (position[i] == count && --waiting[i] == 0) ready.insert(i);
    }
  }

  // The source's order: names listed first, the rest in set order.
  plan.position.assign(s.attribute_count(), 0);
  {
    std::vector<bool> placed(s.attribute_count(), false);
    std::size_t next = 0;
    // Names the relation does not have are passed over, and a repeated name keeps its first place.
    // For attributes A, B, C and the column order C, A the positions are C 0, A 1, B 2.
    for (const std::string& name : options.column_order) {
      const auto a = s.find(name);
      if (a && !placed[*a]) {
        placed[*a] = true;
        plan.position[*a] = next++;
      }
    }
    for (attribute_id a = 0; a < s.attribute_count(); ++a) {
      if (!placed[a]) plan.position[a] = next++;
    }
  }

  name_pool names;
  // The source and the view are reserved before any table is named, so it is the table that gives
  // way: with a source named A, a table whose key is A becomes "A_2".
  names.reserve(plan.source.name);
  plan.view = plan.source.name + kViewSuffix;
  names.reserve(plan.view);
  for (std::size_t i : order) {
    const relation_part& part = (*parts)[i];
    sql_table t;
    t.part = &part;
    t.primary_key = primary[i];
    if (part.keys.size() > 1) {
      t.unique.assign(part.keys.begin() + 1, part.keys.end());
    }
    // holds uses report indexes, while references need creation indexes, which are also the
    // indexes of plan.tables because tables are appended in that order.
    for (std::size_t j : holds[i]) t.references.push_back(position[j]);
    std::sort(t.references.begin(), t.references.end());
    t.name = names.take(table_name_for(s, t.primary_key, plan.position));
    plan.tables.push_back(std::move(t));
  }
  // Index names share the tables' name space in both databases.
  for (sql_table& t : plan.tables) {
    // A separate pass, so that the tables have first claim on their names and an index takes what
    // is left.
    if (t.primary_key.empty())
      t.one_row_index = names.take(t.name + "_one_row");
  }
  return plan;
}

sql_script write_sql(const report& r, const sql_options& options) {
  sql_script script;
  const sql_plan plan = plan_sql(r, options);
  // On failure script.text is left unset; the caller tells the cases apart by error.
  if (!plan.error.empty()) {
    script.error = plan.error;
    script.error_option = plan.error_option;
    return script;
  }
  script.text = script_writer(r, options, plan).write();
  return script;
}

// Reads one attribute and its type per line, and stops at the first bad line. The result returned
// then holds the types read before it along with the error, so error must be tested before types
// is used.
column_types parse_column_types(
    const std::string& text, const std::string& source_name, const schema& s,
    const std::map<std::string, std::string>* aliases) {
  column_types result;
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // column is a zero-based byte offset into the line; the message counts from 1.
    auto fail = [&](std::size_t column, const std::string& why) {
      result.error = source_name + ":" + std::to_string(line_number) + ":" +
                     std::to_string(column + 1) + ": " + why;
      return result;
    };
    std::size_t i = line.find_first_not_of(" \t");
    // Skipped lines have already been counted, so later messages give the right line number. A '#'
    // starts a comment only as the first non-blank character; an attribute whose name begins with
    // '#' has to be quoted.
    if (i == std::string::npos || line[i] == '#') continue;
    std::size_t name_end = std::string::npos;
    std::string name;
    if (line[i] == '"') {
      // Quoted as the names notation writes a name: '"' inside doubled.
      std::size_t at = i + 1;
      for (;; ++at) {
        if (at >= line.size()) {
          return fail(i, "a name in double quotes needs its closing '\"'");
        }
        if (line[at] != '"') {
          name += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          // A doubled quote stands for one, and the extra step skips its second half: "a""b" is
          // read as a"b.
          name += '"';
          ++at;
        } else {
          break;
        }
      }
      name_end = at + 1;
      if (name_end < line.size() && line[name_end] != ' ' &&
          line[name_end] != '\t') {
        return fail(name_end, "a blank after the quoted name was expected");
      }
      // Brought to the same npos that the unquoted branch gets when nothing follows the name, so
      // one test below serves both.
      if (name_end >= line.size()) name_end = std::string::npos;
    } else {
      name_end = line.find_first_of(" \t", i);
      // When the name runs to the end of the line, name_end is npos; the count is then huge and
      // substr stops at the end of the line.
      name = line.substr(i, name_end - i);
    }
    // An alias is looked up only when the name is not itself an attribute, so an attribute's own
    // name wins over an equal alias. The test for a second type below sees the translated name, so
    // an alias and the name it stands for count as the same.
    if (!s.find(name) && aliases != nullptr) {
      const auto written = aliases->find(name);
      if (written != aliases->end()) name = written->second;
    }
    if (!s.find(name)) {
      return fail(i, printable(name) + " is not an attribute of the relation");
    }
    if (result.types.count(name) > 0) {
      return fail(i, printable(name) + " has a type already");
    }
    const std::size_t type_start =
        name_end == std::string::npos ? std::string::npos
                                      : line.find_first_not_of(" \t", name_end);
    if (type_start == std::string::npos) {
      return fail(line.size(),
                  "a type after " + printable(name) + " was expected");
    }
    std::size_t bad = 0;
    // bad counts from the start of the type, so type_start is added for the message. In "a int;"
    // the type starts at offset 2 and the ';' is 3 further on, at offset 5, reported as column 6.
    std::string type = read_type(line.substr(type_start), bad);
    if (type.empty()) {
      return fail(type_start + bad,
                  "not a type: words of letters, digits and _, with at most "
                  "one list of numbers such as (10,2)");
    }
    // Stored under the attribute's name in the schema, which is how create_table and fill_table
    // look it up; attributes not listed get TEXT there.
    result.types[name] = std::move(type);
  }
  return result;
}

}  // namespace fdkeys
