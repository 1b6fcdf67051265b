// fdhead.h - The typed sets: one template, four names, and the dependency
// record whose two sides are attribute sets.
//
// A typed set is the generic set with its element type's order and copy built
// into every operation. Its storage owns the item copies it holds and deletes
// them when its last typed handle goes; the generic layer never does.

#ifndef FDKEYS_LIBRARY_FDHEAD_H_
#define FDKEYS_LIBRARY_FDHEAD_H_

#include <utility>

#include "attribut.h"
#include "pool.h"
#include "set.h"
#include "set_iter.h"

template <class E>
struct element_traits;  // E's COMPARISON and COPY

/// A set of E: sorted, duplicate-free, explicitly shared (see set).
///
/// Copies and assignment share storage in O(1). add_to_set and
/// add_to_end_of_set change the storage in place, visible to every sharer;
/// the operators return new, unshared storage of fresh copies and change
/// neither operand.
template <class E>
class typed_set : public set {
  using traits = element_traits<E>;
  // The element's order and copy, the same as traits::cmp and traits::cpy
  // but inline: the walks below are one loop with no indirect call.
  using item_order = typename traits::order;
  using item_copy = typename traits::copy;

 public:
  typed_set() = default;                  // new, empty storage
  typed_set(const typed_set&) = default;  // shares, O(1)
  // Adopts a generic result: the caller vouches that its items are E's.
  // Explicit, so no other typed set slips in through its base.
  explicit typed_set(const set& s) : set(s) {}
  // Singleton holding its own copy of e: the caller's e may die at once.
  explicit typed_set(const E& e) : set(traits::cpy(const_cast<E*>(&e))) {}
  typed_set& operator=(const typed_set& s) noexcept {
    typed_set keep(s);  // take the new share first: s may live inside the
    std::swap(sptr, keep.sptr);  // storage being dropped; keep drops it
    return *this;
  }
  ~typed_set();

  void add_to_set(const E* elem);  // inserts a copy; a duplicate is dropped
  void add_to_end_of_set(const E* elem) {  // unchecked: caller appends a
    set::add_to_end_of_set(traits::cpy(const_cast<E*>(elem)));  // larger one
  }

  // The same walks as set_union, set_difference, set_intersection, subset,
  // proper_subset and set_equality.
  typed_set operator+(const typed_set& s) const {
    return typed_set(
        chain::merge(sptr->head, s.sptr->head, item_order(), item_copy()));
  }
  typed_set operator-(const typed_set& s) const {
    return typed_set(
        chain::subtract(sptr->head, s.sptr->head, item_order(), item_copy()));
  }
  typed_set operator*(const typed_set& s) const {
    return typed_set(
        chain::match(sptr->head, s.sptr->head, item_order(), item_copy()));
  }
  int operator<=(const typed_set& s) const {
    if (sptr->element_count > s.sptr->element_count) return 0;
    return chain::test_subset(s.sptr->head, sptr->head, item_order());
  }
  int operator<(const typed_set& s) const {
    if (sptr->element_count >= s.sptr->element_count) return 0;
    return chain::test_subset(s.sptr->head, sptr->head, item_order());
  }
  int operator==(const typed_set& s) const {
    if (sptr->element_count != s.sptr->element_count) return 0;
    return chain::compare(sptr->head, s.sptr->head, item_order()) == 0 ? 1 : 0;
  }
};

/// Walks a typed set in ascending order, handing out its items themselves.
template <class E>
class typed_set_iterator : public set_iterator {
 public:
  typed_set_iterator() = default;  // attach with initialise before use
  explicit typed_set_iterator(const typed_set<E>& s) noexcept
      : set_iterator(s) {}
  void initialise(const typed_set<E>& s) noexcept {
    set_iterator::initialise(s);
  }
  // A temporary set is gone before the walk's first step.
  explicit typed_set_iterator(const typed_set<E>&&) = delete;
  void initialise(const typed_set<E>&&) = delete;
  E* operator()() noexcept {
    return static_cast<E*>(set_iterator::operator()());
  }
};

// Sets of attributes.
template <>
struct element_traits<attribute> {
  static constexpr COMPARISON cmp = attributecmp;
  static constexpr COPY cpy = attributecpy;
  struct order {
    int operator()(const void* x, const void* y) const {
      return attribute_order(*static_cast<const attribute*>(x),
                             *static_cast<const attribute*>(y));
    }
  };
  struct copy {
    void* operator()(const void* x) const {
      return new attribute(*static_cast<const attribute*>(x));
    }
  };
};
extern template class typed_set<attribute>;
using attribute_set = typed_set<attribute>;
using attribute_set_iterator = typed_set_iterator<attribute>;
int attribute_setcmp(void* set1, void* set2);  // pairwise, prefix first
void* attribute_setcpy(void* s);  // new handle sharing *s, no item copied

// Sets of attribute sets, such as the candidate keys.
template <>
struct element_traits<attribute_set> {
  static constexpr COMPARISON cmp = attribute_setcmp;
  static constexpr COPY cpy = attribute_setcpy;
  struct order {
    int operator()(const void* x, const void* y) const {
      return chain::compare(static_cast<const attribute_set*>(x)->get_head(),
                            static_cast<const attribute_set*>(y)->get_head(),
                            element_traits<attribute>::order());
    }
  };
  struct copy {
    void* operator()(const void* x) const {
      return new attribute_set(*static_cast<const attribute_set*>(x));
    }
  };
};
extern template class typed_set<attribute_set>;
using attribute_set_set = typed_set<attribute_set>;
using attribute_set_set_iterator = typed_set_iterator<attribute_set>;
int attribute_set_setcmp(void* set1, void* set2);
void* attribute_set_setcpy(void* s);

/// The record of one dependency: its two sides. Only func_dep makes one,
/// and no two dependencies share a record; the sides may share storage.
struct fdhead {
  attribute_set left;
  attribute_set right;

  FDKEYS_POOLED_ALLOCATION
};

// Sets of dependencies, and sets of those.
class func_dep;
int func_depcmp(void* fd1, void* fd2);  // left side, then right side
void* func_depcpy(void* fd);            // new record sharing both sides
template <>
struct element_traits<func_dep> {
  static constexpr COMPARISON cmp = func_depcmp;
  static constexpr COPY cpy = func_depcpy;
  struct order {  // defined in fd.h, where func_dep is complete
    inline int operator()(const void* x, const void* y) const;
  };
  struct copy {
    inline void* operator()(const void* x) const;
  };
};
extern template class typed_set<func_dep>;
using func_dep_set = typed_set<func_dep>;
using func_dep_set_iterator = typed_set_iterator<func_dep>;
int func_dep_setcmp(void* set1, void* set2);
void* func_dep_setcpy(void* s);

template <>
struct element_traits<func_dep_set> {
  static constexpr COMPARISON cmp = func_dep_setcmp;
  static constexpr COPY cpy = func_dep_setcpy;
  struct order {
    int operator()(const void* x, const void* y) const {
      return chain::compare(static_cast<const func_dep_set*>(x)->get_head(),
                            static_cast<const func_dep_set*>(y)->get_head(),
                            element_traits<func_dep>::order());
    }
  };
  struct copy {
    void* operator()(const void* x) const {
      return new func_dep_set(*static_cast<const func_dep_set*>(x));
    }
  };
};
extern template class typed_set<func_dep_set>;
using func_dep_set_set = typed_set<func_dep_set>;
using func_dep_set_set_iterator = typed_set_iterator<func_dep_set>;
int func_dep_set_setcmp(void* set1, void* set2);
void* func_dep_set_setcpy(void* s);

// The dependency order and copy above need func_dep itself; fd.h includes
// this header first, so either include order ends with both complete.
#include "fd.h"

#endif  // FDKEYS_LIBRARY_FDHEAD_H_
