// closure.cpp - The counting closure, the pass closure, and the tests built
// on them.

#include "closure.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace fdkeys {
namespace {

// Answers what a set of attributes determines under a dependency list. Construction flattens the
// list into offset-indexed arrays. After that, each engine query copies its starting set and hands
// it to run(), which grows the copy in place by counting down unmet left-side attributes. The
// queries differ only in the goal, the skipped dependency and the step log they pass. Even a
// const-looking question changes the shared scratch arrays, so calls on one engine must not
// overlap.
constexpr std::size_t kNoDependency = static_cast<std::size_t>(-1);

}  // namespace

closure_engine::closure_engine(std::size_t universe_size,
                               dependency_list dependencies)
    : closure_engine(universe_size, nullptr) {
  owned_ = std::move(dependencies);
  for (dependency& d : owned_) {  // kept as long as the engine: small form
    d.lhs.compact();
    d.rhs.compact();
  }
  // Must be set before build_index(), which reads the list through this pointer; the delegated
  // constructor left it null.
  dependencies_ = &owned_;
  build_index();
}

closure_engine::closure_engine(const schema& s)
    : closure_engine(s.attribute_count(), &s.dependencies()) {
  build_index();
}

closure_engine::closure_engine(std::size_t universe_size,
                               const dependency_list* list)
    : universe_size_(universe_size),
      dependencies_(list),
      everything_(attribute_set::all(universe_size)) {}

// A counting sort: the first pass counts the users of each attribute, a prefix sum turns counts
// into offsets, and a second pass fills the slots. With left sides {0,1} and {1} over two
// attributes, user_begin_ goes from 0,1,2 to 0,1,3 and users_ becomes 0,0,1.
void closure_engine::build_index() {
  const dependency_list& deps = *dependencies_;
  const std::size_t n = deps.size();
  user_begin_.assign(universe_size_ + 1, 0);
  right_begin_.reserve(n + 1);
  lhs_size_.reserve(n);
  right_begin_.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    const dependency& d = deps[i];
    assert(d.lhs.universe_size() == universe_size_);
    assert(d.rhs.universe_size() == universe_size_);
    std::size_t size = 0;
    for (attribute_id a = d.lhs.first(); a != attribute_set::npos;
         a = d.lhs.next(a)) {
      // Counted one slot late, so that the prefix sum leaves the start of a's range at index a.
      ++user_begin_[a + 1];
      ++size;
    }
    lhs_size_.push_back(size);
    if (size == 0) empty_left_.push_back(i);
    for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
         a = d.rhs.next(a)) {
      right_.push_back(a);
    }
    right_begin_.push_back(right_.size());
  }
  for (std::size_t a = 0; a < universe_size_; ++a) {
    user_begin_[a + 1] += user_begin_[a];
  }
  users_.resize(user_begin_[universe_size_]);
  // Write cursors are a copy, since user_begin_ has to keep the range starts.
  std::vector<std::size_t> fill(user_begin_.begin(), user_begin_.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const attribute_set& lhs = deps[i].lhs;
    for (attribute_id a = lhs.first(); a != attribute_set::npos;
         a = lhs.next(a)) {
      users_[fill[a]++] = i;
    }
  }
  user_end_.assign(user_begin_.begin() + 1, user_begin_.end());
  active_.assign(n, 1);
  pending_.resize(n);
  stamp_.assign(n, 0);
  queue_.reserve(universe_size_);
}

std::size_t closure_engine::run(attribute_set& result, std::size_t skipped,
                                const attribute_set* goal,
                                std::vector<closure_step>* steps) {
  assert(result.universe_size() == universe_size_);
  result.densify();     // it grows: word form for the bit tests below
  if (++epoch_ == 0) {  // wrapped: no stamp may look current
    std::fill(stamp_.begin(), stamp_.end(), 0);
    epoch_ = 1;
  }
  queue_.clear();
  for (attribute_id a = result.first(); a != attribute_set::npos;
       a = result.next(a)) {
    queue_.push_back(a);
  }
  // A goal of one attribute (the usual test) is one bit to look at, where
  // the inclusion test reads every word of a wide universe.
  attribute_id only = attribute_set::npos;
  std::size_t goal_count = 0;
  if (goal == &everything_) {  // is_superkey: the count is known
    goal_count = universe_size_;
    if (goal_count == 1) only = 0;
  } else if (goal != nullptr) {
    only = goal->first();
    if (only != attribute_set::npos &&
        goal->next(only) != attribute_set::npos) {
      only = attribute_set::npos;
      goal_count = goal->count();
    } else if (only != attribute_set::npos) {
      goal_count = 1;
    }
  }
  auto holds_goal = [&] {
    if (goal == &everything_) return queue_.size() == universe_size_;
    if (only != attribute_set::npos) return result.contains(only);
    return goal->is_subset_of(result);
  };
  if (goal != nullptr && holds_goal()) return queue_.size();
  // With the one-step index, an attribute in the closure that alone leads
  // to a one-attribute goal, through a dependency that may fire, settles
  // the question: the goal is taken in at once.
  const bool look_ahead =
      !one_step_.empty() && steps == nullptr && only != attribute_set::npos;
  bool settled = false;
  auto leads_to_goal = [&](attribute_id b) {
    const auto at = one_step_.find((std::uint64_t{b} << 32) | only);
    return at != one_step_.end() && at->second != skipped &&
           active_[at->second] == 1;
  };
  auto settle = [&] {
    result.insert(only);
    queue_.push_back(only);
    return queue_.size();
  };
  if (look_ahead) {
    for (attribute_id a : queue_) {
      if (leads_to_goal(a)) return settle();
    }
  }

  // Brings in dependency i's right side; true when it added something.
  auto fire = [&](std::size_t i) {
    const std::size_t from = right_begin_[i];
    const std::size_t to = right_begin_[i + 1];
    if (steps == nullptr) {
      bool any = false;
      for (std::size_t r = from; r < to; ++r) {
        const attribute_id b = right_[r];
        if (result.contains(b)) continue;
        result.insert(b);
        queue_.push_back(b);
        any = true;
        if (look_ahead && leads_to_goal(b)) settled = true;
      }
      return any;
    }
    // Most firings of a long closure bring nothing: the set is made only
    // for one that does.
    bool any = false;
    attribute_set added;
    for (std::size_t r = from; r < to; ++r) {
      const attribute_id b = right_[r];
      if (result.contains(b)) continue;
      result.insert(b);
      queue_.push_back(b);
      if (!any) added = attribute_set(universe_size_);
      any = true;
      added.insert(b);
    }
    if (!any) return false;
    steps->push_back({i, std::move(added)});
    return true;
  };
  // Stops early only when asked for a goal: the whole closure is the default.
  auto reached = [&] {
    if (goal == nullptr) return false;
    const std::size_t have = queue_.size();
    if (have == universe_size_) return true;
    if (only != attribute_set::npos) return result.contains(only) || settled;
    return goal_count <= have && goal->is_subset_of(result);
  };
  auto done = [&] {
    return settled && !result.contains(only) ? settle() : queue_.size();
  };

  for (std::size_t i : empty_left_) {
    if (i != skipped && active_[i] == 1 && fire(i) && reached()) {
      return done();
    }
  }
  // Counts down dependency i, met through one of its left side's
  // attributes: true when that was the last one it waited for.
  auto met = [&](std::size_t i) {
    if (lhs_size_[i] == 1) return true;  // the common case: no count kept
    if (stamp_[i] != epoch_) {
      stamp_[i] = epoch_;
      pending_[i] = lhs_size_[i];
    }
    return --pending_[i] == 0;
  };
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const attribute_id a = queue_[head];
    for (std::size_t u = user_begin_[a]; u < user_end_[a];) {
      const std::size_t i = users_[u];
      const char state = active_[i];
      if (state == 2) {  // dropped: forget it here, look at u again
        users_[u] = users_[--user_end_[a]];
        continue;
      }
      ++u;
      if (met(i) && state == 1 && i != skipped && fire(i) && reached()) {
        return done();
      }
    }
  }
  return queue_.size();
}

attribute_set closure_engine::closure(const attribute_set& x,
                                      std::vector<closure_step>* steps) {
  attribute_set result = x;
  run(result, kNoDependency, nullptr, steps);
  return result;
}

attribute_set closure_engine::closure_without(const attribute_set& x,
                                              std::size_t skipped) {
  attribute_set result = x;
  run(result, skipped, nullptr, nullptr);
  return result;
}

bool closure_engine::implies(const dependency& d) {
  attribute_set result = d.lhs;
  run(result, kNoDependency, &d.rhs, nullptr);
  // Tested again because run() also ends when the closure is complete without reaching the goal.
  return d.rhs.is_subset_of(result);
}

attribute_set closure_engine::closure_until(const attribute_set& x,
                                            const attribute_set& goal) {
  attribute_set result = x;
  run(result, kNoDependency, &goal, nullptr);
  return result;
}

bool closure_engine::is_superkey(const attribute_set& x) {
  attribute_set result = x;
  // The returned count equals the universe size only when every attribute is in; an empty universe
  // gives 0 == 0, true.
  return run(result, kNoDependency, &everything_, nullptr) == universe_size_;
}

void closure_engine::index_one_step_goals() {
  const dependency_list& deps = *dependencies_;
  one_step_.reserve(right_.size());
  for (std::size_t i = 0; i < deps.size(); ++i) {
    if (lhs_size_[i] != 1 || active_[i] == 2) continue;
    const std::uint64_t from = std::uint64_t{deps[i].lhs.first()} << 32;
    for (std::size_t r = right_begin_[i]; r < right_begin_[i + 1]; ++r) {
      one_step_.emplace(from | right_[r], i);  // one of them is enough
    }
  }
}

void closure_engine::set_active(std::size_t index, bool active) {
  assert(index < active_.size());
  // A dropped dependency cannot come back: its entries in users_ may already be gone.
  assert(active_[index] != 2);
  active_[index] = active ? 1 : 0;
}

void closure_engine::drop(std::size_t index) {
  assert(index < active_.size());
  active_[index] = 2;
}

attribute_set closure_by_passes(const dependency_list& dependencies,
                                const attribute_set& x) {
  attribute_set result = x;
  for (bool grew = true; grew;) {
    grew = false;
    for (const dependency& d : dependencies) {
      // The second test guarantees an end: each repeat of the outer loop has added at least one
      // attribute. Without it, a satisfied dependency would set grew forever.
      if (d.lhs.is_subset_of(result) && !d.rhs.is_subset_of(result)) {
        result |= d.rhs;
        grew = true;
      }
    }
  }
  return result;
}

attribute_set closure(const schema& s, const attribute_set& x) {
  return closure_engine(s).closure(x);
}

// Tests each list's dependencies against an engine over the other, and builds the second engine
// only if the first direction holds. Two empty lists are equivalent.
bool equivalent(std::size_t universe_size, const dependency_list& f,
                const dependency_list& g) {
  closure_engine by_f(universe_size, f);
  for (const dependency& d : g) {
    if (!by_f.implies(d)) return false;
  }
  closure_engine by_g(universe_size, g);
  for (const dependency& d : f) {
    if (!by_g.implies(d)) return false;
  }
  return true;
}

}  // namespace fdkeys
