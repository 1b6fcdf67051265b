// sql_names.h - How a table is named on the command line (--table of
// fdnormal and fddiscover alike) and how any name becomes an identifier.
//
// --table NAME or SCHEMA.NAME splits at the first '.'; a part in double
// quotes (a '"' inside doubled) may hold a '.' of its own:
// "my.table", public."a.b". Each part is used as written, case and every
// character kept, and is always written back quoted.

#ifndef FDKEYS_ENGINE_SQL_NAMES_H_
#define FDKEYS_ENGINE_SQL_NAMES_H_

#include <string>

namespace fdkeys {

struct table_name {
  std::string schema;  // empty: the database's own search
  std::string name;
};

/// False when a part is empty (".t", "s.", "", "\"\""), a quote is not
/// closed, or text follows a quoted part other than ".NAME".
bool split_table_name(const std::string& text, table_name& out);

/// "x" with every '"' doubled: an SQL identifier that means exactly x.
std::string quote_identifier(const std::string& name);

/// "schema"."name", or "name" without a schema.
std::string quoted_table(const table_name& table);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_SQL_NAMES_H_
