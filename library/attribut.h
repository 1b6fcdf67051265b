// attribut.h - A named column of a relation, and its order and copy.
//
// The name is the attribute's whole identity, compared byte for byte. The
// attribute owns its text: copies copy it, replacing or destroying frees it.

#ifndef FDKEYS_LIBRARY_ATTRIBUT_H_
#define FDKEYS_LIBRARY_ATTRIBUT_H_

#include <cstdint>
#include <cstring>

#include "pool.h"

namespace fdkeys {

// The text of every attribute without one: a whole zero word, like every
// text (see attribute_order).
alignas(8) inline constexpr char kNoText[8] = {};

}  // namespace fdkeys

/// One attribute. A default-made attribute has no text, which reads, compares
/// and prints as the empty name.
class attribute {
 public:
  attribute() = default;
  explicit attribute(const char* s);
  attribute(const attribute& a);
  attribute& operator=(const attribute& a);
  attribute& operator=(const char* s);  // replaces the text by a copy of s
  ~attribute();

  const char* get_contents() const { return contents; }

  int operator==(const attribute& a) const;  // 1 or 0
  int operator>(const attribute& a) const;   // 1 or 0

  FDKEYS_POOLED_ALLOCATION

 private:
  void replace(const char* s);
  // NUL-terminated and owned; kNoText (not owned) before a text, so that
  // reading it never needs a test.
  const char* contents = fdkeys::kNoText;
};

/// The attribute order: strcmp's, bytes compared as unsigned char, with the
/// same result values. Inline, because every walk over an attribute set
/// spends most of its time here; eight bytes a step, because names share
/// prefixes. Every text fills whole 8-byte words, zero after its NUL
/// (copy_text), so no word read leaves the text's storage.
inline int attribute_order(const attribute& x, const attribute& y) {
  const unsigned char* p =
      reinterpret_cast<const unsigned char*>(x.get_contents());
  const unsigned char* q =
      reinterpret_cast<const unsigned char*>(y.get_contents());
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  for (;;) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, q, sizeof b);
    // Flags the bytes that differ and the zero bytes of a; above the lowest
    // zero byte the zero test may flag more, but the lowest flag is exact.
    const std::uint64_t flags = (a ^ b) | ((a - kOnes) & ~a & kHighs);
    if (flags != 0) {
      const int at = __builtin_ctzll(flags) / 8;  // first such byte
      return static_cast<int>(p[at]) - static_cast<int>(q[at]);
    }
    p += sizeof a;  // both words equal and without a NUL: both go on
    q += sizeof b;
  }
#else
  while (*p == *q && *p != 0) {
    ++p;
    ++q;
  }
  return static_cast<int>(*p) - static_cast<int>(*q);
#endif
}

// Element functions for the generic set; x and y point to attributes.
int attributecmp(void* x, void* y);  // strcmp order on unsigned bytes
void* attributecpy(void* x);         // new attribute with its own text

#endif  // FDKEYS_LIBRARY_ATTRIBUT_H_
