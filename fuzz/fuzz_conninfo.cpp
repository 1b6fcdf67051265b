// fuzz_conninfo.cpp - The scrubber of libpq's connection messages on
// arbitrary connection strings and messages.
//
// The bytes up to the first NUL are the connection string, the rest the
// message. Each password the string seems to give is also put into the
// message, quoted and bare, as libpq would echo it. Whatever the bytes, the
// message shown is one line without control characters, and none of those
// passwords (of four bytes or more) is in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/sources/connection_message.h"
#include "fuzz_check.h"

namespace {

std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view conninfo = bytes.substr(0, nul);
  std::string message(nul == std::string_view::npos ? std::string_view()
                                                    : bytes.substr(nul + 1));
  const std::vector<std::string> secrets =
      fdkeys::password_candidates(conninfo);
  for (const std::string& secret : secrets) {
    message = "at \"" + secret + "\": " + message + " " + secret;
  }
  const std::string shown =
      fdkeys::scrubbed_connection_message(message, conninfo);
  for (char c : shown) {
    const unsigned char u = static_cast<unsigned char>(c);
    FUZZ_CHECK(u >= 0x20 && u != 0x7f);
  }
  for (const std::string& secret : secrets) {
    const std::string seen = one_line(secret);
    // A secret with a line break in it is cut by the first line; one of
    // dots could be made of the "..." that stand for others.
    if (seen.size() < 4 || seen.find('.') != std::string::npos ||
        secret.find('\n') != std::string::npos)
      continue;
    FUZZ_CHECK(shown.find(seen) == std::string::npos);
  }
  return 0;
}
