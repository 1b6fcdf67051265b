// identifiers.h - How a name becomes an SQL identifier, for every dialect
// this project writes or reads: the one home of identifier quoting, used by
// the SQL writer and by the database sources alike.
//
// SQLite and PostgreSQL both take SQL's delimited identifier, so one
// function serves both; a dialect that differs gets its own function here.
//
// And how a table is named on the command line, the same in fdnormal --sql
// and fddiscover: --table NAME or SCHEMA.NAME splits at the first '.'; a
// part in double quotes (a '"' inside doubled) may hold a '.' of its own:
// "my.table", public."a.b". Each part is used as written, case and every
// character kept, and is always written back quoted.

#ifndef FDKEYS_SQL_IDENTIFIERS_H_
#define FDKEYS_SQL_IDENTIFIERS_H_

#include <string>

namespace fdkeys {

struct table_name {
  std::string schema;  // empty: the database's own search
  std::string name;
};

/// False when a part is empty (".t", "s.", "", "\"\""), a quote is not
/// closed, or text follows a quoted part other than ".NAME".
bool split_table_name(const std::string& text, table_name& out);

/// "x" with every '"' doubled: an identifier that means exactly x, in both
/// SQLite and PostgreSQL.
std::string quote_identifier(const std::string& name);

/// "schema"."name", or "name" without a schema.
std::string quoted_table(const table_name& table);

}  // namespace fdkeys

#endif  // FDKEYS_SQL_IDENTIFIERS_H_
