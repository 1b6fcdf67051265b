// fd.cpp - Dependency records and the dependency order.

#include "fd.h"

func_dep::func_dep() : fptr(new fdhead) {}

// The sides are built sharing their sources at once, not made empty first.
func_dep::func_dep(const attribute_set& set1, const attribute_set& set2)
    : fptr(new fdhead{set1, set2}) {}

func_dep::func_dep(const func_dep& fd) : fptr(new fdhead{fd.lhs(), fd.rhs()}) {}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): set assignment does
func_dep& func_dep::operator=(const func_dep& f2) {
  fptr->left = f2.fptr->left;  // set assignment tolerates self-assignment
  fptr->right = f2.fptr->right;
  return *this;
}

func_dep::~func_dep() { delete fptr; }

int func_dep::operator==(const func_dep& f) const {
  return func_depcmp(const_cast<func_dep*>(this), const_cast<func_dep*>(&f)) ==
                 0
             ? 1
             : 0;
}

func_dep& func_dep::assign(const attribute_set& l, const attribute_set& r) {
  fptr->left = l;
  fptr->right = r;
  return *this;
}

int func_depcmp(void* fd1, void* fd2) {
  return element_traits<func_dep>::order()(fd1, fd2);
}

void* func_depcpy(void* fd) {
  return new func_dep(*static_cast<const func_dep*>(fd));
}
