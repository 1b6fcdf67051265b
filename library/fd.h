// fd.h - A functional dependency: a handle to its own record of two sides.
//
// Copying a dependency makes a new record whose sides share the source's
// storages, so it never copies an attribute. Assignment writes into the
// target's own record. The sides are reached, not copied, through lhs/rhs.

#ifndef FDKEYS_LIBRARY_FD_H_
#define FDKEYS_LIBRARY_FD_H_

#include "fdhead.h"
#include "pool.h"

/// X -> Y with X = lhs(), Y = rhs(). Either side may be empty; nothing ties
/// the two. Owns exactly one fdhead, never shared with another func_dep.
class func_dep {
 public:
  func_dep();  // two new, empty sides
  func_dep(const attribute_set& set1, const attribute_set& set2);  // shares
  func_dep(const func_dep& fd);  // new record, sides shared with fd's
  func_dep& operator=(const func_dep& f2);  // into this record
  ~func_dep();

  attribute_set& lhs() { return fptr->left; }
  attribute_set& rhs() { return fptr->right; }
  const attribute_set& lhs() const { return fptr->left; }
  const attribute_set& rhs() const { return fptr->right; }

  int operator==(const func_dep& f) const;  // 1 or 0, by func_depcmp
  func_dep& assign(const attribute_set& l, const attribute_set& r);

  FDKEYS_POOLED_ALLOCATION

 private:
  fdhead* fptr;  // never null, never shared
};

int func_depcmp(void* fd1, void* fd2);  // left side, then right side
void* func_depcpy(void* fd);            // new record sharing both sides

// func_depcmp and func_depcpy, inline for the typed sets' walks.
inline int element_traits<func_dep>::order::operator()(const void* x,
                                                       const void* y) const {
  const func_dep* a = static_cast<const func_dep*>(x);
  const func_dep* b = static_cast<const func_dep*>(y);
  const element_traits<attribute>::order by_name;
  const int left =
      chain::compare(a->lhs().get_head(), b->lhs().get_head(), by_name);
  if (left != 0) return left;
  return chain::compare(a->rhs().get_head(), b->rhs().get_head(), by_name);
}

inline void* element_traits<func_dep>::copy::operator()(const void* x) const {
  return new func_dep(*static_cast<const func_dep*>(x));
}

#endif  // FDKEYS_LIBRARY_FD_H_
