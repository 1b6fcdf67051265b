// pool.h - Fixed-size free-list allocation for the library's small records.
//
// Chain nodes, storage records, dependency records, heap handles and name
// texts are allocated and freed by the million; a free list per size turns
// each into a pointer swap. Single-threaded, like the rest of the library.
// Built without FDKEYS_POOL (the sanitizer and valgrind builds) every request
// goes to the global allocator, so the memory checkers see each object.

#ifndef FDKEYS_LIBRARY_POOL_H_
#define FDKEYS_LIBRARY_POOL_H_

#include <cstddef>

namespace fdkeys {

/// A free list of slots of one size, carved from large chunks. Freed slots
/// are reused, never returned to the system before the pool goes.
class fixed_pool {
 public:
  // Constant: the pools exist before any object is made, and go after all.
  explicit constexpr fixed_pool(std::size_t slot_size) noexcept
      : size_(slot_size < sizeof(slot) ? sizeof(slot)
                                       : (slot_size + 7) / 8 * 8) {}
  fixed_pool(const fixed_pool&) = delete;
  fixed_pool& operator=(const fixed_pool&) = delete;
  ~fixed_pool();

  void* allocate() {
    if (free_ == nullptr) refill();
    slot* s = free_;
    free_ = s->next;
    return s;
  }
  void deallocate(void* p) noexcept {
    slot* s = static_cast<slot*>(p);
    s->next = free_;
    free_ = s;
  }

 private:
  struct slot {
    slot* next;
  };
  struct chunk {
    chunk* next;
  };
  void refill();

  std::size_t size_;
  slot* free_ = nullptr;
  chunk* chunks_ = nullptr;
};

constexpr std::size_t kPoolClasses = 17;  // 8-byte classes up to 128 bytes
extern fixed_pool pools[kPoolClasses];    // pool i holds slots of 8*i bytes
[[noreturn]] void no_pool_for(std::size_t n);

/// The one pool for objects of n bytes (n rounded up to a multiple of 8).
/// Inline: every node, record and name goes through here.
inline fixed_pool& pool_for(std::size_t n) {
  const std::size_t cls = (n + 7) / 8;
  if (cls >= kPoolClasses) no_pool_for(n);
  return pools[cls];
}

// Names the reader makes have at most 80 characters; a text of that size
// comes from the pool, anything longer from the global allocator.
constexpr std::size_t kPooledTextSize = 81;
// bytes includes the NUL; the storage is rounded up to whole 8-byte words
// and 8-byte aligned, pooled or not.
char* allocate_text(std::size_t bytes);
void free_text(char* text, std::size_t bytes) noexcept;

#if defined(FDKEYS_POOL)
inline void* pooled_new(std::size_t n) { return pool_for(n).allocate(); }
inline void pooled_delete(void* p, std::size_t n) noexcept {
  pool_for(n).deallocate(p);
}
#else
inline void* pooled_new(std::size_t n) { return ::operator new(n); }
inline void pooled_delete(void* p, std::size_t) noexcept {
  ::operator delete(p);
}
#endif

}  // namespace fdkeys

// Class-specific allocation from the pool of the object's size. The sized
// delete receives the size the object was allocated with.
#define FDKEYS_POOLED_ALLOCATION                                               \
  static void* operator new(std::size_t n) { return ::fdkeys::pooled_new(n); } \
  static void operator delete(void* p, std::size_t n) noexcept {               \
    ::fdkeys::pooled_delete(p, n);                                             \
  }

#endif  // FDKEYS_LIBRARY_POOL_H_
