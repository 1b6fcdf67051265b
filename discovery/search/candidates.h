// candidates.h - The search: the candidates of each round, by hitting sets of
// the difference sets, and their checks on refined partitions. Member
// definitions of search<WORDS> (search.h); only discovery.cpp includes this,
// after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_CANDIDATES_H_
#define FDKEYS_DISCOVERY_SEARCH_CANDIDATES_H_

#include "discovery/parallel_sort.h"
#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// Enumerates and (CHECK) checks hitting sets until every right side's
// are known to hold; without CHECK the agree sets are every pair's and
// the hitting sets hold as they come.
template <std::size_t WORDS>
inline bool search<WORDS>::rounds(bool check_them) {
  scratches_.resize(pool_.count());
  std::vector<char> settled(columns_ + 1, 0);
  for (std::size_t rhs = 0; rhs <= columns_; ++rhs) settled[rhs] = !wanted(rhs);
  maximal_.assign(columns_ + 1, {});
  maximal_seen_ = 0;
  std::atomic<bool> stop{false};
  for (;;) {
    // Each right side's hitting sets not yet checked.
    phase_ = "enumerating";
    std::vector<std::vector<bits>> fresh(columns_ + 1);
    if (!hand_over(settled)) return false;
    std::vector<std::size_t> open;
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
      if (!settled[rhs]) open.push_back(rhs);
    if (open.empty()) return true;
    const auto all_settled = [&] {
      for (std::size_t rhs : open) settled[rhs] = 1;
      return hand_over(settled);
    };
    // The difference sets of each right side, and its search's root
    // children: each child's subtree is a task of its own, so that a few
    // right sides still keep every thread busy.
    // Every right side's difference sets at once (at most an agree set
    // each), charged with the agree sets; the hitting sets found are
    // charged as they are listed below.
    std::vector<std::vector<bits>> edges(columns_ + 1);
    std::vector<difference_scratch<WORDS>> difference_buffers(pool_.count());
    const std::size_t edge_bytes =
        2 * open.size() * agree_sets_.size() * sizeof(bits) +
        pool_.count() *
            (columns_ <= cube_columns ? (std::size_t{1} << columns_) / 8 : 0);
    if (!charge(edge_bytes)) return false;
    std::vector<std::size_t> children(open.size(), 0);
    const std::size_t known = agree_sets_.size();
    const auto columns_for = [&](std::size_t rhs) {
      bits columns;
      for (std::size_t c = 0; c < columns_; ++c)
        if (c != rhs) columns.set(c);
      return columns;
    };
    const auto ticked = [&] {
      if (!tick()) stop.store(true);
      return !stop.load();
    };
    if (!pool_.run(
            open.size(), open.size() * (known + 1) * columns_,
            [&](std::size_t i, unsigned worker) {
              const std::size_t rhs = open[i];
              // A set that was not maximal stays so: the last round's
              // maximal ones and the agree sets found since suffice.
              std::vector<bits> sets = std::move(maximal_[rhs]);
              sets.insert(sets.end(),
                          agree_sets_.begin() +
                              static_cast<std::ptrdiff_t>(maximal_seen_),
                          agree_sets_.end());
              difference_sets(sets, columns_, rhs, edges[rhs],
                              difference_buffers[worker]);
              const bits others = columns_for(rhs);
              sets.clear();
              for (const bits& edge : edges[rhs]) {
                bits set;
                for (std::size_t w = 0; w < WORDS; ++w)
                  set.word[w] = others.word[w] & ~edge.word[w];
                sets.push_back(set);
              }
              maximal_[rhs] = std::move(sets);
              children[i] = hitting_sets<WORDS>(edges[rhs])
                                .root_children(columns_for(rhs));
            },
            ticked))
      return false;
    difference_buffers.clear();
    maximal_seen_ = known;
    std::vector<std::pair<std::size_t, std::size_t>> tasks;  // rhs, child
    // Split into root children only while the right sides are too few
    // to keep the threads busy (a wide table has thousands of each).
    const bool split = open.size() < 4 * std::size_t{pool_.count()};
    for (std::size_t i = 0; i < open.size(); ++i) {
      cut_by_bound_[open[i]] = 0;
      if (!split) {
        if (children[i] > 0) tasks.emplace_back(open[i], SIZE_MAX);
        continue;
      }
      for (std::size_t k = 0; k < children[i]; ++k)
        tasks.emplace_back(open[i], k);
    }
    // Each hitting set listed, as it will be held and as a candidate;
    // charged before it is listed, a batch at a time, and counted the same
    // way: atomics shared by every thread, touched for each set, cost more
    // than the search for it on a table of thousands of small ones.
    constexpr std::size_t set_bytes =
        sizeof(bits) + sizeof(std::pair<bits, std::size_t>) + sizeof(candidate);
    std::vector<std::vector<bits>> task_found(tasks.size());
    std::vector<char> task_cut(tasks.size(), 0);
    // A search per thread, its lists kept from one task to the next.
    const std::vector<bits> no_edges;
    std::vector<hitting_sets<WORDS>> searches(pool_.count(),
                                              hitting_sets<WORDS>(no_edges));
    std::size_t work = 0;
    // A node costs a pass over the edges it still misses, and the nodes
    // grow with the columns too: 20 columns and 1,600 edges take 2 ms.
    for (std::size_t rhs : open)
      work += (edges[rhs].size() + 1) * 64 * columns_;
    // A root's later children may take more columns and have the larger
    // subtrees: they start first, so that no large one is left to the end
    // while the other threads wait (a whole root, SIZE_MAX, wraps to 0).
    std::vector<std::size_t> schedule(tasks.size());
    std::iota(schedule.begin(), schedule.end(), std::size_t{0});
    std::stable_sort(schedule.begin(), schedule.end(),
                     [&](std::size_t x, std::size_t y) {
                       return tasks[x].second + 1 > tasks[y].second + 1;
                     });
    // With every pair's agree sets, a right side is final once its tasks
    // are done: handed over then, while the others' still run.
    const bool live = !check_them && options_.settled != nullptr;
    std::unique_ptr<std::atomic<std::size_t>[]> unfinished;
    std::vector<std::size_t> first_task(columns_ + 2, tasks.size());
    if (live) {
      // Value-initialised: every count starts at 0.
      unfinished = std::make_unique<std::atomic<std::size_t>[]>(columns_ + 1);
      for (std::size_t t = tasks.size(); t-- > 0;) {
        ++unfinished[tasks[t].first];
        first_task[tasks[t].first] = t;
      }
      for (std::size_t rhs = columns_ + 1; rhs-- > 0;)
        first_task[rhs] = std::min(first_task[rhs], first_task[rhs + 1]);
    }
    const auto hand_over_finished = [&] {
      for (std::size_t rhs = next_settled_; rhs <= columns_; ++rhs) {
        if (settled[rhs]) continue;
        if (unfinished[rhs].load(std::memory_order_acquire) != 0) break;
        for (std::size_t t = first_task[rhs]; t < first_task[rhs + 1]; ++t) {
          if (task_cut[t]) cut_by_bound_[rhs] = 1;
          held_[rhs].insert(held_[rhs].end(), task_found[t].begin(),
                            task_found[t].end());
          std::vector<bits>().swap(task_found[t]);
        }
        settled[rhs] = 1;
      }
      return hand_over(settled);
    };
    const auto ticked_live = [&] {
      if (!hand_over_finished()) stop.store(true);
      return ticked();
    };
    const auto tasks_done = [&](std::size_t t) {
      if (live && !stop.load())
        unfinished[tasks[t].first].fetch_sub(1, std::memory_order_acq_rel);
    };
    const bool done = pool_.run(
        tasks.size(), work,
        [&](std::size_t item, unsigned worker) {
          const std::size_t t = schedule[item];
          const auto [rhs, child] = tasks[t];
          hitting_sets<WORDS>& search_sets = searches[worker];
          search_sets.use(edges[rhs]);
          const std::vector<bits>& held = held_[rhs];
          std::vector<bits>& mine = task_found[t];
          // Charged and counted a block of sets at a time: the threads
          // would otherwise all wait on the same two counters.
          constexpr std::size_t block = 1024;
          std::size_t charged_sets = 0, counted = 0;
          const auto stopped = [&] {
            checked_.fetch_add(counted, std::memory_order_relaxed);
            counted = 0;
            if (worker == 0 && !tick()) stop.store(true);
            return stop.load(std::memory_order_relaxed);
          };
          task_cut[t] = search_sets.enumerate(
              columns_for(rhs), options_.max_lhs,
              [&](const bits& lhs) {
                if (!check_them ||
                    !std::binary_search(held.begin(), held.end(), lhs)) {
                  if (mine.size() == charged_sets) {
                    if (!charge(block * set_bytes)) stop.store(true);
                    charged_sets += block;
                  }
                  mine.push_back(lhs);
                }
                ++counted;
              },
              stopped, child);
          checked_.fetch_add(counted, std::memory_order_relaxed);
          if (!out_of_memory_.load())
            release((charged_sets - mine.size()) * set_bytes);
          tasks_done(t);
        },
        [&] { return live ? ticked_live() : ticked(); });
    if (!done || stop.load()) return false;
    edges.clear();
    release(edge_bytes);
    std::size_t listed = 0;
    for (const std::vector<bits>& f : task_found) listed += f.size();
    const std::size_t listed_bytes =
        listed * (sizeof(std::pair<bits, std::size_t>) + sizeof(candidate));
    for (std::size_t t = 0; t < tasks.size(); ++t) {
      const std::size_t rhs = tasks[t].first;
      if (task_cut[t]) cut_by_bound_[rhs] = 1;
      std::vector<bits>& into = check_them ? fresh[rhs] : held_[rhs];
      into.insert(into.end(), task_found[t].begin(), task_found[t].end());
      std::vector<bits>().swap(task_found[t]);
    }
    if (!done || stop.load()) return false;
    if (!check_them) return all_settled();
    // The fresh ones, grouped by left side: a check refines its left
    // side's partition once for all its right sides.
    // Only the smallest fresh sets and those one column larger are
    // checked in a round: the agree sets their failures bring remove
    // many larger ones before they cost a check (the larger wait for a
    // later round, their right sides still open).
    std::size_t smallest = SIZE_MAX, fresh_count = 0;
    for (std::size_t rhs : open)
      for (const bits& lhs : fresh[rhs]) {
        smallest = std::min(smallest, lhs.count());
        ++fresh_count;
      }
    if (std::uint64_t{fresh_count} * rows_ < tuning_.defer_work)
      smallest = SIZE_MAX - 1;
    std::vector<char> deferred(columns_ + 1, 0);
    std::vector<std::pair<bits, std::size_t>> all;
    for (std::size_t rhs : open)
      for (const bits& lhs : fresh[rhs]) {
        if (lhs.count() > smallest + 1) {
          deferred[rhs] = 1;
          continue;
        }
        all.emplace_back(lhs, rhs);
      }
    if (all.empty()) return all_settled();
    // The threads merge the sorted parts into a second copy.
    const std::size_t merge_bytes =
        pool_.count() > 1 ? all.size() * sizeof(all[0]) : 0;
    if (!charge(merge_bytes)) return false;
    parallel_sort(pool_, all, [](const auto& x, const auto& y) {
      return x.first < y.first;
    });
    release(merge_bytes);
    std::vector<candidate> candidates;
    for (const auto& [lhs, rhs] : all) {
      if (candidates.empty() || candidates.back().lhs != lhs)
        candidates.push_back({lhs, bits{}});
      candidates.back().rhs.set(rhs);
    }
    all.clear();
    all.shrink_to_fit();
    phase_ = "validating";
    // Candidates sharing their first two columns (in rank order) share
    // the partition by those two: a task is a run of them, the partition
    // made once for the run.
    std::vector<std::pair<std::size_t, std::size_t>> leading(candidates.size());
    std::vector<std::size_t> by_pair(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      leading[i] = leading_pair(candidates[i].lhs);
      by_pair[i] = i;
    }
    parallel_sort(
        pool_, by_pair,
        [&](std::size_t x, std::size_t y) { return leading[x] < leading[y]; },
        true);
    // A round of few candidates (the last rounds of a table of few
    // dependencies) is cut into shorter runs, about four a thread: a run
    // of 256 would leave the other threads idle while one checks it,
    // and a shorter run costs only its prefix partitions again.
    const std::size_t run_length =
        pool_.count() == 1
            ? 256
            : std::clamp<std::size_t>(
                  candidates.size() / (4 * std::size_t{pool_.count()}), 1, 256);
    std::vector<std::size_t> task_begin;
    for (std::size_t k = 0; k < by_pair.size(); ++k)
      if (k == 0 || leading[by_pair[k]] != leading[by_pair[k - 1]] ||
          k - task_begin.back() >= run_length)
        task_begin.push_back(k);
    task_begin.push_back(by_pair.size());
    std::vector<std::vector<violation>> found(pool_.count());
    // Per worker, the partitions by the first 2, 3, ... columns of the
    // last left side checked: the candidates of a task come in the order
    // of their columns, so the next shares most of them.
    std::vector<std::vector<partition>> prefixes(pool_.count());
    std::vector<std::vector<std::size_t>> prefix_columns(pool_.count());
    std::vector<bits> failed(candidates.size());
    std::size_t cost = 0;
    for (const candidate& c : candidates)
      cost += rows_ * std::max<std::size_t>(c.lhs.count(), 1);
    if (!pool_.run(
            task_begin.size() - 1, cost,
            [&](std::size_t task, unsigned worker) {
              // Sized ahead: on a small table, growing these short lists
              // was a good share of the search's allocations.
              const std::size_t run = task_begin[task + 1] - task_begin[task];
              std::vector<std::vector<std::size_t>> columns_of;
              std::vector<std::size_t> order;
              columns_of.reserve(run);
              order.reserve(run);
              for (std::size_t k = task_begin[task]; k < task_begin[task + 1];
                   ++k) {
                std::vector<std::size_t> list;
                list.reserve(candidates[by_pair[k]].lhs.count());
                candidates[by_pair[k]].lhs.for_each(
                    [&](std::size_t a) { list.push_back(a); });
                std::sort(list.begin(), list.end(),
                          [&](std::size_t x, std::size_t y) {
                            return rank_[x] < rank_[y];
                          });
                order.push_back(columns_of.size());
                columns_of.push_back(std::move(list));
              }
              std::sort(order.begin(), order.end(),
                        [&](std::size_t x, std::size_t y) {
                          return columns_of[x] < columns_of[y];
                        });
              std::vector<partition>& stack = prefixes[worker];
              std::vector<std::size_t>& held_columns = prefix_columns[worker];
              held_columns.clear();
              const auto common = [](const std::vector<std::size_t>& x,
                                     const std::vector<std::size_t>& y) {
                std::size_t n = 0;
                while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
                return n;
              };
              for (std::size_t k = 0; k < order.size(); ++k) {
                const std::vector<std::size_t>& list = columns_of[order[k]];
                const std::size_t index = by_pair[task_begin[task] + order[k]];
                const candidate& c = candidates[index];
                // Prefix partitions are made only as far as the next
                // candidate shares them (the last column too only then):
                // the rest is split by the check, which stops at the
                // first cluster that fails every right side.
                std::size_t same = common(held_columns, list);
                const std::size_t next =
                    k + 1 < order.size()
                        ? common(list, columns_of[order[k + 1]])
                        : 0;
                const std::size_t keep =
                    std::max(std::min(same, list.size() - 1), next);
                if (keep < 2) {
                  failed[index] =
                      check(c, list.size(), scratches_[worker], found[worker]);
                  continue;
                }
                same = std::min(same, keep);
                held_columns.resize(same);
                if (held_columns.empty()) held_columns.push_back(list[0]);
                while (held_columns.size() < keep) {
                  const std::size_t held = held_columns.size();
                  if (stack.size() < held) stack.resize(held);
                  const partition& from =
                      held == 1 ? partitions_[list[0]] : stack[held - 2];
                  refine(from, list[held], scratches_[worker], stack[held - 1]);
                  held_columns.push_back(list[held]);
                }
                failed[index] = check(c, list.size(), scratches_[worker],
                                      found[worker], &stack[keep - 2], keep);
              }
            },
            [&] { return tick(); }))
      return false;
    std::vector<char> broken(columns_ + 1, 0);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const candidate& c = candidates[i];
      c.rhs.for_each([&](std::size_t rhs) {
        if (failed[i].test(rhs))
          broken[rhs] = 1;
        else
          held_[rhs].push_back(c.lhs);
      });
    }
    std::size_t held_count = 0;
    for (const std::vector<bits>& held : held_) held_count += held.size();
    pool_.run(
        held_.size(), held_count * 16,
        [&](std::size_t rhs, unsigned) {
          std::sort(held_[rhs].begin(), held_[rhs].end());
        },
        [] { return true; });
    release(listed_bytes);
    const std::size_t before = agree_sets_.size();
    std::size_t violations = 0;
    for (const std::vector<violation>& list : found) violations += list.size();
    if (!charge(violations * agree_set_bytes)) return false;
    for (const std::vector<violation>& list : found)
      for (const violation& v : list) {
        const bits b = agree(v.first, v.second);
        if (known_.insert(b).second) agree_sets_.push_back(b);
      }
    release((violations - (agree_sets_.size() - before)) * agree_set_bytes);
    // A right side whose hitting sets all held and that no new agree set
    // lacks has its answer.
    for (std::size_t rhs : open) {
      if (broken[rhs] || deferred[rhs]) continue;
      bool untouched = true;
      for (std::size_t k = before; k < agree_sets_.size() && untouched; ++k)
        untouched = rhs < columns_ && agree_sets_[k].test(rhs);
      if (untouched) {
        settled[rhs] = 1;
        std::vector<bits>().swap(maximal_[rhs]);  // no longer enumerated
      }
    }
  }
}

// Splits the group ROWS by CODES into groups of at least two rows,
// appended to OUT_ROWS with their starts in OUT_BEGIN.
template <std::size_t WORDS>
template <class Code>
inline void search<WORDS>::split(const row_id* rows, std::size_t size,
                                 const Code* codes, scratch& s,
                                 std::vector<row_id>& out_rows,
                                 std::vector<std::uint32_t>& out_begin) {
  if (size == 2) {
    if (codes[rows[0]] == codes[rows[1]]) {
      out_begin.push_back(static_cast<std::uint32_t>(out_rows.size()));
      out_rows.push_back(rows[0]);
      out_rows.push_back(rows[1]);
    }
    return;
  }
  if constexpr (sizeof(Code) == 4) {
    split_hashed(rows, size, codes, s, out_rows, out_begin);
    return;
  }
  if (++s.epoch == 0) {  // wrapped: old stamps could look current
    std::fill(s.stamp.begin(), s.stamp.end(), 0);
    s.epoch = 1;
  }
  s.used.clear();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t c = codes[rows[i]];
    if (s.stamp[c] != s.epoch) {
      s.stamp[c] = s.epoch;
      s.slot[c] = 0;
      s.used.push_back(c);
    }
    ++s.slot[c];
  }
  place_groups(s.used, s.slot, out_rows, out_begin);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t c = codes[rows[i]];
    if (s.slot[c] != no_slot) out_rows[s.slot[c]++] = rows[i];
  }
}

// The row counts of the groups at USED (indices into COUNTS) become
// their write positions after what OUT_ROWS holds, with their starts in
// OUT_BEGIN; a group of one row gets no_slot and is left out.
template <std::size_t WORDS>
inline void search<WORDS>::place_groups(const std::vector<std::uint32_t>& used,
                                        std::vector<std::uint32_t>& counts,
                                        std::vector<row_id>& out_rows,
                                        std::vector<std::uint32_t>& out_begin) {
  std::size_t position = out_rows.size();
  for (std::uint32_t i : used) {
    const std::uint32_t count = counts[i];
    if (count < 2) {
      counts[i] = no_slot;
      continue;
    }
    out_begin.push_back(static_cast<std::uint32_t>(position));
    counts[i] = static_cast<std::uint32_t>(position);
    position += count;
  }
  out_rows.resize(position);
}

// As split, the groups in the same order (by first row), for codes of
// any size.
template <std::size_t WORDS>
inline void search<WORDS>::split_hashed(const row_id* rows, std::size_t size,
                                        const std::uint32_t* codes, scratch& s,
                                        std::vector<row_id>& out_rows,
                                        std::vector<std::uint32_t>& out_begin) {
  std::size_t capacity = 16;
  unsigned shift = 60;  // the product's top bits pick the slot
  while (capacity < 2 * size) capacity *= 2, --shift;
  if (s.keys.size() < capacity) {
    s.keys.assign(capacity, 0);
    s.counts.resize(capacity);
  }
  const std::size_t mask = capacity - 1;
  const auto find = [&](std::uint32_t code) {
    std::size_t i = (code * std::uint64_t{0x9E3779B97F4A7C15}) >> shift;
    while (s.keys[i] != 0 && s.keys[i] != code + 1) i = (i + 1) & mask;
    return i;
  };
  s.used.clear();
  for (std::size_t k = 0; k < size; ++k) {
    const std::uint32_t code = codes[rows[k]];
    const std::size_t i = find(code);
    if (s.keys[i] == 0) {
      s.keys[i] = code + 1;
      s.counts[i] = 0;
      s.used.push_back(static_cast<std::uint32_t>(i));
    }
    ++s.counts[i];
  }
  place_groups(s.used, s.counts, out_rows, out_begin);
  for (std::size_t k = 0; k < size; ++k) {
    const std::size_t i = find(codes[rows[k]]);
    if (s.counts[i] != no_slot) out_rows[s.counts[i]++] = rows[k];
  }
  for (std::uint32_t i : s.used) s.keys[i] = 0;
}

// IN's groups split by COLUMN's codes, into OUT.
template <std::size_t WORDS>
inline void search<WORDS>::refine(const partition& in, std::size_t column,
                                  scratch& s, partition& out) const {
  if (s.stamp.size() < split_code_limit_) {
    s.stamp.assign(split_code_limit_, 0);
    s.slot.assign(split_code_limit_, 0);
    s.epoch = 0;
  }
  out.rows.clear();
  out.begin.clear();
  with_codes(codes_[column], [&](const auto* codes) {
    for (std::size_t i = 0; i < in.clusters(); ++i)
      split(in.rows.data() + in.begin[i], in.begin[i + 1] - in.begin[i], codes,
            s, out.rows, out.begin);
  });
  out.begin.push_back(static_cast<std::uint32_t>(out.rows.size()));
}

// The left side's first two columns in rank order (columns_ when fewer).
template <std::size_t WORDS>
inline std::pair<std::size_t, std::size_t> search<WORDS>::leading_pair(
    const bits& lhs) const {
  std::size_t first = columns_, second = columns_;
  lhs.for_each([&](std::size_t a) {
    if (first == columns_ || rank_[a] < rank_[first]) {
      second = first;
      first = a;
    } else if (second == columns_ || rank_[a] < rank_[second]) {
      second = a;
    }
  });
  return {first, second};
}

// Checks lhs -> every rhs of C. A failing rhs is given up after the
// cluster where it fails, but each group of that cluster that breaks it
// gives a violating pair: one refinement, many agree sets.
//
// START, when given, is the partition by the left side's first
// START_COLUMNS columns in rank order, shared by the checks of a task.
template <std::size_t WORDS>
inline auto search<WORDS>::check(const candidate& c, std::size_t level,
                                 scratch& s, std::vector<violation>& out,
                                 const partition* start,
                                 std::size_t start_columns) -> bits {
  bits open = c.rhs;
  bits failed;
  const std::size_t total = open.count();
  constexpr std::size_t pairs_per_candidate = 64;
  const std::size_t out_start = out.size();
  auto check_group = [&](const row_id* g, std::size_t size) {
    open.for_each([&](std::size_t rhs) {
      if (out.size() - out_start >= pairs_per_candidate && failed.test(rhs))
        return;
      if (rhs == columns_) {
        out.push_back({g[0], g[1]});
        failed.set(rhs);
        return;
      }
      with_codes(codes_[rhs], [&](const auto* codes) {
        const auto v = codes[g[0]];
        for (std::size_t i = 1; i < size; ++i)
          if (codes[g[i]] != v) {
            out.push_back({g[0], g[i]});
            failed.set(rhs);
            return;
          }
      });
    });
  };
  auto close_cluster = [&] {
    failed.for_each([&](std::size_t rhs) { open.reset(rhs); });
  };
  if (level == 0) {
    // One group of every row, without a list of them.
    if (rows_ >= 2) {
      open.for_each([&](std::size_t rhs) {
        if (rhs == columns_) {
          out.push_back({0, 1});
          failed.set(rhs);
          return;
        }
        with_codes(codes_[rhs], [&](const auto* codes) {
          for (std::size_t r = 1; r < rows_; ++r)
            if (codes[r] != codes[0]) {
              out.push_back({0, static_cast<row_id>(r)});
              failed.set(rhs);
              return;
            }
        });
      });
    }
    checked_.fetch_add(total, std::memory_order_relaxed);
    return failed;
  }
  if (s.stamp.size() < split_code_limit_) {
    s.stamp.assign(split_code_limit_, 0);
    s.slot.assign(split_code_limit_, 0);
    s.epoch = 0;
  }
  std::vector<std::size_t> lhs;
  lhs.reserve(c.lhs.count());
  c.lhs.for_each([&](std::size_t a) { lhs.push_back(a); });
  std::sort(lhs.begin(), lhs.end(),
            [&](std::size_t x, std::size_t y) { return rank_[x] < rank_[y]; });
  const std::size_t given = start != nullptr ? start_columns : 1;
  const partition& p = start != nullptr ? *start : partitions_[lhs[0]];
  for (std::size_t i = 0; i < p.clusters() && !open.none(); ++i) {
    const row_id* rows = p.rows.data() + p.begin[i];
    std::size_t size = p.begin[i + 1] - p.begin[i];
    if (lhs.size() == given) {
      check_group(rows, size);
      close_cluster();
      continue;
    }
    // Refine the cluster by the other columns of the left side.
    std::size_t from = 2;  // 2: still the cluster itself
    for (std::size_t k = given; k < lhs.size(); ++k) {
      const std::size_t to = from == 0 ? 1 : 0;
      s.rows[to].clear();
      s.begin[to].clear();
      with_codes(codes_[lhs[k]], [&](const auto* codes) {
        if (from == 2) {
          split(rows, size, codes, s, s.rows[to], s.begin[to]);
          return;
        }
        const auto& fr = s.rows[from];
        const auto& fb = s.begin[from];
        for (std::size_t g = 0; g < fb.size(); ++g) {
          const std::size_t end = g + 1 < fb.size() ? fb[g + 1] : fr.size();
          split(fr.data() + fb[g], end - fb[g], codes, s, s.rows[to],
                s.begin[to]);
        }
      });
      from = to;
      if (s.begin[to].empty()) break;
    }
    const auto& fr = s.rows[from];
    const auto& fb = s.begin[from];
    for (std::size_t g = 0; g < fb.size(); ++g) {
      const std::size_t end = g + 1 < fb.size() ? fb[g + 1] : fr.size();
      check_group(fr.data() + fb[g], end - fb[g]);
    }
    close_cluster();
  }
  checked_.fetch_add(total, std::memory_order_relaxed);
  return failed;
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_CANDIDATES_H_
