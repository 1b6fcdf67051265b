// workers.h - A parallel loop over numbered items on threads kept for the
// whole search, the calling thread one of the workers.
//
// The search runs hundreds of short loops (a sampling round, a level of
// checks, a narrowing of the candidates), so the threads wait between loops
// instead of being started for each. A search whose loops are all small
// (a table of a few hundred rows) starts none. The calling thread calls TICK
// between its items (progress reports come from it alone); TICK returning false
// stops every worker before its next item. An exception from an item stops the
// loop too and is thrown again by run() on the calling thread, once every
// helper has left the loop (a helper's own would end the process).

#ifndef FDKEYS_DISCOVERY_WORKERS_H_
#define FDKEYS_DISCOVERY_WORKERS_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fdkeys {

class workers {
 public:
  /// COUNT threads in all; loops cheaper than SERIAL_WORK run on one.
  /// No thread starts before the first loop that needs them.
  workers(unsigned count, std::size_t serial_work)
      : count_(count == 0 ? 1 : count), serial_work_(serial_work) {}
  workers(const workers&) = delete;
  workers& operator=(const workers&) = delete;
  ~workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    if (starter_.joinable()) starter_.join();
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  [[nodiscard]] unsigned count() const { return count_; }
  void set_serial_work(std::size_t serial_work) { serial_work_ = serial_work; }

  /// Starts the helpers now, in the background, so that a caller with other
  /// work first (reading the table) finds them waiting.
  void start() {
    std::lock_guard<std::mutex> lock(mutex_);
    start_locked();
  }

  /// Runs body(item, worker) for every item in [0, items), worker in
  /// [0, count()). COST estimates the loop's cost in simple steps (a code
  /// compared, a set tested); a loop cheaper than the constructor's
  /// SERIAL_WORK runs on the calling thread alone (waking the helpers costs
  /// some tens of microseconds). False when TICK stopped the loop.
  template <class Body, class Tick>
  bool run(std::size_t items, std::size_t cost, const Body& body,
           const Tick& tick) {
    next_.store(0);
    stopped_.store(false);
    items_ = items;
    failure_ = nullptr;
    if (items <= 1 || count_ == 1 || cost < serial_work_) {
      for (std::size_t i = 0; i < items && !stopped_.load(); ++i) {
        body(i, 0);
        if (!tick()) stopped_.store(true);
      }
      return !stopped_.load();
    }
    const std::function<void(std::size_t, unsigned)> job = body;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      ++generation_;
      start_locked();
    }
    wake_.notify_all();
    work(0, job, tick);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;  // a helper waking now finds no loop to join
    done_.wait(lock, [this] { return busy_ == 0; });
    if (failure_) {
      std::exception_ptr failure = nullptr;
      std::swap(failure, failure_);
      std::rethrow_exception(failure);
    }
    return !stopped_.load();
  }

 private:
  template <class Tick>
  void work(unsigned worker,
            const std::function<void(std::size_t, unsigned)>& job,
            const Tick& tick) {
    for (;;) {
      if (stopped_.load(std::memory_order_relaxed)) return;
      const std::size_t item = next_.fetch_add(1, std::memory_order_relaxed);
      if (item >= items_) return;
      try {
        job(item, worker);
        if (worker == 0 && !tick()) stopped_.store(true);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopped_.store(true);
        return;
      }
    }
  }

  // Starting a thread costs about 0.1 ms here: one thread starts the
  // others while the caller works, and each joins the loop it finds.
  void start_locked() {
    if (count_ > 1 && !starter_.joinable())
      starter_ = std::thread([this] { start_helpers(); });
  }

  void start_helpers() {
    for (unsigned w = 1; w < count_; ++w) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_) return;
      }
      std::thread helper([this, w] { wait_for_work(w); });
      std::lock_guard<std::mutex> lock(mutex_);
      threads_.push_back(std::move(helper));
    }
  }

  void wait_for_work(unsigned worker) {
    std::size_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t, unsigned)>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
        if (closing_) return;
        seen = generation_;
        job = job_;
        if (job == nullptr) continue;  // that loop is over
        ++busy_;
      }
      work(worker, *job, [] { return true; });
      std::lock_guard<std::mutex> lock(mutex_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  unsigned count_;
  std::size_t serial_work_;
  std::thread starter_;
  std::vector<std::thread> threads_;  // grown by starter_, under mutex_
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t, unsigned)>* job_ = nullptr;
  std::size_t generation_ = 0;  // one more per loop
  unsigned busy_ = 0;           // helpers inside the current loop
  bool closing_ = false;
  std::size_t items_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::exception_ptr failure_;  // the loop's first exception, under mutex_
};

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_WORKERS_H_
