// keyfind.h - Candidate keys by attribute closure and key reduction.
//
// member, key and minimal_key answer closure questions about a dependency
// set; candidate_keys enumerates every key from a first one. All are plain
// functions: they change none of their arguments, keep nothing between calls
// and write to no stream.

#ifndef FDKEYS_KEYFIND_KEYFIND_H_
#define FDKEYS_KEYFIND_KEYFIND_H_

#include "library/fd.h"

/// 1 when x.rhs() lies in the closure of x.lhs() under f, else 0. The
/// closure is always completed, pass by pass, before the test.
int member(const func_dep_set& f, const func_dep& x);

/// 1 when k determines every attribute of a under f (a superkey test).
int key(const attribute_set& a, const func_dep_set& f, const attribute_set& k);

/// Shrinks the superkey k of a to a key by dropping its attributes one at a
/// time in ascending order while the rest still determines a. Returns k
/// unchanged when k does not determine a.
attribute_set minimal_key(const attribute_set& a, const func_dep_set& f,
                          const attribute_set& k);

/// Every attribute that occurs on either side of a dependency of fs.
attribute_set universe(const func_dep_set& fs);

/// Every candidate key of the relation over a under fs, in set order.
attribute_set_set candidate_keys(const func_dep_set& fs,
                                 const attribute_set& a);

#endif  // FDKEYS_KEYFIND_KEYFIND_H_
