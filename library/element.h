// element.h - One node of a set's chain: an item and the node after it.
//
// The node refers to its item and never owns it: destroying a node leaves the
// item alone. Nodes belong to the storage record of the set that holds them.

#ifndef FDKEYS_LIBRARY_ELEMENT_H_
#define FDKEYS_LIBRARY_ELEMENT_H_

#include "pool.h"

struct element {
  void* contents;  // the item, not owned
  element* next;   // null at the end of the chain

  element(void* a, element* p) noexcept : contents(a), next(p) {}
  element(const element&) = delete;  // a node sits in one chain only
  element& operator=(const element&) = delete;
  ~element() = default;  // never touches the item or the successor

  element* last();          // the final node of the chain from here, by loop
  element* next_element();  // next

  FDKEYS_POOLED_ALLOCATION
};

#endif  // FDKEYS_LIBRARY_ELEMENT_H_
