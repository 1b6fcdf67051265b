// test_util.h - Builds model values without the reader, and checks chains.

#ifndef FDKEYS_TESTS_TEST_UTIL_H_
#define FDKEYS_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>

#include "library/asetio.h"
#include "library/atssetio.h"
#include "library/fd.h"
#include "library/fdio.h"
#include "library/fdsetio.h"

// Exposes the storage record of a set to tests.
struct set_probe : set {
  explicit set_probe(const set& s) : set(s) {}
  const shead* record() const { return sptr; }
};

inline const shead* record_of(const set& s) { return set_probe(s).record(); }

/// Checks the chain invariants: length equals element_count, it ends at last,
/// and items ascend strictly under cmp.
inline void expect_valid_chain(const set& s, COMPARISON cmp) {
  const shead* r = record_of(s);
  int n = 0;
  const element* prev = nullptr;
  for (const element* p = r->head; p != nullptr; p = p->next) {
    if (prev != nullptr) {
      EXPECT_LT(cmp(prev->contents, p->contents), 0) << "chain not ascending";
    }
    prev = p;
    ++n;
  }
  EXPECT_EQ(n, r->element_count);
  EXPECT_EQ(prev, r->last);
  EXPECT_EQ(r->head == nullptr, r->element_count == 0);
}

inline attribute_set aset(std::initializer_list<const char*> names) {
  attribute_set s;
  for (const char* n : names) {
    attribute a;
    a = n;
    s.add_to_set(&a);
  }
  return s;
}

inline func_dep fd(std::initializer_list<const char*> left,
                   std::initializer_list<const char*> right) {
  return func_dep(aset(left), aset(right));
}

// Dependency set from the notation, e.g. fdset("{A}->{B}, {B}->{C}.").
inline func_dep_set fdset(const std::string& text) {
  func_dep_set s;
  std::istringstream in(text);
  in >> s;
  EXPECT_FALSE(in.fail()) << "incomplete test input: " << text;
  return s;
}

// An attribute set or a dependency from the notation, e.g. dep("{A} -> {B}").
inline attribute_set attrs(const char* text) {
  attribute_set s;
  std::istringstream in(text);
  in >> s;
  EXPECT_FALSE(in.fail()) << "incomplete test set: " << text;
  return s;
}

inline func_dep dep(const char* text) {
  func_dep d;
  std::istringstream in(text);
  in >> d;
  EXPECT_FALSE(in.fail()) << "incomplete test dependency: " << text;
  return d;
}

// "x; y" as the writers put it: one item per line.
inline std::string lines(std::string text) {
  for (std::size_t at; (at = text.find("; ")) != std::string::npos;) {
    text.replace(at, 2, "\n");
  }
  return text;
}

template <class T>
std::string written(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

#endif  // FDKEYS_TESTS_TEST_UTIL_H_
