// set.cpp - Sharing, sorted insertion and the algebra of the generic set.
//
// Every walk is a loop: chains of millions of nodes must not need deep stacks.

#include "set.h"

set::set() : sptr(new shead) {}

set::set(void* e) : sptr(new shead) {
  element* node = new element(e, nullptr);
  sptr->head = node;
  sptr->last = node;
  sptr->element_count = 1;
}

set::set(const set& s) noexcept : sptr(s.sptr) { ++sptr->refcount; }

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): same storage first
set& set::operator=(const set& s) noexcept {
  if (sptr == s.sptr) return *this;  // self, or already sharing
  ++s.sptr->refcount;                // take the new share first
  release();
  sptr = s.sptr;
  return *this;
}

set::~set() { release(); }

void set::release() noexcept {
  if (--sptr->refcount == 0) {
    clear_set();
    delete sptr;
  }
}

void set::clear_set() {
  element* p = sptr->head;
  while (p != nullptr) {
    element* next = p->next;  // take the successor before freeing the node
    delete p;
    p = next;
  }
  sptr->head = nullptr;
  sptr->last = nullptr;
  sptr->element_count = 0;
}

void set::add_element_to_set(element** setptr, void* e, COMPARISON cmp,
                             shead* sptr) {
  // Input usually arrives sorted: try the end first, so it reads in O(n).
  if (sptr->last != nullptr) {
    const int at_end = cmp(sptr->last->contents, e);
    if (at_end == 0) return;
    if (at_end < 0) {
      element* node = new element(e, nullptr);
      sptr->last->next = node;
      sptr->last = node;
      ++sptr->element_count;
      return;
    }
  }
  element** p = setptr;
  while (*p != nullptr) {
    const int c = cmp((*p)->contents, e);
    if (c == 0) return;  // an equal item is present: unchanged
    if (c > 0) {
      *p = new element(e, *p);  // before the larger item; last unchanged
      ++sptr->element_count;
      return;
    }
    p = &(*p)->next;
  }
  *p = new element(e, nullptr);
  sptr->last = *p;
  ++sptr->element_count;
}

void set::add_to_set(void* e, COMPARISON cmp, COPY cpy) {
  add_element_to_set(&sptr->head, cpy(e), cmp, sptr);
}

int set::compare_set(const element* ptr1, const element* ptr2, COMPARISON cmp) {
  return chain::compare(ptr1, ptr2, cmp);
}

set set::merge_set(const element* ptr1, const element* ptr2, COMPARISON cmp,
                   COPY cpy) {
  return chain::merge(ptr1, ptr2, cmp, cpy);
}

set set::match_set(const element* ptr1, const element* ptr2, COMPARISON cmp,
                   COPY cpy) {
  return chain::match(ptr1, ptr2, cmp, cpy);
}

set set::subtract_set(const element* ptr1, const element* ptr2, COMPARISON cmp,
                      COPY cpy) {
  return chain::subtract(ptr1, ptr2, cmp, cpy);
}

int set::test_subset(const element* ptr1, const element* ptr2, COMPARISON cmp) {
  return chain::test_subset(ptr1, ptr2, cmp);
}

int set::set_comparison(const set& s, COMPARISON cmp) const {
  return compare_set(sptr->head, s.sptr->head, cmp);
}

int set::set_equality(const set& s, COMPARISON cmp) const {
  if (sptr->element_count != s.sptr->element_count) return 0;
  return set_comparison(s, cmp) == 0 ? 1 : 0;
}

set set::set_union(const set& s, COMPARISON cmp, COPY cpy) const {
  return merge_set(sptr->head, s.sptr->head, cmp, cpy);
}

set set::set_intersection(const set& s, COMPARISON cmp, COPY cpy) const {
  return match_set(sptr->head, s.sptr->head, cmp, cpy);
}

set set::set_difference(const set& s, COMPARISON cmp, COPY cpy) const {
  return subtract_set(sptr->head, s.sptr->head, cmp, cpy);
}

int set::subset(const set& s, COMPARISON cmp) const {
  if (sptr->element_count > s.sptr->element_count) return 0;
  return test_subset(s.sptr->head, sptr->head, cmp);
}

int set::proper_subset(const set& s, COMPARISON cmp) const {
  if (sptr->element_count >= s.sptr->element_count) return 0;
  return test_subset(s.sptr->head, sptr->head, cmp);
}

int set::has_member(void* e, COMPARISON cmp) const {
  for (const element* p = sptr->head; p != nullptr; p = p->next) {
    const int c = cmp(p->contents, e);
    if (c == 0) return 1;
    if (c > 0) return 0;  // every later item is greater still
  }
  return 0;
}
