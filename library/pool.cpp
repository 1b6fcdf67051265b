// pool.cpp - Chunked free lists; one pool per size class of 8 bytes.

#include "pool.h"

#include <cstdlib>
#include <new>

namespace fdkeys {
namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

std::size_t round_up(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

}  // namespace

fixed_pool::~fixed_pool() {
  while (chunks_ != nullptr) {
    chunk* next = chunks_->next;  // take the successor before freeing
    ::operator delete(chunks_);
    chunks_ = next;
  }
}

void fixed_pool::refill() {
  // The chunk header takes one aligned prefix; slots follow it.
  const std::size_t header = round_up(sizeof(chunk), kAlign);
  char* raw = static_cast<char*>(::operator new(kChunkBytes));
  chunk* c = reinterpret_cast<chunk*>(raw);
  c->next = chunks_;
  chunks_ = c;
  const std::size_t count = (kChunkBytes - header) / size_;
  for (std::size_t i = count; i-- > 0;) {
    deallocate(raw + header + i * size_);
  }
}

// Constant-initialised, so no guard on each use and no order problem with
// other statics: a pool outlives every object it served. Class 0 serves
// empty objects from 8-byte slots.
fixed_pool pools[kPoolClasses] = {
    fixed_pool(8),  fixed_pool(8),   fixed_pool(16),  fixed_pool(24),
    fixed_pool(32), fixed_pool(40),  fixed_pool(48),  fixed_pool(56),
    fixed_pool(64), fixed_pool(72),  fixed_pool(80),  fixed_pool(88),
    fixed_pool(96), fixed_pool(104), fixed_pool(112), fixed_pool(120),
    fixed_pool(128)};

void no_pool_for(std::size_t) { std::abort(); }  // larger objects are not ours

char* allocate_text(std::size_t bytes) {
#if defined(FDKEYS_POOL)
  if (bytes <= kPooledTextSize) {
    return static_cast<char*>(pool_for(bytes).allocate());
  }
#endif
  return static_cast<char*>(::operator new(round_up(bytes, 8)));
}

void free_text(char* text, std::size_t bytes) noexcept {
#if defined(FDKEYS_POOL)
  if (bytes <= kPooledTextSize) {
    pool_for(bytes).deallocate(text);
    return;
  }
#endif
  (void)bytes;
  ::operator delete(text);
}

}  // namespace fdkeys
