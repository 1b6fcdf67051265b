// workers.h - A parallel loop over numbered items, the calling thread one of
// the workers.
//
// Threads are started per loop: the search runs a few dozen loops, each of
// many items, so a pool would save nothing measurable. The calling thread
// calls TICK between its items (progress reports come from it alone); TICK
// returning false stops every worker before its next item.

#ifndef FDKEYS_FDDISCOVER_WORKERS_H_
#define FDKEYS_FDDISCOVER_WORKERS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace fdkeys {

class workers {
 public:
  explicit workers(unsigned count) : count_(count == 0 ? 1 : count) {}

  [[nodiscard]] unsigned count() const { return count_; }

  /// Runs body(item, worker) for every item in [0, items), worker in
  /// [0, count()). False when TICK stopped the loop.
  template <class Body, class Tick>
  bool run(std::size_t items, const Body& body, const Tick& tick) const {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    auto work = [&](unsigned worker) {
      for (;;) {
        if (stopped.load(std::memory_order_relaxed)) return;
        const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
        if (item >= items) return;
        body(item, worker);
        if (worker == 0 && !tick()) stopped.store(true);
      }
    };
    // Never more threads than items; the caller is one of them.
    const std::size_t helpers =
        items == 0 ? 0 : std::min<std::size_t>(count_, items) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t w = 1; w <= helpers; ++w)
      threads.emplace_back(work, static_cast<unsigned>(w));
    work(0);
    for (std::thread& t : threads) t.join();
    return !stopped.load();
  }

 private:
  unsigned count_;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_WORKERS_H_
