// memory_budget.h - The bytes a run may hold, shared by everything that
// holds many of them: each large allocation is charged before it is made,
// so the run stops with a message instead of being killed by the kernel.
//
// The whole interface:
//   memory_budget budget(limit);          // limit in bytes; 0: no limit
//   if (!budget.charge(bytes)) give up;   // refused: nothing was charged
//   budget.release(bytes);                // freed again
//   budget.exhausted();                   // some charge was refused
// charge() and release() may be called from any thread. Once a charge is
// refused the budget stays exhausted, and every later charge is refused
// too, so that threads working side by side all stop soon after.
// Charges are estimates of capacity (what a vector will reserve), not
// exact heap use; a part charges its big buffers and leaves small ones.

#ifndef FDKEYS_FDDISCOVER_MEMORY_BUDGET_H_
#define FDKEYS_FDDISCOVER_MEMORY_BUDGET_H_

#include <atomic>
#include <cstddef>

namespace fdkeys {

class memory_budget {
 public:
  explicit memory_budget(std::size_t limit = 0) : limit_(limit) {}
  memory_budget(const memory_budget&) = delete;
  memory_budget& operator=(const memory_budget&) = delete;

  /// Adds `bytes` unless that would pass the limit.
  [[nodiscard]] bool charge(std::size_t bytes) {
    if (exhausted_.load(std::memory_order_relaxed)) return false;
    std::size_t now = used_.load(std::memory_order_relaxed);
    do {
      if (limit_ != 0 && (bytes > limit_ || now > limit_ - bytes)) {
        exhausted_.store(true, std::memory_order_relaxed);
        return false;
      }
    } while (!used_.compare_exchange_weak(now, now + bytes,
                                          std::memory_order_relaxed));
    return true;
  }
  /// Gives back bytes charged before.
  void release(std::size_t bytes) {
    used_.fetch_sub(bytes, std::memory_order_relaxed);
  }

  [[nodiscard]] bool exhausted() const {
    return exhausted_.load(std::memory_order_relaxed);
  }
  [[nodiscard]] std::size_t used() const {
    return used_.load(std::memory_order_relaxed);
  }
  [[nodiscard]] std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> exhausted_{false};
};

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_MEMORY_BUDGET_H_
