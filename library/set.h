// set.h - The generic sorted set: a one-pointer handle to shared chain storage.
//
// Orders items only through the caller's COMPARISON, copies them only through
// the caller's COPY, never destroys one. Types live one level up (fdhead.h),
// where the typed sets reclaim the item copies their storage holds.

#ifndef FDKEYS_LIBRARY_SET_H_
#define FDKEYS_LIBRARY_SET_H_

#include "element.h"
#include "pool.h"

using COMPARISON = int (*)(void*, void*);  // only the sign is read
using COPY = void* (*)(void*);             // the receiver owns the new item

// Storage shared by handles. Not copyable: a copy would duplicate the count.
struct shead {
  element* head = nullptr;  // first node, null when empty
  element* last = nullptr;  // final node, so an append costs O(1)
  int element_count = 0;
  int refcount = 1;  // handles whose sptr points here

  shead() = default;
  shead(const shead&) = delete;
  shead& operator=(const shead&) = delete;

  FDKEYS_POOLED_ALLOCATION
};

class set_iterator;
class set;

// The walks over two sorted chains, over any comparison and copy: a
// COMPARISON and COPY pointer, or the inline order and copy of a typed set
// (fdhead.h), which make the same calls in the same order but let the
// compiler see through them. Null is an empty chain.
namespace chain {

template <class Cmp>
int compare(const element* ptr1, const element* ptr2, Cmp cmp) {
  for (;;) {
    if (ptr1 == nullptr) return ptr2 == nullptr ? 0 : -1;
    if (ptr2 == nullptr) return 1;
    const int c = cmp(ptr1->contents, ptr2->contents);
    if (c != 0) return c;  // the comparison's own value, not reduced
    ptr1 = ptr1->next;
    ptr2 = ptr2->next;
  }
}

// 1 when every item of the chain at ptr2 is in the chain at ptr1.
// The item sought stays in a local until it is found, so an inline
// comparison can keep what it needs of it in registers.
template <class Cmp>
int test_subset(const element* ptr1, const element* ptr2, Cmp cmp) {
  if (ptr2 == nullptr) return 1;
  void* sought = ptr2->contents;
  for (; ptr1 != nullptr; ptr1 = ptr1->next) {
    const int c = cmp(ptr1->contents, sought);
    if (c > 0) return 0;  // sought is smaller than all that is left
    if (c == 0) {
      ptr2 = ptr2->next;
      if (ptr2 == nullptr) return 1;
      sought = ptr2->contents;
    }
  }
  return 0;  // an item of the second chain is missing
}

template <class Cmp, class Cpy>
set merge(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy);
template <class Cmp, class Cpy>
set match(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy);
template <class Cmp, class Cpy>
set subtract(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy);

}  // namespace chain

/// A sorted set of opaque items, explicitly shared.
///
/// Copy and assignment share the storage in O(1); it goes with the last
/// handle. Insertion changes the storage in place, seen by every sharer, so
/// insert only into storage you just made. The algebra returns new storage
/// (refcount 1) filled with copies appended in ascending order.
class set {
 public:
  set();                       // new, empty storage
  explicit set(void* e);       // new storage holding e itself, no copy
  set(const set& s) noexcept;  // shares s's storage
  set& operator=(const set& s) noexcept;
  ~set();
  // No move operations: a copy is one increment, and a moved-from handle
  // would break "sptr is never null".

  void add_to_set(void* e, COMPARISON cmp, COPY cpy);  // inserts cpy(e)
  void add_to_end_of_set(void* e);  // unchecked: caller appends in order

  [[nodiscard]] int set_comparison(const set& s, COMPARISON cmp) const;
  [[nodiscard]] int set_equality(const set& s, COMPARISON cmp) const;
  [[nodiscard]] set set_union(const set& s, COMPARISON cmp, COPY cpy) const;
  [[nodiscard]] set set_intersection(const set& s, COMPARISON cmp,
                                     COPY cpy) const;
  [[nodiscard]] set set_difference(const set& s, COMPARISON cmp,
                                   COPY cpy) const;
  [[nodiscard]] int subset(const set& s, COMPARISON cmp) const;  // this <= s
  [[nodiscard]] int proper_subset(const set& s, COMPARISON cmp) const;
  [[nodiscard]] int has_member(void* e, COMPARISON cmp) const;  // 1 or 0

  // Queries no algorithm needs; kept for callers and tests.
  int get_refcount() const { return sptr->refcount; }
  int cardinality() const { return sptr->element_count; }  // no walk
  int empty_set() const { return sptr->element_count == 0 ? 1 : 0; }
  void* first_element() const {  // null when empty
    return sptr->head == nullptr ? nullptr : sptr->head->contents;
  }
  element* get_head() const { return sptr->head; }

  FDKEYS_POOLED_ALLOCATION

 protected:
  // Sorted insertion of e itself; setptr is always &sptr->head.
  static void add_element_to_set(element** setptr, void* e, COMPARISON cmp,
                                 shead* sptr);
  void clear_set();  // frees the nodes, never the items

  // Single forward walks over two chains (null for an empty chain).
  static int compare_set(const element* ptr1, const element* ptr2,
                         COMPARISON cmp);
  static set merge_set(const element* ptr1, const element* ptr2, COMPARISON cmp,
                       COPY cpy);
  static set match_set(const element* ptr1, const element* ptr2, COMPARISON cmp,
                       COPY cpy);
  static set subtract_set(const element* ptr1, const element* ptr2,
                          COMPARISON cmp, COPY cpy);
  // 1 when every item of the chain at ptr2 is in the chain at ptr1.
  static int test_subset(const element* ptr1, const element* ptr2,
                         COMPARISON cmp);

  shead* sptr;  // never null once a constructor has run

 private:
  void release() noexcept;  // drop this handle's share of *sptr
  friend class set_iterator;
};

inline void set::add_to_end_of_set(void* e) {
  element* node = new element(e, nullptr);
  if (sptr->last == nullptr) {
    sptr->head = node;
  } else {
    sptr->last->next = node;
  }
  sptr->last = node;
  ++sptr->element_count;
}

namespace chain {

template <class Cmp, class Cpy>
set merge(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy) {
  set result;
  while (ptr1 != nullptr && ptr2 != nullptr) {
    const int c = cmp(ptr1->contents, ptr2->contents);
    if (c > 0) {
      result.add_to_end_of_set(cpy(ptr2->contents));
      ptr2 = ptr2->next;
    } else {
      result.add_to_end_of_set(cpy(ptr1->contents));  // left wins on ties
      if (c == 0) ptr2 = ptr2->next;
      ptr1 = ptr1->next;
    }
  }
  for (; ptr1 != nullptr; ptr1 = ptr1->next) {
    result.add_to_end_of_set(cpy(ptr1->contents));
  }
  for (; ptr2 != nullptr; ptr2 = ptr2->next) {
    result.add_to_end_of_set(cpy(ptr2->contents));
  }
  return result;
}

template <class Cmp, class Cpy>
set match(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy) {
  set result;
  while (ptr1 != nullptr && ptr2 != nullptr) {
    const int c = cmp(ptr1->contents, ptr2->contents);
    if (c == 0) {
      result.add_to_end_of_set(cpy(ptr1->contents));
      ptr1 = ptr1->next;
      ptr2 = ptr2->next;
    } else if (c > 0) {
      ptr2 = ptr2->next;
    } else {
      ptr1 = ptr1->next;
    }
  }
  return result;
}

template <class Cmp, class Cpy>
set subtract(const element* ptr1, const element* ptr2, Cmp cmp, Cpy cpy) {
  set result;
  while (ptr1 != nullptr) {
    if (ptr2 == nullptr) {
      for (; ptr1 != nullptr; ptr1 = ptr1->next) {
        result.add_to_end_of_set(cpy(ptr1->contents));
      }
      break;
    }
    const int c = cmp(ptr1->contents, ptr2->contents);
    if (c == 0) {
      ptr1 = ptr1->next;
      ptr2 = ptr2->next;
    } else if (c > 0) {
      ptr2 = ptr2->next;
    } else {
      result.add_to_end_of_set(cpy(ptr1->contents));
      ptr1 = ptr1->next;
    }
  }
  return result;
}

}  // namespace chain

#endif  // FDKEYS_LIBRARY_SET_H_
