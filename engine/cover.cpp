// cover.cpp - The minimal cover in five fixed steps.
//
// Splitting, dropping trivial dependencies and reducing left sides all keep
// the list equivalent to F, so every closure of those steps is taken under F
// itself, by one engine. Dropping redundant dependencies needs the list as it
// stands; one engine over that list leaves out what has been dropped.

#include "cover.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "closure.h"

namespace fdkeys {
namespace {

// Sorted in set order, equal ones dropped. Every right side here is one
// attribute, so the order is (left side, that attribute); left sides come in
// runs of equal ones (the split keeps a dependency's together), so only one
// of each run is compared as a set, and the list is then sorted by numbers.
void sort_unique(dependency_list& list) {
  const std::size_t n = list.size();
  std::vector<std::size_t> run_of(n);  // index of the run's first entry
  std::vector<std::size_t> firsts;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || !(list[i].lhs == list[firsts.back()].lhs)) {
      firsts.push_back(i);
    }
    run_of[i] = firsts.size() - 1;
  }
  std::sort(firsts.begin(), firsts.end(), [&](std::size_t x, std::size_t y) {
    return compare_in_set_order(list[x].lhs, list[y].lhs) < 0;
  });
  // Equal left sides in different runs share a rank.
  std::vector<std::uint32_t> rank(firsts.size());
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (i > 0 && !(list[firsts[i]].lhs == list[firsts[i - 1]].lhs)) ++next;
    rank[run_of[firsts[i]]] = next;
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) {
    assert(list[i].rhs.count() == 1);
    keyed[i] = {(std::uint64_t{rank[run_of[i]]} << 32) | list[i].rhs.first(),
                i};
  }
  if (std::adjacent_find(keyed.begin(), keyed.end(),
                         [](const auto& x, const auto& y) {
                           return x.first >= y.first;
                         }) == keyed.end()) {
    return;  // in order already, no two equal
  }
  std::sort(keyed.begin(), keyed.end());
  dependency_list sorted;
  sorted.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && keyed[i].first == keyed[i - 1].first) continue;
    sorted.push_back(std::move(list[keyed[i].second]));
  }
  list = std::move(sorted);
}

}  // namespace

dependency_list minimal_cover(const schema& s, std::vector<cover_step>* steps) {
  return minimal_cover(s, steps, std::function<void()>());
}

dependency_list minimal_cover(const schema& s, std::vector<cover_step>* steps,
                              const std::function<void()>& tick) {
  const std::size_t n = s.attribute_count();
  std::size_t traced = 0;
  auto tracing = [&] {
    if (steps == nullptr || n > kTracedCoverAttributes ||
        traced == kTracedCoverSteps) {
      return false;
    }
    ++traced;
    return true;
  };
  std::size_t closures = 0;
  auto count_one = [&] {
    if (tick && ++closures % 256 == 0) tick();
  };
  auto note = [&](cover_step::kind what, const dependency& before,
                  const dependency& after, attribute_id a,
                  closure_trace proof = {}) {
    if (steps == nullptr) return;
    cover_step step;
    step.what = what;
    step.before = before;
    step.after = after;
    step.attribute = a;
    step.proof = std::move(proof);
    steps->push_back(std::move(step));
  };

  // Split right sides; drop the trivial single dependencies.
  // Steps are built only when asked for: without them, a split costs one
  // new right side per attribute and nothing else.
  dependency_list single;
  single.reserve(s.dependencies().size());
  auto one = [n](attribute_id a) {
    attribute_set only(n);
    only.insert(a);
    return only;
  };
  for (const dependency& d : s.dependencies()) {
    if (steps != nullptr && d.rhs.count() > 1) {
      for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
           a = d.rhs.next(a)) {
        note(cover_step::kind::split, d, {d.lhs, one(a)}, attribute_set::npos);
      }
    }
    for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
         a = d.rhs.next(a)) {
      if (!d.lhs.contains(a)) {
        single.push_back({d.lhs, one(a)});
      } else if (steps != nullptr) {
        const dependency part{d.lhs, one(a)};
        note(cover_step::kind::dropped_trivial, part, part,
             attribute_set::npos);
      }
    }
  }
  sort_unique(single);

  // Reduce each left side, its attributes tried in ascending order. The
  // same X - b comes up for many dependencies (one left side per attribute
  // of a right side, left sides shared); a closure that missed its goal is
  // whole, so it is kept and answers the next question on that set. Those
  // are the costly ones: they touch every dependency their attributes are
  // in and fire none.
  // Built at the first closure it is asked for: on a list whose left sides
  // reduce to nothing but the empty set, none is.
  std::optional<closure_engine> built_f;
  auto under_f = [&]() -> closure_engine& {
    if (!built_f) built_f.emplace(s);
    return *built_f;
  };
  std::unordered_map<attribute_set, attribute_set, attribute_set_hash> whole;
  std::size_t kept_words = 0;
  // Attributes on every left side (an id column of a wide table): a set
  // lacking one is closed, with nothing to fire.
  attribute_set on_every_left = s.all();
  for (const dependency& d : s.dependencies()) {
    on_every_left &= d.lhs;
    if (on_every_left.empty()) break;
  }
  // Likewise the empty set, when no left side is empty.
  const bool empty_left =
      std::any_of(s.dependencies().begin(), s.dependencies().end(),
                  [](const dependency& d) { return d.lhs.empty(); });
  auto implied = [&](const attribute_set& lhs, const attribute_set& rhs) {
    if (!on_every_left.is_subset_of(lhs) || (!empty_left && lhs.empty())) {
      return rhs.is_subset_of(lhs);
    }
    const auto known = whole.find(lhs);
    if (known != whole.end()) return rhs.is_subset_of(known->second);
    attribute_set reached = under_f().closure_until(lhs, rhs);
    if (rhs.is_subset_of(reached)) return true;
    if (kept_words < (std::size_t{1} << 22)) {  // 32 MB at most
      kept_words += 2 * ((reached.universe_size() + 63) / 64);
      whole.emplace(lhs, std::move(reached));
    }
    return false;
  };
  bool reduced_any = false;
  attribute_set smaller;  // its words are reused from one try to the next
  for (dependency& d : single) {
    for (attribute_id b = d.lhs.first(); b != attribute_set::npos;
         b = d.lhs.next(b)) {
      smaller = d.lhs;
      smaller.erase(b);
      count_one();
      if (implied(smaller, d.rhs)) {
        if (steps != nullptr) {
          note(cover_step::kind::reduced_left, d, {smaller, d.rhs}, b,
               tracing() ? trace_closure(under_f(), smaller) : closure_trace());
        }
        std::swap(d.lhs, smaller);
        reduced_any = true;
      }
    }
  }
  if (reduced_any) sort_unique(single);  // else still sorted and unique

  // Drop redundant dependencies in set order, each tested against the rest
  // of the list as it stands.
  closure_engine remaining(n, std::move(single));
  const dependency_list& list = remaining.dependencies();
  remaining.index_one_step_goals();
  std::vector<bool> kept(list.size(), true);
  for (std::size_t i = 0; i < list.size(); ++i) {
    remaining.set_active(i, false);
    count_one();
    if (remaining.implies(list[i])) {
      note(cover_step::kind::dropped_redundant, list[i], list[i],
           attribute_set::npos,
           tracing() ? trace_closure(remaining, list[i].lhs) : closure_trace());
      remaining.drop(i);
      kept[i] = false;
    } else {
      remaining.set_active(i, true);
    }
  }

  // Merge by left side: the list is sorted, so equal left sides are adjacent.
  dependency_list cover;
  for (std::size_t i = 0; i < list.size();) {
    std::size_t end = i;
    dependency merged{list[i].lhs, s.empty_set()};
    std::size_t parts = 0;
    for (; end < list.size() && list[end].lhs == merged.lhs; ++end) {
      if (!kept[end]) continue;
      merged.rhs |= list[end].rhs;
      ++parts;
    }
    if (parts > 1) {
      for (std::size_t j = i; j < end; ++j) {
        if (kept[j]) {
          note(cover_step::kind::merged, list[j], merged, attribute_set::npos);
        }
      }
    }
    if (parts > 0) cover.push_back(std::move(merged));
    i = end;
  }
  return cover;
}

}  // namespace fdkeys
