// database.h - The two real databases of the SQL tests behind one small
// interface: SQLite in memory and a PostgreSQL server (the test cluster).
//
// Values travel as bound parameters, text or NULL; a refusal is told by its
// kind, so a test can say that a row was refused for its key and not for
// something else.

#ifndef FDKEYS_TESTS_SQL_DATABASE_H_
#define FDKEYS_TESTS_SQL_DATABASE_H_

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fdkeys::testing {

using cell = std::optional<std::string>;  // nullopt: NULL
using row = std::vector<cell>;

enum class refusal { none, unique, not_null, other };

/// What the catalog says about one table: column sets as sorted names.
struct table_facts {
  std::set<std::string> columns;
  std::set<std::string> not_null;
  std::set<std::string> primary_key;
  std::set<std::set<std::string>> unique;  // UNIQUE constraints, not the pk
  struct reference {
    std::set<std::string> from;
    std::string table;
    std::set<std::string> to;
    bool operator<(const reference& o) const {
      return std::tie(from, table, to) < std::tie(o.from, o.table, o.to);
    }
    bool operator==(const reference& o) const {
      return from == o.from && table == o.table && to == o.to;
    }
  };
  std::set<reference> foreign_keys;
};

class database {
 public:
  virtual ~database() = default;
  /// Runs a script of several statements; "" or the database's message.
  virtual std::string execute(const std::string& script) = 0;
  /// One statement with parameters $1, $2, ... (?1, ?2, ... in SQLite: the
  /// caller writes $N, translated here); its rows, or a refusal.
  refusal run(const std::string& statement, const row& parameters,
              std::vector<row>* rows = nullptr,
              std::string* message = nullptr) {
    return run_statement(statement, parameters, rows, message);
  }
  virtual std::vector<std::string> tables() = 0;  // base tables, any order
  virtual table_facts facts(const std::string& table) = 0;
  virtual bool is_sqlite() const = 0;

 protected:
  virtual refusal run_statement(const std::string& statement,
                                const row& parameters, std::vector<row>* rows,
                                std::string* message) = 0;
};

std::unique_ptr<database> open_sqlite();
/// The server of FDKEYS_PG_CONNINFO_FILE, in a schema of its own that is
/// dropped when the object goes; null (with why) when there is none.
std::unique_ptr<database> open_postgresql(std::string& why);

}  // namespace fdkeys::testing

#endif  // FDKEYS_TESTS_SQL_DATABASE_H_
