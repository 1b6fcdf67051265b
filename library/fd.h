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

#endif  // FDKEYS_LIBRARY_FD_H_
