// set_iter.h - A forward cursor over the live chain of a set.
//
// Holds no share of the storage: a walk is valid while some handle keeps the
// storage alive. Items inserted after the cursor are handed out later in the
// same walk; once it has handed out null it stays at null.

#ifndef FDKEYS_LIBRARY_SET_ITER_H_
#define FDKEYS_LIBRARY_SET_ITER_H_

#include "set.h"

class set_iterator {
 public:
  set_iterator() = default;  // bound to nothing: hands out null
  explicit set_iterator(const set& s) noexcept : ptr(s.sptr->head) {}

  void initialise(const set& s) noexcept { ptr = s.sptr->head; }
  // A temporary set is gone before the walk's first step.
  explicit set_iterator(const set&&) = delete;
  void initialise(const set&&) = delete;
  void* operator()() noexcept {  // the next item, then null for ever
    if (ptr == nullptr) return nullptr;
    void* item = ptr->contents;
    ptr = ptr->next;
    return item;
  }

 private:
  element* ptr = nullptr;  // the node handed out next
};

#endif  // FDKEYS_LIBRARY_SET_ITER_H_
