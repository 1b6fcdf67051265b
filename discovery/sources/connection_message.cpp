// connection_message.cpp - Quoted spans and passwords out of libpq's
// messages; see connection_message.h for why each.

#include "discovery/sources/connection_message.h"

#include <algorithm>
#include <cctype>

#include "library/program.h"  // printable

namespace fdkeys {
namespace {

// libpq's connection keywords, which its messages quote as names.
constexpr std::string_view kKeywords[] = {
    "host", "hostaddr", "port", "dbname", "user", "password", "passfile",
    "require_auth", "channel_binding", "connect_timeout", "client_encoding",
    "options", "application_name", "fallback_application_name", "keepalives",
    "keepalives_idle", "keepalives_interval", "keepalives_count",
    "tcp_user_timeout", "replication", "gssencmode", "sslmode",
    "sslnegotiation", "sslcompression", "sslcert", "sslkey", "sslpassword",
    "sslcertmode", "sslrootcert", "sslcrl", "sslcrldir", "sslsni",
    "requirepeer", "ssl_min_protocol_version", "ssl_max_protocol_version",
    "krbsrvname", "gsslib", "gssdelegation", "service", "target_session_attrs",
    "load_balance_hosts",
    // What its messages quote as their own punctuation.
    "=", ":", "/", "]"};

// Compares directly rather than through isspace(), so the result does not depend on the locale and
// bytes above 0x7F, negative where char is signed, are harmless.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

// Gives -1 for a character that is no hex digit, which percent_decoded() takes as "leave the
// escape as written".
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes once, without rescanning its own output: "p%40ss" gives 4 * 16 + 0 = 64, so "p@ss",
// while "%2540" gives "%40". A '%' without two hex digits after it is copied unchanged.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Records a value as written and, where decoding changes it, decoded too, since a message may show
// either form. Duplicates are kept; they only repeat a search.
void add(std::vector<std::string>& out, std::string_view value) {
  if (value.empty()) return;
  out.emplace_back(value);
  const std::string decoded = percent_decoded(value);
  if (decoded != value) out.push_back(decoded);
}

// After each "password" (sslpassword too) followed by '=': the value, and
// the words up to the next one holding '=' ("password=my secret" meant
// "my secret").
void keyword_values(std::string_view text, std::vector<std::string>& out) {
  constexpr std::string_view kWord = "password";
  // Resumes one byte past the last match, not past the value read, so a "password=" inside a value
  // is examined as well.
  for (std::size_t at = text.find(kWord); at != std::string_view::npos;
       at = text.find(kWord, at + 1)) {
    std::size_t i = at + kWord.size();
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i < text.size() && text[i] == '\'') {
      std::string value;
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != '\''; ++j) {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value: 'a\'b' reads as a'b.
        if (text[j] == '\\' && j + 1 < text.size()) ++j;
        value += text[j];
      }
      add(out, value);
      // The text between the quotes with its backslashes kept, for a message that repeats the
      // string unparsed.
      add(out, text.substr(i + 1, std::min(j, text.size()) - i - 1));
      i = j + 1;
    } else {
      // '&' ends the value too, for a URI query: in "password=abc&sslmode=require" it is "abc",
      // and the rest, holding '=', stops the word loop below.
      std::size_t j = i;
      while (j < text.size() && !is_blank(text[j]) && text[j] != '&') ++j;
      add(out, text.substr(i, j - i));
      i = j;
    }
    // The words that follow, up to the next keyword=value.
    while (i < text.size()) {
      while (i < text.size() && is_blank(text[i])) ++i;
      std::size_t j = i;
      while (j < text.size() && !is_blank(text[j])) ++j;
      const std::string_view word = text.substr(i, j - i);
      if (word.empty() || word.find('=') != std::string_view::npos) break;
      add(out, word);
      i = j;
    }
  }
}

}  // namespace

std::vector<std::string> password_candidates(std::string_view conninfo) {
  std::vector<std::string> out;
  keyword_values(conninfo, out);
  for (std::string_view scheme : {"postgresql://", "postgres://"}) {
    if (conninfo.substr(0, scheme.size()) != scheme) continue;
    const std::string_view rest = conninfo.substr(scheme.size());
    // The last '@' and the first ':' give the widest span, so a password with an unescaped '@'
    // stays whole: "al:p@ss@host" is cut at index 7, then after the ':' at index 2, leaving
    // "p@ss".
    const std::size_t at = rest.rfind('@');
    if (at == std::string_view::npos) break;
    const std::string_view user_info = rest.substr(0, at);
    const std::size_t colon = user_info.find(':');
    if (colon != std::string_view::npos) add(out, user_info.substr(colon + 1));
    break;
  }
  return out;
}

std::string scrubbed_connection_message(std::string_view message,
                                        std::string_view conninfo) {
  std::string_view first = message.substr(0, message.find('\n'));
  for (std::string_view prefix : {"ERROR:  ", "FATAL:  "}) {
    if (first.substr(0, prefix.size()) == prefix)
      first.remove_prefix(prefix.size());
  }
  // Control characters become '?' first, in the secrets too, so that no
  // secret is made of them afterwards.
  const std::string shown_line = printable(first);
  const std::string_view line = shown_line;
  std::vector<std::string> secrets = password_candidates(conninfo);
  for (std::string& secret : secrets) secret = printable(secret);
  const auto is_secret = [&secrets](std::string_view text) {
    return std::find(secrets.begin(), secrets.end(), text) != secrets.end();
  };

  std::string text;
  // The body advances i: by one byte outside quotes, past the whole span at a quote.
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '"') {
      text += line[i++];
      continue;
    }
    const std::size_t close = line.find('"', i + 1);
    // A quote that is never closed hides everything up to the end of the line; the output still
    // gets a closing quote.
    const std::size_t end =
        close == std::string_view::npos ? line.size() : close;
    const std::string_view quoted = line.substr(i + 1, end - i - 1);
    const bool keyword = std::find(std::begin(kKeywords), std::end(kKeywords),
                                   quoted) != std::end(kKeywords);
    text += '"';
    // A password that happens to equal a keyword, such as "host", is hidden even though the
    // keyword alone would be shown.
    text += keyword && !is_secret(quoted) ? std::string(quoted) : "...";
    text += '"';
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  // Unquoted appearances; a shorter password would take letters out of
  // the words around it, and is in no quoted span any more.
  for (const std::string& secret : secrets) {
    if (secret.size() < 4) continue;
    // Continues after the three dots just written, so replaced text is not matched again. This
    // pass also covers the keywords kept above: the secret "host" turns "hostaddr" into "...addr".
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "...");
    }
  }
  return text;
}

}  // namespace fdkeys
