// connection_message.h - libpq's messages about a connection string, with
// what could be a secret taken out.
//
// libpq quotes the parts of a connection string it cannot read ("missing
// \"=\" after \"secret\"", "invalid IPv6 host address in URI:
// \"postgresql://alice:secret@[::1\""), and a password written wrongly is
// exactly such a part. So every quoted span of the message becomes "...",
// unless it is the name of one of libpq's keywords (and no password); and
// every other appearance of a password the string seems to give, of four
// bytes or more, becomes "..." too. Host, user and database names quoted in
// a message go the same way: the user knows them, a reader of the log
// need not.

#ifndef FDKEYS_FDDISCOVER_CONNECTION_MESSAGE_H_
#define FDKEYS_FDDISCOVER_CONNECTION_MESSAGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace fdkeys {

/// `message` with the secrets of `conninfo` taken out, on one line (each
/// control character a '?', the server's "FATAL:  " prefix dropped, and
/// only the first line kept).
std::string scrubbed_connection_message(std::string_view message,
                                        std::string_view conninfo);

/// What the connection string seems to give as a password, however
/// malformed: after each `password=` (keyword form, URI query) the value
/// and the words that follow it up to the next `word=`, and in a URI the
/// part between the user's ':' and the last '@', as written and decoded.
std::vector<std::string> password_candidates(std::string_view conninfo);

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_CONNECTION_MESSAGE_H_
