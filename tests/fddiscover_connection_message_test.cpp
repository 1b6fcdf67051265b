// libpq's messages about a connection string, scrubbed: the passwords of
// every malformed shape are gone, and what a message needs to be read
// (its keywords, its punctuation, its unquoted words) stays.

#include <gtest/gtest.h>

#include <string>

#include "discovery/sources/connection_message.h"

namespace {

using fdkeys::scrubbed_connection_message;

struct scrub_case {
  const char* conninfo;
  const char* message;  // as libpq words it
  const char* shown;
};

TEST(ConnectionMessages, QuotedPartsAndPasswordsAreTakenOut) {
  const scrub_case cases[] = {
      {"postgresql://alice:secret@[::1",
       "end of string reached when looking for matching \"]\" in IPv6 host "
       "address in URI: \"postgresql://alice:secret@[::1\"\n",
       "end of string reached when looking for matching \"]\" in IPv6 host "
       "address in URI: \"...\""},
      {"password=my secret",
       "missing \"=\" after \"secret\" in connection info string\n",
       "missing \"=\" after \"...\" in connection info string"},
      // A keyword's name stays, unless it is the password itself.
      {"postgresql://u:secret@h:port/db",
       "invalid integer value \"port\" for connection option \"port\"\n",
       "invalid integer value \"port\" for connection option \"port\""},
      {"password=host host",
       "missing \"=\" after \"host\" in connection info string",
       "missing \"=\" after \"...\" in connection info string"},
      // Unquoted, a password of four bytes or more goes too, decoded or not.
      {"postgresql://alice:s%65cret@h/db", "FATAL:  nope secret nope",
       "nope ... nope"},
      {"host=h password='it\\'s mine' user=u", "could not use it's mine here",
       "could not use ... here"},
      {"password = 'quoted secret", "at quoted secret\n", "at ..."},
      {"postgresql:///db?password=p%41ss&x", "pAss and p%41ss", "... and ..."},
      // An unclosed quote hides the rest; control characters show as '?'.
      {"", "bad \"postgresql://a:b@c", "bad \"...\""},
      {"", "tab\there\nsecond line", "tab?here"},
      // Nothing to hide.
      {"host=/tmp dbname=shop",
       "connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: No "
       "such file or directory",
       "connection to server on socket \"...\" failed: No such file or "
       "directory"},
  };
  for (const scrub_case& c : cases) {
    SCOPED_TRACE(c.conninfo);
    EXPECT_EQ(scrubbed_connection_message(c.message, c.conninfo), c.shown);
  }
}

TEST(ConnectionMessages, PasswordsOfEveryShapeAreFound) {
  using list = std::vector<std::string>;
  EXPECT_EQ(fdkeys::password_candidates("host=h password=pw user=u"),
            list{"pw"});
  EXPECT_EQ(fdkeys::password_candidates("password=my secret dbname=d"),
            (list{"my", "secret"}));
  EXPECT_EQ(fdkeys::password_candidates("password='a\\'b' sslpassword=k"),
            (list{"a'b", "a\\'b", "k"}));
  EXPECT_EQ(fdkeys::password_candidates("postgresql://al:p%40ss@x@h/d"),
            (list{"p%40ss@x", "p@ss@x"}));
  EXPECT_EQ(fdkeys::password_candidates("postgres://h/d?password=q&a=b"),
            list{"q"});
  EXPECT_TRUE(fdkeys::password_candidates("postgresql://alice@h/d").empty());
  EXPECT_TRUE(fdkeys::password_candidates("password").empty());
}

}  // namespace
