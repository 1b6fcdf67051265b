// attribut.cpp - Owned name texts and the byte-wise attribute order.

#include "attribut.h"

#include <cstring>

using fdkeys::kNoText;

namespace {

// The storage holds whole 8-byte words; the last one is zeroed first so the
// bytes after the NUL are defined for attribute_order's word reads.
char* copy_text(const char* s) {
  const std::size_t bytes = std::strlen(s) + 1;
  char* t = fdkeys::allocate_text(bytes);
  std::memset(t + (bytes - 1) / 8 * 8, 0, 8);
  std::memcpy(t, s, bytes);
  return t;
}

void free_owned(const char* t) {
  if (t != kNoText) {
    fdkeys::free_text(const_cast<char*>(t), std::strlen(t) + 1);
  }
}

}  // namespace

attribute::attribute(const char* s) : contents(copy_text(s ? s : "")) {}

attribute::attribute(const attribute& a)
    : contents(a.contents == kNoText ? kNoText : copy_text(a.contents)) {}

attribute& attribute::operator=(const attribute& a) {
  if (this != &a) replace(a.contents == kNoText ? nullptr : a.contents);
  return *this;
}

attribute& attribute::operator=(const char* s) {
  replace(s ? s : "");
  return *this;
}

attribute::~attribute() { free_owned(contents); }

void attribute::replace(const char* s) {
  const char* fresh = s ? copy_text(s) : kNoText;  // copy before freeing:
  free_owned(contents);                            // s may be our own text
  contents = fresh;
}

int attribute::operator==(const attribute& a) const {
  return std::strcmp(get_contents(), a.get_contents()) == 0 ? 1 : 0;
}

int attribute::operator>(const attribute& a) const {
  return std::strcmp(get_contents(), a.get_contents()) > 0 ? 1 : 0;
}

int attributecmp(void* x, void* y) {
  // Bytes compare as unsigned char, so bytes >= 128 sort last.
  return attribute_order(*static_cast<const attribute*>(x),
                         *static_cast<const attribute*>(y));
}

void* attributecpy(void* x) {
  return new attribute(*static_cast<const attribute*>(x));
}
