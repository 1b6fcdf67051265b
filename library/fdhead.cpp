// fdhead.cpp - The members of the typed sets that make or destroy an item,
// the set order and set copy of each instance, and the four instantiations.

#include "fdhead.h"

#include <memory>

#include "fd.h"

template <class E>
typed_set<E>::~typed_set() {
  if (sptr->refcount != 1) return;  // still shared; the base just decrements
  for (element* p = sptr->head; p != nullptr; p = p->next) {
    delete static_cast<E*>(p->contents);  // the base frees the nodes
  }
}

template <class E>
void typed_set<E>::add_to_set(const E* elem) {
  std::unique_ptr<E> copy(static_cast<E*>(traits::cpy(const_cast<E*>(elem))));
  const int before = cardinality();
  add_element_to_set(&sptr->head, copy.get(), traits::cmp, sptr);
  if (cardinality() > before) {
    static_cast<void>(copy.release());  // the chain owns it now
  }
}

template class typed_set<attribute>;
template class typed_set<attribute_set>;
template class typed_set<func_dep>;
template class typed_set<func_dep_set>;

namespace {

// S is a typed set of E; E's inline order compares the items pairwise.
template <class S, class E>
int compare_sets(void* x, void* y) {
  return chain::compare(static_cast<const S*>(x)->get_head(),
                        static_cast<const S*>(y)->get_head(),
                        typename element_traits<E>::order());
}

template <class S>
void* share_set(void* s) {
  return new S(*static_cast<const S*>(s));
}

}  // namespace

int attribute_setcmp(void* set1, void* set2) {
  return compare_sets<attribute_set, attribute>(set1, set2);
}
void* attribute_setcpy(void* s) { return share_set<attribute_set>(s); }

int attribute_set_setcmp(void* set1, void* set2) {
  return compare_sets<attribute_set_set, attribute_set>(set1, set2);
}
void* attribute_set_setcpy(void* s) { return share_set<attribute_set_set>(s); }

int func_dep_setcmp(void* set1, void* set2) {
  return compare_sets<func_dep_set, func_dep>(set1, set2);
}
void* func_dep_setcpy(void* s) { return share_set<func_dep_set>(s); }

int func_dep_set_setcmp(void* set1, void* set2) {
  return compare_sets<func_dep_set_set, func_dep_set>(set1, set2);
}
void* func_dep_set_setcpy(void* s) { return share_set<func_dep_set_set>(s); }
