// identifiers.h - How a name becomes an SQL identifier, for every dialect
// this project writes or reads: the one home of identifier quoting, used by
// the SQL writer and by the database sources alike.
//
// SQLite and PostgreSQL both take SQL's delimited identifier, so one
// function serves both; a dialect that differs gets its own function here.

#ifndef FDKEYS_SQL_IDENTIFIERS_H_
#define FDKEYS_SQL_IDENTIFIERS_H_

#include <string>

namespace fdkeys {

/// "x" with every '"' doubled: an identifier that means exactly x, in both
/// SQLite and PostgreSQL.
std::string quote_identifier(const std::string& name);

}  // namespace fdkeys

#endif  // FDKEYS_SQL_IDENTIFIERS_H_
