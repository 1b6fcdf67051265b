// attribut.h - A named column of a relation, and its order and copy.
//
// The name is the attribute's whole identity, compared byte for byte. The
// attribute owns its text: copies copy it, replacing or destroying frees it.

#ifndef FDKEYS_LIBRARY_ATTRIBUT_H_
#define FDKEYS_LIBRARY_ATTRIBUT_H_

#include "pool.h"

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

  const char* get_contents() const { return contents ? contents : ""; }

  int operator==(const attribute& a) const;  // 1 or 0
  int operator>(const attribute& a) const;   // 1 or 0

  FDKEYS_POOLED_ALLOCATION

 private:
  void replace(const char* s);
  char* contents = nullptr;  // NUL-terminated, owned; null before a text
};

/// The attribute order: strcmp's, bytes compared as unsigned char, with the
/// same result values; inline, because every walk over an attribute set
/// spends most of its time here.
inline int attribute_order(const attribute& x, const attribute& y) {
  const unsigned char* p =
      reinterpret_cast<const unsigned char*>(x.get_contents());
  const unsigned char* q =
      reinterpret_cast<const unsigned char*>(y.get_contents());
  while (*p == *q && *p != 0) {
    ++p;
    ++q;
  }
  return static_cast<int>(*p) - static_cast<int>(*q);
}

// Element functions for the generic set; x and y point to attributes.
int attributecmp(void* x, void* y);  // strcmp order on unsigned bytes
void* attributecpy(void* x);         // new attribute with its own text

#endif  // FDKEYS_LIBRARY_ATTRIBUT_H_
