// keyfind.cpp - Closure, reduction and the enumeration of keys.
//
// Working sets are only ever replaced by new results, never changed in
// place: other handles (the walked k, the caller's sets) share their storage.

#include "keyfind/keyfind.h"

int member(const func_dep_set& f, const func_dep& x) {
  int done = 0;
  attribute_set a = x.lhs();
  func_dep_set_iterator next_fd;
  while (done == 0) {
    next_fd.initialise(f);
    done = 1;
    while (const func_dep* fdptr = next_fd()) {
      if ((fdptr->lhs() <= a) && !(fdptr->rhs() <= a)) {
        a = a + fdptr->rhs();  // seen by the rest of this pass
        done = 0;
      }
    }
  }
  return x.rhs() <= a;
}

int key(const attribute_set& a, const func_dep_set& f, const attribute_set& k) {
  return member(f, func_dep(k, a));
}

attribute_set minimal_key(const attribute_set& a, const func_dep_set& f,
                          const attribute_set& k) {
  attribute_set kprime = k;
  attribute_set_iterator ai(k);  // k itself: every attribute gets one turn
  while (const attribute* bptr = ai()) {
    attribute_set candidate = kprime - attribute_set(*bptr);
    if (key(a, f, candidate)) kprime = candidate;
  }
  return kprime;
}

attribute_set universe(const func_dep_set& fs) {
  attribute_set a;
  func_dep_set_iterator f(fs);
  while (const func_dep* fptr = f()) a = a + fptr->rhs() + fptr->lhs();
  return a;
}

attribute_set_set candidate_keys(const func_dep_set& fs,
                                 const attribute_set& a) {
  attribute_set_set k;
  attribute_set new_key = minimal_key(a, fs, a);
  k = k + attribute_set_set(new_key);
  attribute_set_set new_key_set = k;

  for (;;) {
    // Built anew each time: the last iteration replaced new_key_set.
    attribute_set_set_iterator ass(new_key_set);
    const attribute_set* asptr = ass();
    if (asptr == nullptr) break;
    const attribute_set test_key = *asptr;  // smallest unprocessed key

    func_dep_set_iterator d(fs);
    while (const func_dep* fptr = d()) {
      attribute_set s = fptr->lhs() + (test_key - fptr->rhs());
      int test = 1;
      attribute_set_set_iterator keyset(k);
      while (const attribute_set* jptr = keyset()) {
        if (*jptr <= s) {
          test = 0;
          break;  // one known key inside s settles it
        }
      }
      if (test == 1) {
        new_key = minimal_key(a, fs, s);
        new_key_set = new_key_set + attribute_set_set(new_key);
        k = k + attribute_set_set(new_key);
      }
    }
    // By value: keys found meanwhile may sort before test_key.
    new_key_set = new_key_set - attribute_set_set(test_key);
  }
  return k;
}
