// fdfamily.cpp - Trivial implication, unification and family saturation.
//
// Every walk sees its family as the walk began: the walked handle is never
// reassigned, and newfam is only ever replaced by new storage.

#include "fdfamily/fdfamily.h"

namespace {
FamilyCallCounts counts;
}  // namespace

FamilyCallCounts& CallCounts() { return counts; }

int ImpliedBy(const func_dep& fd1, const func_dep& fd2) {
  if (!(fd2.lhs() <= fd1.lhs())) return 0;
  return fd1.rhs() <= fd2.rhs();
}

func_dep Unify(const func_dep& fd1, const func_dep& fd2) {
  func_dep result(fd1.lhs() + (fd2.lhs() - fd1.rhs()), fd1.rhs() + fd2.rhs());
  return result;
}

func_dep_set AddToFamily(const func_dep_set& family, const func_dep& nfd) {
  ++counts.add_to_family;
  // Fresh and unshared: members are kept in the family's ascending order,
  // so each is appended; only the newcomer needs a sorted insertion.
  func_dep_set newfam;
  const func_dep newfd(nfd.lhs(), nfd.lhs() + nfd.rhs());
  int wanted = 1;
  func_dep_set_iterator f(family);
  while (const func_dep* fptr = f()) {
    const func_dep& oldfd = *fptr;
    if (ImpliedBy(newfd, oldfd)) {
      wanted = 0;
      newfam.add_to_end_of_set(&oldfd);
    } else if (!ImpliedBy(oldfd, newfd)) {
      newfam.add_to_end_of_set(&oldfd);
    }  // else oldfd follows from newfd: dropped
  }
  if (wanted == 1) newfam.add_to_set(&newfd);
  return newfam;
}

func_dep_set TakeNewFD(const func_dep_set& family, const func_dep& nfd) {
  ++counts.take_new_fd;
  func_dep_set newfam = family;
  func_dep_set_iterator f(family);
  while (const func_dep* fptr = f()) {
    const func_dep& ofd = *fptr;
    const func_dep nfd1 = Unify(ofd, nfd);
    const func_dep nfd2 = Unify(nfd, ofd);
    newfam = AddToFamily(newfam, nfd1);
    newfam = AddToFamily(newfam, nfd2);
  }
  return newfam;
}

func_dep_set SimplifyFamily(const func_dep_set& notsimple) {
  func_dep_set newfam = notsimple;
  func_dep_set oldfam = notsimple;
  func_dep_set_iterator f;
  for (;;) {  // at least one pass
    f.initialise(oldfam);
    while (const func_dep* fptr = f()) {
      const func_dep fd = *fptr;
      newfam = TakeNewFD(newfam, fd);
    }
    if (oldfam == newfam) return newfam;
    oldfam = newfam;
  }
}

attribute_set_set FamilyKeys(const func_dep_set& x) {
  attribute_set all;
  func_dep_set_iterator f(x);
  while (const func_dep* fptr = f()) all = all + fptr->lhs() + fptr->rhs();

  const func_dep_set y = SimplifyFamily(x + func_dep_set(func_dep(all, all)));
  attribute_set_set keys;
  func_dep_set_iterator ans(y);
  while (const func_dep* fptr = ans()) {
    if (fptr->rhs() == all) keys.add_to_set(&fptr->lhs());
  }
  return keys;
}
