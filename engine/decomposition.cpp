// decomposition.cpp - 3NF synthesis, BCNF decomposition, the chase and the
// preservation test, and keys and normal forms of a part under the
// projection of F.
//
// A part R is judged by the closure projected onto it, X+ * R for X inside R,
// never by the dependencies that happen to lie inside R: those can miss what
// F implies across other attributes. Deciding BCNF of a projection is
// exponential in the worst case, so the part searches below take turns: a
// search of subsets level by level, smallest first, and the key search over
// U with one dependency added (keys of the part, or the minimal sets that
// determine one attribute); together within a budget of 2^exact_part_size
// steps. When the budget runs out they say so instead of guessing.

#include "decomposition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "closure.h"
#include "keys.h"

namespace fdkeys {

namespace {

constexpr std::size_t small = 4096;  // steps in a first round of searching
constexpr std::size_t growth = 16;   // each round's steps over the last's

// The steps of the round after one of `steps`.
std::size_t next_round(std::size_t steps, std::size_t budget) {
  return std::min(steps * growth, budget);
}
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

enum class search_end { found, exhausted, cut };

/// Alternates a subset search and a search through the key search over U
/// (see keys_with_shortcut), given 4,096 steps, then 16 times as many, up
/// to the budget (the key search gets as many keys as cost about as much):
/// whichever suits the part ends first, at a cost within a small factor of
/// its own.
template <class Subsets, class Shortcut>
search_end in_rounds(std::size_t budget, Subsets&& subsets,
                     Shortcut&& shortcut) {
  for (std::size_t round = small;; round *= growth) {
    const std::size_t steps = std::min(round, budget);
    search_end end = subsets(steps);
    if (end != search_end::cut) return end;
    end = shortcut(steps);
    if (end != search_end::cut || steps == budget) return end;
  }
}

std::size_t search_budget(const decomposition_limits& limits) {
  const std::size_t bits = std::min<std::size_t>(limits.exact_part_size, 40);
  return std::size_t{1} << bits;
}

// Closures under one dependency list, with what the part searches read off
// the list once: the attributes on its left and on its right sides.
struct projection {
  projection(const schema& s, dependency_list dependencies,
             const decomposition_limits& limits)
      : whole(&s),
        engine(s.attribute_count(), std::move(dependencies)),
        left_sides(s.attribute_count()),
        right_sides(s.attribute_count()),
        budget(search_budget(limits)),
        tick(limits.tick) {
    const dependency_list& list = engine.dependencies();
    producers.resize(s.attribute_count());
    users.resize(s.attribute_count());
    right_begin.push_back(0);
    for (std::size_t i = 0; i < list.size(); ++i) {
      left_sides |= list[i].lhs;
      right_sides |= list[i].rhs;
      const attribute_set gives = list[i].rhs - list[i].lhs;
      for (attribute_id a : gives.members()) {
        producers[a].push_back(i);
        right.push_back(a);
      }
      right_begin.push_back(right.size());
      std::size_t size = 0;
      for (attribute_id a = list[i].lhs.first(); a != attribute_set::npos;
           a = list[i].lhs.next(a)) {
        users[a].push_back(i);
        ++size;
      }
      total_uses += size + gives.count();
    }
    left_begin.push_back(0);
    for (const dependency& d : list) {
      for (attribute_id a = d.lhs.first(); a != attribute_set::npos;
           a = d.lhs.next(a)) {
        left.push_back(a);
      }
      left_begin.push_back(left.size());
    }
    witness.assign(s.attribute_count(), kNone);
    missing.resize(list.size());
    pending.resize(list.size());
    stamp.assign(list.size(), 0);
    have.assign(s.attribute_count(), 0);
  }

  // For derivable_from_outside: each dependency's count of left-side
  // attributes outside `part`, and those attributes.
  void prepare_outside(const attribute_set& part) {
    std::fill(missing.begin(), missing.end(), 0);
    outside.clear();
    for (std::size_t a = 0; a < users.size(); ++a) {
      if (part.contains(static_cast<attribute_id>(a))) continue;
      outside.push_back(static_cast<attribute_id>(a));
      for (std::size_t i : users[a]) ++missing[i];
    }
  }
  // Whether a lies in (part - {a})+, following only what the closure adds
  // outside part - {a}: everything inside is there from the start, so a
  // dependency can fire only once its outside left-side attributes are
  // derived. After prepare_outside(part).
  bool derivable_from_outside(const attribute_set& part, attribute_id a) {
    count_one();
    if (++epoch == 0) {  // wrapped: no stamp may look current
      std::fill(stamp.begin(), stamp.end(), 0);
      std::fill(have.begin(), have.end(), 0);
      epoch = 1;
    }
    queue.clear();
    const dependency_list& list = engine.dependencies();
    auto waiting = [&](std::size_t i) -> std::size_t& {
      if (stamp[i] != epoch) {
        stamp[i] = epoch;
        pending[i] = missing[i] + (list[i].lhs.contains(a) ? 1 : 0);
      }
      return pending[i];
    };
    auto derive = [&](attribute_id b) {
      if (have[b] == epoch) return false;
      have[b] = epoch;
      queue.push_back(b);
      return b == a;
    };
    auto seed = [&](attribute_id b) {
      for (std::size_t i : producers[b]) {
        if (waiting(i) == 0) return derive(b);
      }
      return false;
    };
    if (seed(a)) return true;
    for (attribute_id b : outside) {
      if (seed(b)) return true;
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
      for (std::size_t i : users[queue[head]]) {
        if (--waiting(i) != 0) continue;
        for (std::size_t at = right_begin[i]; at < right_begin[i + 1]; ++at) {
          const attribute_id c = right[at];
          if ((c == a || !part.contains(c)) && derive(c)) return true;
        }
      }
    }
    return false;
  }
  attribute_set closure_in(const attribute_set& x, const attribute_set& part) {
    count_one();
    return engine.closure(x) & part;
  }
  void count_one() {
    if (tick && ++closures % 256 == 0) tick();
  }
  // Keys the key search over U may find for `steps` of subset search: each
  // key costs it about one closure per attribute of U.
  std::size_t keys_for(std::size_t steps) const {
    const std::size_t width = std::max<std::size_t>(whole->attribute_count(), 1);
    return std::max<std::size_t>(16, steps / width * 8);
  }
  bool determines(const attribute_set& x, const attribute_set& y) {
    count_one();
    probe.lhs = x;  // into storage kept from the last call
    probe.rhs = y;
    return engine.implies(probe);  // stops once y is reached
  }

  // A part that is all of U is the schema itself: its keys and its form
  // come from the key search and from F, without a subset search.
  bool is_whole(const attribute_set& part) const {
    return part == whole->all();
  }

  const schema* whole;
  closure_engine engine;
  attribute_set left_sides;
  attribute_set right_sides;
  std::size_t budget;
  std::function<void()> tick;
  std::size_t closures = 0;  // taken so far, for the tick
  std::vector<std::vector<std::size_t>> producers;  // per attribute a: the
                                                    // dependencies giving a
  dependency probe;  // scratch for determines()
  // derivable_in's answers, and bounds on them: a part inside another has
  // no derivable attribute the other lacks ((R' - a)+ lies in (R - a)+).
  std::unordered_map<attribute_set, attribute_set, attribute_set_hash>
      derivable;
  std::unordered_map<attribute_set, attribute_set, attribute_set_hash> bound;
  // Attributes known to be derivable: X+ * R - X in the half X+ * R of a
  // split on X (X lies in the half without them).
  std::unordered_map<attribute_set, attribute_set, attribute_set_hash> sure;
  bool remember = false;  // keep derivable_in's answers (the decomposition)
  // some_violation's determinants that were superkeys, per attribute.
  std::unordered_map<attribute_id, attribute_set> superkey_determinant;
  // The list again, for derivable_from_outside: per attribute the
  // dependencies whose left side holds it; per dependency its new right
  // side, right[right_begin[i] .. right_begin[i + 1]).
  std::vector<std::vector<std::size_t>> users;
  std::vector<std::size_t> right_begin;
  std::vector<attribute_id> right;
  std::size_t total_uses = 0;  // of users and producers together
  // Left side of dependency i: left[left_begin[i] .. left_begin[i + 1]).
  std::vector<std::size_t> left_begin;
  std::vector<attribute_id> left;
  std::vector<std::size_t> witness;  // per attribute: a giver seen inside

  // A closure that grows by one attribute at a time and goes back to a mark
  // (what grew since is logged): many closures of sets that differ a little
  // cost what they differ by, not a whole closure each.
  using mark = std::pair<std::size_t, std::size_t>;
  mark grow_mark() {
    if (grown.empty()) {
      grown.assign(users.size(), 0);
      unmet.resize(left_begin.size() - 1);
      for (std::size_t i = 0; i + 1 < left_begin.size(); ++i) {
        unmet[i] = left_begin[i + 1] - left_begin[i];
      }
      for (std::size_t i = 0; i < unmet.size(); ++i) {
        if (unmet[i] == 0) give(i);  // an empty left side: in every closure
      }
      spread();
      grown_log.clear();
      unmet_log.clear();
    }
    return {grown_log.size(), unmet_log.size()};
  }
  void grow(attribute_id a) {
    if (grown[a] != 0) return;
    grown[a] = 1;
    grown_log.push_back(a);
    growing.push_back(a);
    spread();
  }
  void shrink_to(const mark& to) {
    for (std::size_t at = to.first; at < grown_log.size(); ++at) {
      grown[grown_log[at]] = 0;
    }
    grown_log.resize(to.first);
    for (std::size_t at = to.second; at < unmet_log.size(); ++at) {
      ++unmet[unmet_log[at]];
    }
    unmet_log.resize(to.second);
  }
  void give(std::size_t i) {
    for (std::size_t at = right_begin[i]; at < right_begin[i + 1]; ++at) {
      const attribute_id c = right[at];
      if (grown[c] != 0) continue;
      grown[c] = 1;
      grown_log.push_back(c);
      growing.push_back(c);
    }
  }
  void spread() {
    while (!growing.empty()) {
      const attribute_id b = growing.back();
      growing.pop_back();
      for (std::size_t i : users[b]) {
        unmet_log.push_back(i);
        if (--unmet[i] == 0) give(i);
      }
    }
  }
  std::vector<char> grown;         // per attribute: in the growing closure
  std::vector<std::size_t> unmet;  // per dependency: left side still missing
  std::vector<attribute_id> grown_log;
  std::vector<std::size_t> unmet_log;
  std::vector<attribute_id> growing;
  // Scratch of shrink_determinant, valid where the stamp is the epoch.
  struct stamped {  // one read for both
    std::uint32_t stamp;
    std::int32_t value;
  };
  std::vector<stamped> level;       // per attribute
  std::vector<stamped> unmet_left;  // per dependency
  std::uint32_t level_epoch = 0;
  std::vector<std::size_t> empty_left;  // dependencies that fire at once
  bool empty_left_known = false;
  bool left_inside(std::size_t i, const attribute_set& part) const {
    for (std::size_t at = left_begin[i]; at < left_begin[i + 1]; ++at) {
      if (!part.contains(left[at])) return false;
    }
    return true;
  }
  // Scratch of derivable_from_outside, valid where stamp is the epoch.
  std::vector<std::size_t> missing;
  std::vector<attribute_id> outside;
  std::vector<std::size_t> pending;
  std::vector<std::uint32_t> stamp;
  std::vector<std::uint32_t> have;
  std::uint32_t epoch = 0;
  std::vector<attribute_id> queue;
};

// Which of `candidates` (members of `part`, ascending) lie in (part - a)+,
// for a the candidate itself. One closure of part - candidates, grown by
// halves: with the upper half of a range in it, the lower half is settled,
// and the other way round; a candidate already in a closure that lacks only
// candidates is derivable, and one left alone in its range is not. Costs
// about a closure per halving level instead of one per candidate.
attribute_set derivable_by_halves(projection& p, const attribute_set& part,
                                  const std::vector<attribute_id>& candidates) {
  attribute_set found(part.universe_size());
  const projection::mark start = p.grow_mark();
  std::size_t next = 0;  // candidates are ascending, as part's members
  for (attribute_id b = part.first(); b != attribute_set::npos;
       b = part.next(b)) {
    if (next < candidates.size() && candidates[next] == b) {
      ++next;
      continue;
    }
    p.grow(b);
  }
  // Each range's closure is of part - range (the candidates outside it grown).
  auto settle = [&](auto&& self, std::vector<attribute_id> range) -> void {
    p.count_one();
    range.erase(std::remove_if(range.begin(), range.end(),
                               [&](attribute_id a) {
                                 if (p.grown[a] == 0) return false;
                                 found.insert(a);
                                 return true;
                               }),
                range.end());
    if (range.size() <= 1) return;  // its closure is of part - a, without a
    const auto middle = range.begin() + static_cast<long>(range.size() / 2);
    const std::vector<attribute_id> lower(range.begin(), middle);
    const std::vector<attribute_id> upper(middle, range.end());
    const projection::mark before = p.grow_mark();
    for (attribute_id a : upper) p.grow(a);
    self(self, lower);
    p.shrink_to(before);
    for (attribute_id a : lower) p.grow(a);
    self(self, upper);
    p.shrink_to(before);
  };
  settle(settle, candidates);
  p.shrink_to(start);
  return found;
}

// The attributes of `part` that the rest of it determines: the only ones a
// projected closure can ever add to a set inside the part. Only right-side
// attributes can be; wide parts hold few of them. Kept per part: the part
// searches ask for the same part again and again.
attribute_set derivable_in(projection& p, const attribute_set& part) {
  const auto known = p.derivable.find(part);
  if (known != p.derivable.end()) return known->second;
  attribute_set derivable(part.universe_size());
  attribute_set reachable = part & p.right_sides;
  const auto bound = p.bound.find(part);
  if (bound != p.bound.end()) reachable &= bound->second;
  const auto sure = p.sure.find(part);
  if (sure != p.sure.end()) {
    derivable = sure->second;
    reachable -= derivable;
  }
  // A closure of part - {a} costs what the part's attributes touch; one
  // that follows only what lies outside the part costs what those touch:
  // far less for a part that is most of U.
  std::size_t inside = 0;
  for (attribute_id a = part.first(); a != attribute_set::npos;
       a = part.next(a)) {
    inside += p.users[a].size() + p.producers[a].size();
  }
  // Preparing costs all of U: only for parts that are most of it.
  const bool from_outside = p.total_uses - inside < inside &&
                            2 * part.count() > part.universe_size();
  if (from_outside) p.prepare_outside(part);
  std::vector<attribute_id> by_closure;  // settled by closures of part - a
  for (attribute_id a = reachable.first(); a != attribute_set::npos;
       a = reachable.next(a)) {
    // A dependency inside the part that gives a settles it at once: the
    // one that did last time first, as a part is mostly its parent.
    std::size_t& witness = p.witness[a];
    if (witness != kNone && p.left_inside(witness, part)) {
      derivable.insert(a);
      continue;
    }
    // Worth a look where few dependencies give a; else a closure costs less.
    const std::vector<std::size_t>& givers = p.producers[a];
    const auto giver =
        givers.size() > 32
            ? givers.end()
            : std::find_if(givers.begin(), givers.end(), [&](std::size_t i) {
                return p.left_inside(i, part);
              });
    if (giver != givers.end()) {
      witness = *giver;
      derivable.insert(a);
      continue;
    }
    if (from_outside) {
      if (p.derivable_from_outside(part, a)) derivable.insert(a);
      continue;
    }
    by_closure.push_back(a);
  }
  if (!by_closure.empty()) {
    derivable |= derivable_by_halves(p, part, by_closure);
  }
  if (p.remember) p.derivable.emplace(part, derivable);
  return derivable;
}

// What a part inside `whole` may have as derivable attributes, for later:
// what is known of whole's, when anything is.
void bound_derivable(projection& p, const attribute_set& whole,
                     const attribute_set& part) {
  const auto known = p.derivable.find(whole);
  if (known != p.derivable.end()) {
    p.bound[part] = known->second & part;
    return;
  }
  const auto bound = p.bound.find(whole);
  if (bound != p.bound.end()) p.bound[part] = bound->second & part;
}

// No member of x follows from the others. Supersets of a set that fails
// this are neither keys nor minimal determinants, so no search extends it.
// Only members that the rest of the part determines (`derivable`) can.
bool independent(projection& p, const attribute_set& x,
                 const attribute_set& derivable) {
  attribute_set single(x.universe_size());
  const attribute_set suspects = x & derivable;
  for (attribute_id a = suspects.first(); a != attribute_set::npos;
       a = suspects.next(a)) {
    attribute_set rest = x;
    rest.erase(a);
    single.insert(a);
    if (p.determines(rest, single)) return false;
    single.erase(a);
  }
  return true;
}

enum class verdict { found, extend, skip };

using index_list = std::vector<std::uint32_t>;  // ascending candidate indexes

/// Visits base + S for subsets S of `candidates`: all of one size before any
/// larger one, those of one size in set order. `visit` answers found (stop),
/// extend (sets holding this one may be visited) or skip. A set is visited
/// only when every subset of it one smaller was extended, so a property
/// that holds of every proper subset of the sets sought prunes the rest.
/// Looks at most at `budget` sets, those pruned unvisited included (each
/// set of the next level is made once, from its two subsets that leave out
/// one of its last two members), so candidates of at most log2(budget)
/// attributes are always searched to the end.
template <class Visit>
search_end levelwise(const attribute_set& base,
                     const std::vector<attribute_id>& candidates,
                     std::size_t budget, Visit&& visit) {
  std::size_t visits = 0;
  auto count_one = [&] {
    if (visits == budget) return false;
    ++visits;
    return true;
  };
  attribute_set x;  // reused: assignment keeps its storage
  auto try_set = [&](const index_list& members) {  // counted by the caller
    x = base;
    for (std::uint32_t i : members) x.insert(candidates[i]);
    return visit(x);
  };

  std::vector<index_list> level;
  if (!count_one()) return search_end::cut;
  switch (try_set({})) {
    case verdict::found:
      return search_end::found;
    case verdict::skip:
      return search_end::exhausted;
    case verdict::extend:
      break;
  }
  for (std::uint32_t i = 0; i < candidates.size(); ++i) {
    if (!count_one()) return search_end::cut;
    const index_list one{i};
    const verdict v = try_set(one);
    if (v == verdict::found) return search_end::found;
    if (v == verdict::extend) level.push_back(one);
  }
  while (!level.empty()) {
    // `level` is in set order (lexicographic), so lookups are binary.
    std::vector<index_list> next;
    const std::size_t k = level.front().size();
    for (std::size_t i = 0; i < level.size(); ++i) {
      for (std::size_t j = i + 1; j < level.size(); ++j) {
        if (!std::equal(level[i].begin(), level[i].end() - 1,
                        level[j].begin())) {
          break;  // sorted: the sets sharing level[i]'s prefix have ended
        }
        if (!count_one()) return search_end::cut;
        index_list joined = level[i];
        joined.push_back(level[j].back());
        // Dropping either of the last two members gives level[i] or level[j].
        bool all_extended = true;
        index_list smaller(k);
        for (std::size_t drop = 0; drop + 2 < joined.size() && all_extended;
             ++drop) {
          std::copy(joined.begin(), joined.begin() + static_cast<long>(drop),
                    smaller.begin());
          std::copy(joined.begin() + static_cast<long>(drop) + 1, joined.end(),
                    smaller.begin() + static_cast<long>(drop));
          all_extended =
              std::binary_search(level.begin(), level.end(), smaller);
        }
        if (!all_extended) continue;
        const verdict v = try_set(joined);
        if (v == verdict::found) return search_end::found;
        if (v == verdict::extend) next.push_back(std::move(joined));
      }
    }
    level = std::move(next);
  }
  return search_end::exhausted;
}

/// Drops members of x while x still determines `target`, in ascending
/// order: a member stays when the members kept below it and all those above
/// it no longer determine the target without it. What stays is a minimal
/// determinant. (The same set as dropping halves, the lower half first: a
/// range that can go whole goes member by member too.)
///
/// Each member kept is read off levels: the level of an attribute is the
/// highest j with the attribute in (kept + members[j..])+, as a closure
/// grown by members from the top down reaches it. The next member kept is
/// the target's level; keeping it raises it to `always` and what it reaches
/// rises with it, which only levels above the last member kept need follow
/// (those below it are never asked again). So a minimal determinant costs
/// about one closure, however many members it keeps.
void shrink_determinant(projection& p, attribute_set& x,
                        const attribute_set& target) {
  using level_t = std::int32_t;
  constexpr level_t none = -1;
  constexpr level_t always = std::numeric_limits<level_t>::max();
  const std::vector<attribute_id> members = x.members();
  const std::vector<attribute_id> goal = target.members();
  p.level.resize(p.users.size(), {0, 0});
  p.unmet_left.resize(p.left_begin.size() - 1, {0, 0});
  if (++p.level_epoch == 0) {  // wrapped: no stamp may look current
    for (projection::stamped& l : p.level) l.stamp = 0;
    for (projection::stamped& u : p.unmet_left) u.stamp = 0;
    p.level_epoch = 1;
  }
  if (!p.empty_left_known) {
    for (std::size_t i = 0; i + 1 < p.left_begin.size(); ++i) {
      if (p.left_begin[i + 1] == p.left_begin[i]) p.empty_left.push_back(i);
    }
    p.empty_left_known = true;
  }
  const std::uint32_t epoch = p.level_epoch;
  auto level_of = [&](attribute_id a) {
    const projection::stamped& l = p.level[a];
    return l.stamp == epoch ? l.value : none;
  };
  auto set_level = [&](attribute_id a, level_t v) { p.level[a] = {epoch, v}; };
  auto goal_level = [&] {
    level_t least = always;
    for (attribute_id a : goal) least = std::min(least, level_of(a));
    return least;
  };

  // The closure grown from the top down, each attribute at the level of the
  // member whose turn reached it; stops once the target is reached.
  std::vector<attribute_id> spreading;
  auto give = [&](std::size_t i, level_t v) {
    for (std::size_t at = p.right_begin[i]; at < p.right_begin[i + 1]; ++at) {
      const attribute_id c = p.right[at];
      if (level_of(c) != none) continue;
      set_level(c, v);
      spreading.push_back(c);
    }
  };
  auto spread = [&](level_t v) {
    while (!spreading.empty()) {
      const attribute_id b = spreading.back();
      spreading.pop_back();
      for (std::size_t i : p.users[b]) {
        projection::stamped& unmet = p.unmet_left[i];
        if (unmet.stamp != epoch) {
          unmet = {epoch, static_cast<std::int32_t>(p.left_begin[i + 1] -
                                                    p.left_begin[i])};
        }
        if (--unmet.value == 0) give(i, v);
      }
    }
  };
  for (std::size_t i : p.empty_left) give(i, always);
  spread(always);
  std::size_t next = members.size();
  while (next > 0 && goal_level() == none) {
    p.count_one();
    --next;
    if (level_of(members[next]) != none) continue;
    set_level(members[next], static_cast<level_t>(next));
    spreading.push_back(members[next]);
    spread(static_cast<level_t>(next));
  }

  std::vector<attribute_id> kept;
  if (goal_level() == none) {  // x does not determine the target
    x = attribute_set(x.universe_size());
    for (attribute_id a : members) x.insert(a);
    return;
  }
  // Raising a kept member: levels rise as far as they stay above `floor`
  // (the member just kept). In any order: each rise is to a level that a
  // derivation reaches, and whatever rose has its users looked at again, so
  // what is left when nothing rises any more is the levels themselves.
  std::vector<attribute_id> rising;
  auto raise = [&](attribute_id a, level_t v, level_t floor) {
    if (v <= floor || level_of(a) >= v) return;
    set_level(a, v);
    rising.push_back(a);
  };
  for (level_t at = goal_level(); at != always; at = goal_level()) {
    p.count_one();
    const attribute_id keep = members[static_cast<std::size_t>(at)];
    kept.push_back(keep);
    raise(keep, always, at);
    while (!rising.empty()) {
      const attribute_id b = rising.back();
      rising.pop_back();
      for (std::size_t i : p.users[b]) {
        // One the first closure never fired has a member at no level,
        // and no level rises from none: it can raise nothing.
        const projection::stamped& unmet = p.unmet_left[i];
        if (unmet.stamp != epoch || unmet.value != 0) continue;
        level_t reached = always;
        for (std::size_t l = p.left_begin[i];
             l < p.left_begin[i + 1] && reached > at; ++l) {
          reached = std::min(reached, level_of(p.left[l]));
        }
        for (std::size_t r = p.right_begin[i]; r < p.right_begin[i + 1]; ++r) {
          raise(p.right[r], reached, at);
        }
      }
    }
  }
  for (attribute_id a : members) x.erase(a);
  for (attribute_id a : kept) x.insert(a);
}

/// When the exact search ran out of budget: a violating X if a cheap look
/// finds one. For each derivable attribute a, ascending, part - {a} shrunk
/// to a minimal determinant of a; the first that is no superkey of the
/// part. What it finds is a true violation, but not the first one, and it
/// can miss every violation there is. Attributes on no left side never help
/// to determine anything, so they go at once.
bool some_violation(projection& p, const attribute_set& part,
                    attribute_set* violating) {
  const attribute_set derivable = derivable_in(p, part);
  attribute_set single(part.universe_size());
  for (attribute_id a = derivable.first(); a != attribute_set::npos;
       a = derivable.next(a)) {
    // A determinant of a found before that lies inside this part and was a
    // superkey of a part holding it is one of this part too: no violation
    // to be found that way again (a part's second half asks once more).
    const auto before = p.superkey_determinant.find(a);
    if (before != p.superkey_determinant.end() &&
        before->second.is_subset_of(part)) {
      continue;
    }
    single.insert(a);
    attribute_set x = part & p.left_sides;
    x.erase(a);
    shrink_determinant(p, x, single);
    single.erase(a);
    if (!p.determines(x, part)) {
      *violating = std::move(x);
      return true;
    }
    p.superkey_determinant[a] = std::move(x);
  }
  return false;
}

/// A cover dependency X -> Y with X inside the part, Y giving the part
/// something new, and X no superkey of the part: a violation read off the
/// list, from dependency `next` on. Dependencies passed over stay passed
/// over for every part inside this one, so the part's second half may go
/// on from where this one stopped.
bool dependency_violation(projection& p, const attribute_set& part,
                          std::size_t& next, attribute_set* violating) {
  const dependency_list& list = p.engine.dependencies();
  for (; next < list.size(); ++next) {
    const dependency& d = list[next];
    if (!p.left_inside(next, part) || !d.rhs.intersects(part)) continue;
    if (p.determines(d.lhs, part)) continue;
    *violating = d.lhs;
    return true;
  }
  return false;
}

/// The pairwise test: attributes A, B of y with A in (y - {A,B})+, the first
/// such A in ascending order. A part without such a pair is in BCNF: were
/// X -> A a violation in it, some B outside XA would exist (X is no
/// superkey), and X lies in y - {A,B}. `dead` holds attributes known to be
/// no such A in y nor in any set inside it (not determined by the rest, or
/// the rest a minimal determinant), and gains those found here; only
/// members of `possible` (derivable in a set holding y) are tried.
bool find_pair(projection& p, const attribute_set& y,
               const attribute_set& possible, attribute_set& dead,
               attribute_id* a_found, attribute_id* b_found) {
  const attribute_set suspects = (y & possible) - dead;
  attribute_set single(y.universe_size());
  attribute_set rest;
  for (attribute_id a = suspects.first(); a != attribute_set::npos;
       a = suspects.next(a)) {
    rest = y;
    rest.erase(a);
    single.insert(a);
    attribute_id b = attribute_set::npos;
    if (p.determines(rest, single)) {
      // One on no left side can go without changing any closure; else
      // any that a minimal determinant inside the rest leaves out.
      b = (rest - p.left_sides).first();
      if (b == attribute_set::npos) {
        attribute_set least = rest;
        shrink_determinant(p, least, single);
        b = (rest - least).first();
      }
    }
    single.erase(a);
    if (b != attribute_set::npos) {
      *a_found = a;
      *b_found = b;
      return true;
    }
    dead.insert(a);
  }
  return false;
}

/// A test for a part that fails the pairwise test, which the attributes
/// that alone are keys of the part defeat: every set holding one of them
/// is a superkey, so a violation X -> A has X inside part - K - {A}, K
/// those attributes. The part is in BCNF when for every A that may be
/// derived, part - K - {A} does not determine A, or is itself a minimal
/// determinant of A and a superkey. False where it cannot tell.
bool in_bcnf_beside_keys(projection& p, const attribute_set& part,
                         const attribute_set& possible) {
  attribute_set rest = part;
  attribute_set single(part.universe_size());
  const attribute_set alone = part & p.left_sides;
  for (attribute_id c = alone.first(); c != attribute_set::npos;
       c = alone.next(c)) {
    single.insert(c);
    if (p.determines(single, part)) rest.erase(c);
    single.erase(c);
  }
  if (rest == part) return false;  // no such key: the pairwise test's case
  const attribute_set suspects = part & possible;
  attribute_set others;
  for (attribute_id a = suspects.first(); a != attribute_set::npos;
       a = suspects.next(a)) {
    others = rest;
    others.erase(a);
    single.insert(a);
    bool undecided = false;
    if (p.determines(others, single)) {
      attribute_set least = others;
      shrink_determinant(p, least, single);
      undecided = least != others || !p.determines(least, part);
    }
    single.erase(a);
    if (undecided) return false;
  }
  return true;
}

/// The keys of a part that passes the pairwise test: part - {A} for each A
/// that the rest determines (two such left out would break the test), or
/// the part itself when there is none.
std::vector<attribute_set> keys_by_pairs(projection& p,
                                         const attribute_set& part) {
  std::vector<attribute_set> keys;
  const attribute_set derivable = derivable_in(p, part);
  for (attribute_id a = derivable.first(); a != attribute_set::npos;
       a = derivable.next(a)) {
    keys.push_back(part);
    keys.back().erase(a);
  }
  if (keys.empty()) keys.push_back(part);
  std::sort(keys.begin(), keys.end(), set_order());
  return keys;
}

/// The keys of another schema, U under F plus `extra` -> U, that lie inside
/// `within`. The key search needs no subset search, so this is quick where
/// subsets are many:
/// - extra = within = a part: the keys of the part (a key of the part is a
///   key there, and a key there inside the part is one of the part);
/// - extra = {a}, within = part - {a}: the minimal sets inside the part that
///   determine a.
/// False when the key search would pass max_keys keys.
bool keys_with_shortcut(projection& p, const attribute_set& extra,
                        const attribute_set& within, std::size_t max_keys,
                        std::vector<attribute_set>* keys,
                        std::size_t* found_count = nullptr) {
  schema widened(p.whole->names());
  for (const dependency& d : p.engine.dependencies()) {
    widened.add_dependency(d.lhs, d.rhs);
  }
  widened.add_dependency(extra, widened.all());
  key_search_options options;
  options.max_keys = max_keys;  // at least 1: 0 would mean no limit
  key_search_result found = candidate_keys(widened, options);
  if (found_count != nullptr) *found_count = found.keys.size();
  if (!found.complete) return false;
  keys->clear();
  for (attribute_set& k : found.keys) {
    if (k.is_subset_of(within)) keys->push_back(std::move(k));
  }
  return true;  // already in set order
}

/// Some minimal determinant inside the part of a derivable attribute in
/// `targets` that is no superkey of the part, the one of fewest attributes
/// and then first in set order; through keys_with_shortcut. Every smallest
/// violation is such a determinant, so for targets = every derivable
/// attribute this is the first violation of BCNF, for the non-prime ones a
/// violation of 3NF. At most max_keys keys in all.
search_end determinant_violation(projection& p, const attribute_set& part,
                                 const attribute_set& targets,
                                 std::size_t max_keys,
                                 attribute_set* violating) {
  const attribute_set derivable = derivable_in(p, part) & targets;
  bool any = false;
  std::vector<attribute_set> determinants;
  attribute_set single(part.universe_size());
  for (attribute_id a = derivable.first(); a != attribute_set::npos;
       a = derivable.next(a)) {
    single.insert(a);
    std::size_t used = 0;
    const bool whole = keys_with_shortcut(p, single, part - single, max_keys,
                                          &determinants, &used);
    single.erase(a);
    if (!whole || used >= max_keys) return search_end::cut;
    max_keys -= used;  // the limit is for all the key searches together
    for (attribute_set& x : determinants) {
      if (p.determines(x, part)) continue;
      if (any && (x.count() > violating->count() ||
                  (x.count() == violating->count() &&
                   compare_in_set_order(x, *violating) >= 0))) {
        continue;
      }
      *violating = std::move(x);
      any = true;
    }
  }
  return any ? search_end::found : search_end::exhausted;
}

/// The first X inside `part` that breaks BCNF under the projection (X+ * R
/// holds more than X but not all of R): the one with fewest attributes, ties
/// broken by set order. Such an X determines each attribute it gains
/// minimally, so it holds left-side attributes only, and every proper subset
/// of it is closed and no superkey: the pruning of `levelwise`. (A set whose
/// subsets one smaller are all closed is independent: no test needed.)
search_end violation_by_subsets(projection& p, const attribute_set& part,
                                std::size_t budget, attribute_set* violating) {
  const attribute_set derivable = derivable_in(p, part);
  if (derivable.empty()) return search_end::exhausted;  // every X is closed
  return levelwise(
      attribute_set(part.universe_size()), (part & p.left_sides).members(),
      budget, [&](const attribute_set& x) {
        // Holding every derivable attribute, x and its supersets are closed.
        if (derivable.is_subset_of(x)) return verdict::skip;
        const attribute_set reached = p.closure_in(x, part);
        if (reached == part) return verdict::skip;  // superkey, as are supersets
        if (reached == x) return verdict::extend;
        *violating = x;
        return verdict::found;
      });
}

/// The same, by subsets or by minimal determinants, whichever ends first.
search_end first_violation(projection& p, const attribute_set& part,
                           attribute_set* violating) {
  return in_rounds(
      p.budget,
      [&](std::size_t steps) {
        return violation_by_subsets(p, part, steps, violating);
      },
      [&](std::size_t steps) {
        // In a wide schema the key search gets its least number of keys in
        // more than one round: the same search, and the same answer (or
        // none), in the next round, which may not need it at all.
        const std::size_t keys = p.keys_for(steps);
        if (steps < p.budget &&
            keys == p.keys_for(next_round(steps, p.budget))) {
          return search_end::cut;
        }
        return determinant_violation(p, part, part, keys, violating);
      });
}

/// Keys of `part` under the projection. An attribute that the rest of the
/// part does not determine is in every key; one that it determines and that
/// no left side holds adds nothing but itself, so it is in no key. The
/// search runs over the others, on top of the first kind, through
/// independent sets only.
bool keys_of_part(projection& p, const attribute_set& part,
                  std::vector<attribute_set>* keys) {
  if (p.is_whole(part)) {
    key_search_result found = candidate_keys(*p.whole);
    *keys = std::move(found.keys);
    return found.complete;
  }
  keys->clear();
  const attribute_set derivable = derivable_in(p, part);
  const attribute_set in_every_key = part - derivable;
  const attribute_set optional = derivable & p.left_sides;
  auto search = [&](std::size_t budget) {
    keys->clear();
    return levelwise(
        in_every_key, optional.members(), budget, [&](const attribute_set& x) {
          if (p.determines(x, part)) {
            keys->push_back(x);
            return verdict::skip;
          }
          return independent(p, x, derivable) ? verdict::extend
                                               : verdict::skip;
        });
  };
  std::vector<attribute_set> through_whole;
  bool by_keys = false;
  const search_end end = in_rounds(p.budget, search, [&](std::size_t steps) {
    by_keys = keys_with_shortcut(p, part, part, p.keys_for(steps),
                                 &through_whole);
    return by_keys ? search_end::exhausted : search_end::cut;
  });
  if (by_keys) {
    *keys = std::move(through_whole);  // in set order already
  } else {
    std::sort(keys->begin(), keys->end(), set_order());
  }
  return end != search_end::cut;
}

/// The normal form of a part under the projection; nullopt when a search
/// ran out of budget.
std::optional<normal_form> form_of_part(projection& p,
                                        const attribute_set& part) {
  if (p.is_whole(part)) {
    const key_search_result keys = candidate_keys(*p.whole);
    return analyse_normal_form(*p.whole, keys.keys, keys.complete).form;
  }
  attribute_set violating;
  const search_end bcnf = first_violation(p, part, &violating);
  if (bcnf == search_end::cut) return std::nullopt;
  if (bcnf == search_end::exhausted) return normal_form::boyce_codd;

  std::vector<attribute_set> keys;
  if (!keys_of_part(p, part, &keys)) return std::nullopt;
  attribute_set prime(part.universe_size());
  for (const attribute_set& k : keys) prime |= k;
  const attribute_set nonprime = part - prime;
  const attribute_set derivable = derivable_in(p, part);

  // A smallest 3NF breaker is again a minimal determinant, of a non-prime
  // attribute, and its proper subsets are no superkeys and break nothing.
  auto search = [&](std::size_t budget) {
    return levelwise(
        attribute_set(part.universe_size()), (part & p.left_sides).members(),
        budget, [&](const attribute_set& x) {
          const attribute_set reached = p.closure_in(x, part);
          if (reached == part) return verdict::skip;
          if ((reached - x).intersects(nonprime)) return verdict::found;
          return independent(p, x, derivable) ? verdict::extend
                                               : verdict::skip;
        });
  };
  const search_end third =
      in_rounds(p.budget, search, [&](std::size_t steps) {
        return determinant_violation(p, part, nonprime, p.keys_for(steps),
                                     &violating);
      });
  if (third == search_end::cut) return std::nullopt;
  if (third == search_end::exhausted) return normal_form::third;

  for (const attribute_set& k : keys) {
    for (attribute_id b = k.first(); b != attribute_set::npos; b = k.next(b)) {
      attribute_set rest = k;
      rest.erase(b);
      if (p.closure_in(rest, part).intersects(nonprime)) {
        return normal_form::first;
      }
    }
  }
  return normal_form::second;
}

// Per attribute, the parts that hold it: a part can add to what the parts
// reach only once something of it is reached.
std::vector<std::vector<std::size_t>> parts_holding(
    std::size_t universe_size, const std::vector<attribute_set>& parts) {
  std::vector<std::vector<std::size_t>> holding(universe_size);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (attribute_id a = parts[i].first(); a != attribute_set::npos;
         a = parts[i].next(a)) {
      holding[a].push_back(i);
    }
  }
  return holding;
}

// `implied`: d is known to follow from F (a cover dependency). What the
// projections reach from d.lhs grows until no part adds to it; a part is
// looked at again only when something of it was newly reached. `holding`
// is parts_holding(parts); `from_nothing` is the closure of the empty set,
// which every part gives of itself.
bool preserved_by(closure_engine& engine,
                  const std::vector<attribute_set>& parts,
                  const std::vector<std::vector<std::size_t>>& holding,
                  const attribute_set& from_nothing, const dependency& d,
                  bool implied) {
  const attribute_set both = d.lhs | d.rhs;
  const std::vector<std::size_t>* fewest = nullptr;
  for (attribute_id a = both.first(); a != attribute_set::npos;
       a = both.next(a)) {
    if (fewest == nullptr || holding[a].size() < fewest->size()) {
      fewest = &holding[a];
    }
  }
  if (fewest != nullptr) {  // the usual case, at once
    for (std::size_t i : *fewest) {
      if (both.is_subset_of(parts[i])) return implied || engine.implies(d);
    }
  }
  attribute_set reached = d.lhs;
  std::vector<char> queued(parts.size(), 0);
  std::vector<std::size_t> queue;
  auto reach = [&](const attribute_set& gained) {
    for (attribute_id a = gained.first(); a != attribute_set::npos;
         a = gained.next(a)) {
      for (std::size_t i : holding[a]) {
        if (queued[i] != 0) continue;
        queued[i] = 1;
        queue.push_back(i);
      }
    }
  };
  if (!from_nothing.empty()) {
    for (const attribute_set& part : parts) reached |= from_nothing & part;
  }
  reach(reached);
  while (!queue.empty() && !d.rhs.is_subset_of(reached)) {
    const std::size_t i = queue.back();
    queue.pop_back();
    queued[i] = 0;
    const attribute_set& part = parts[i];
    const attribute_set inside = reached & part;
    const attribute_set gained = (engine.closure(inside) & part) - reached;
    if (gained.empty()) continue;
    reached |= gained;
    reach(gained);
  }
  return d.rhs.is_subset_of(reached);
}

dependency_list lost_under(closure_engine& engine,
                           const std::vector<attribute_set>& parts,
                           const dependency_list& dependencies,
                           bool implied) {
  const std::vector<std::vector<std::size_t>> holding =
      parts_holding(engine.universe_size(), parts);
  const attribute_set from_nothing =
      engine.closure(attribute_set(engine.universe_size()));
  dependency_list lost;
  for (const dependency& d : dependencies) {
    if (!preserved_by(engine, parts, holding, from_nothing, d, implied)) {
      lost.push_back(d);
    }
  }
  return lost;
}

}  // namespace

std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps) {
  return synthesize_3nf(s, cover, keys, steps, decomposition_limits());
}

std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps,
    const decomposition_limits& limits) {
  decomposition_limits bounded;  // the default budget, as before
  bounded.tick = limits.tick;
  projection p(s, cover, bounded);
  auto note = [&](decomposition_step step) {
    if (steps != nullptr) steps->push_back(std::move(step));
  };

  std::vector<relation_part> made;
  for (const dependency& d : cover) {
    relation_part part;
    part.attributes = d.lhs | d.rhs;
    part.dependencies.push_back(d);
    note({decomposition_step::kind::part_from_dependency, part.attributes,
          attribute_set(), d, attribute_set(), attribute_set()});
    made.push_back(std::move(part));
  }

  // A part goes when another strictly holds it, or an earlier one equals it;
  // its dependencies move to the first kept part that holds it. Only parts
  // holding a part's rarest attribute can hold the part.
  std::vector<std::vector<std::size_t>> holders(s.attribute_count());
  for (std::size_t j = 0; j < made.size(); ++j) {
    for (attribute_id a : made[j].attributes.members()) {
      holders[a].push_back(j);
    }
  }
  auto possible_holders = [&](std::size_t i) -> const std::vector<std::size_t>& {
    static const std::vector<std::size_t> none;
    const std::vector<std::size_t>* rarest = nullptr;
    for (attribute_id a : made[i].attributes.members()) {
      if (rarest == nullptr || holders[a].size() < rarest->size()) {
        rarest = &holders[a];
      }
    }
    return rarest != nullptr ? *rarest : none;  // no cover part is empty
  };
  auto dropped = [&](std::size_t i) {
    for (std::size_t j : possible_holders(i)) {
      if (j == i || !made[i].attributes.is_subset_of(made[j].attributes)) {
        continue;
      }
      if (made[i].attributes != made[j].attributes || j < i) return true;
    }
    return false;
  };
  std::vector<bool> gone(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) gone[i] = dropped(i);
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!gone[i]) continue;
    for (std::size_t j : possible_holders(i)) {
      if (gone[j] || !made[i].attributes.is_subset_of(made[j].attributes)) {
        continue;
      }
      note({decomposition_step::kind::dropped_contained, made[i].attributes,
            made[j].attributes, dependency(), attribute_set(),
            attribute_set()});
      for (dependency& d : made[i].dependencies) {
        made[j].dependencies.push_back(std::move(d));
      }
      break;
    }
  }
  std::vector<relation_part> parts;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!gone[i]) parts.push_back(std::move(made[i]));
  }
  for (relation_part& part : parts) {
    std::sort(part.dependencies.begin(), part.dependencies.end(),
              dependency_order());
  }

  const bool holds_key =
      std::any_of(parts.begin(), parts.end(), [&](const relation_part& part) {
        return p.engine.is_superkey(part.attributes);
      });
  if (!holds_key && !keys.empty()) {
    relation_part part;
    part.attributes = keys.front();
    note({decomposition_step::kind::added_key_part, part.attributes,
          attribute_set(), dependency(), attribute_set(), attribute_set()});
    parts.push_back(std::move(part));
  }

  for (relation_part& part : parts) {
    part.keys_complete = keys_of_part(p, part.attributes, &part.keys);
  }
  return parts;
}

namespace {

// Whether x has no more than `limit` members; stops counting past it.
bool at_most(const attribute_set& x, std::size_t limit) {
  std::size_t seen = 0;
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    if (++seen > limit) return false;
  }
  return true;
}

/// Tsou and Fischer's decomposition of a part z that fails the pairwise
/// test at (a, b) into parts that pass it, appended to `done` in the order
/// made. Each round shrinks z - {b} while the test fails, dropping the B of
/// each pair found; the last pair's A with X = what is left minus A gives
/// X -> A, so z splits without loss into XA and z - A, and the rounds go on
/// in z - A. A part inside one made before it adds nothing to the join and
/// is left out. `dead` belongs to z (see find_pair).
void decompose_by_pairs(projection& p, attribute_set z,
                        const attribute_set& possible, attribute_set dead,
                        attribute_id a, attribute_id b,
                        std::vector<attribute_set>* done,
                        std::vector<decomposition_step>* steps) {
  const std::size_t first_made = done->size();
  auto finish = [&](attribute_set part) {
    for (std::size_t i = first_made; i < done->size(); ++i) {
      if (!part.is_subset_of((*done)[i])) continue;
      if (steps != nullptr) {
        steps->push_back({decomposition_step::kind::dropped_contained, part,
                          (*done)[i], dependency(), attribute_set(),
                          attribute_set()});
      }
      return;
    }
    done->push_back(std::move(part));
  };
  for (;;) {
    attribute_set y = z;
    y.erase(b);
    attribute_set dead_in_y = dead;  // what is dead in z is dead in y
    attribute_id last = a;
    while (find_pair(p, y, possible, dead_in_y, &a, &b)) {
      y.erase(b);
      last = a;
    }
    attribute_set x = y;
    x.erase(last);
    attribute_set rest = z;
    rest.erase(last);
    if (steps != nullptr) {
      steps->push_back({decomposition_step::kind::split_off, z,
                        attribute_set(), dependency{x, y}, y, rest});
    }
    finish(std::move(y));
    z = std::move(rest);
    if (!find_pair(p, z, possible, dead, &a, &b)) {
      if (steps != nullptr) {
        steps->push_back({decomposition_step::kind::in_bcnf_by_pairs, z,
                          attribute_set(), dependency(), attribute_set(),
                          attribute_set()});
      }
      finish(std::move(z));
      return;
    }
  }
}

}  // namespace

bcnf_result decompose_bcnf(const schema& s, const dependency_list& cover,
                           const decomposition_limits& limits,
                           std::vector<decomposition_step>* steps) {
  // The cover is equivalent to F over U and usually far smaller.
  projection p(s, cover, limits);
  p.remember = true;

  bcnf_result result;
  std::vector<bool> keyed;  // per part: its keys are known already
  auto add_part = [&](attribute_set attributes, bool by_pairs) {
    relation_part done;
    done.form = normal_form::boyce_codd;
    if (by_pairs) done.keys = keys_by_pairs(p, attributes);
    done.attributes = std::move(attributes);
    result.parts.push_back(std::move(done));
    keyed.push_back(by_pairs);
  };
  // A part found in BCNF, with the step that says how.
  auto keep = [&](attribute_set& part, decomposition_step::kind how,
                  bool by_pairs) {
    if (steps != nullptr) {
      steps->push_back({how, part, attribute_set(), dependency(),
                        attribute_set(), attribute_set()});
    }
    add_part(std::move(part), by_pairs);
  };
  // Depth first: a split part's first half is finished before its second.
  // Each with the first cover dependency that may still break it.
  std::vector<std::pair<attribute_set, std::size_t>> pending{{s.all(), 0}};
  while (!pending.empty()) {
    attribute_set part = std::move(pending.back().first);
    std::size_t next = pending.back().second;
    pending.pop_back();
    attribute_set x;
    search_end end = search_end::cut;
    if (at_most(part & p.left_sides, limits.exact_part_size)) {
      end = first_violation(p, part, &x);  // searched to the end
      next = 0;
    }
    if (end == search_end::cut) {
      if (dependency_violation(p, part, next, &x)) {
        end = search_end::found;
        result.textbook = false;
      } else if (p.is_whole(part)) {
        // The relation itself, not a projection: it is in BCNF exactly
        // when no left side of the cover falls short of a key, as the
        // textbook search would find too.
        end = search_end::exhausted;
      } else {
        result.textbook = false;
        if (some_violation(p, part, &x)) end = search_end::found;
      }
    }
    if (end == search_end::found) {
      attribute_set first = p.closure_in(x, part);
      attribute_set second = part - (first - x);
      // Made from wide sets, a small half would stay in word form: every
      // closure and comparison of its searches would read all of U.
      first.compact();
      second.compact();
      if (steps != nullptr) {
        steps->push_back({decomposition_step::kind::split, part,
                          attribute_set(), dependency{x, first}, first,
                          second});
      }
      bound_derivable(p, part, first);
      bound_derivable(p, part, second);
      p.sure[first] = first - x;
      p.derivable.erase(part);  // split: asked for no more
      p.bound.erase(part);
      p.sure.erase(part);
      pending.emplace_back(std::move(second), next);
      pending.emplace_back(std::move(first), 0);
      continue;
    }
    if (end == search_end::exhausted) {
      keep(part, decomposition_step::kind::in_bcnf, false);
      continue;
    }
    attribute_set dead(s.attribute_count());
    attribute_id a = attribute_set::npos, b = attribute_set::npos;
    const attribute_set possible = derivable_in(p, part);
    if (!find_pair(p, part, possible, dead, &a, &b)) {
      keep(part, decomposition_step::kind::in_bcnf_by_pairs, true);
      continue;
    }
    if (in_bcnf_beside_keys(p, part, possible)) {
      keep(part, decomposition_step::kind::in_bcnf, false);
      continue;
    }
    std::vector<attribute_set> made;
    decompose_by_pairs(p, part, possible, std::move(dead), a, b, &made,
                       steps);
    for (attribute_set& m : made) {
      bound_derivable(p, part, m);
      add_part(std::move(m), true);
    }
  }

  std::vector<attribute_set> attributes;
  for (std::size_t i = 0; i < result.parts.size(); ++i) {
    relation_part& part = result.parts[i];
    if (!keyed[i]) {
      part.keys_complete = keys_of_part(p, part.attributes, &part.keys);
    }
    attributes.push_back(part.attributes);
  }
  result.lost = lost_under(p.engine, attributes, cover, true);
  return result;
}

bool is_lossless(const schema& s, const std::vector<attribute_set>& parts) {
  // The tableau: symbol 0 is a column's distinguished symbol; row r starts
  // with r + 1 wherever its part lacks the attribute.
  const std::size_t columns = s.attribute_count();
  const std::size_t rows = parts.size();
  std::vector<std::vector<std::uint32_t>> table(
      rows, std::vector<std::uint32_t>(columns));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const bool distinguished = parts[r].contains(static_cast<attribute_id>(c));
      table[r][c] = distinguished ? 0 : static_cast<std::uint32_t>(r + 1);
    }
  }
  auto any_row_distinguished = [&] {
    return std::any_of(table.begin(), table.end(), [](const auto& row) {
      return std::all_of(row.begin(), row.end(),
                         [](std::uint32_t v) { return v == 0; });
    });
  };

  std::vector<std::vector<attribute_id>> lhs, rhs;
  for (const dependency& d : s.dependencies()) {
    lhs.push_back(d.lhs.members());
    rhs.push_back((d.rhs - d.lhs).members());
  }
  bool changed = true;
  while (changed && !any_row_distinguished()) {
    changed = false;
    for (std::size_t d = 0; d < lhs.size(); ++d) {
      for (std::size_t r1 = 0; r1 < rows; ++r1) {
        for (std::size_t r2 = r1 + 1; r2 < rows; ++r2) {
          const bool agree =
              std::all_of(lhs[d].begin(), lhs[d].end(), [&](attribute_id c) {
                return table[r1][c] == table[r2][c];
              });
          if (!agree) continue;
          for (attribute_id c : rhs[d]) {
            const std::uint32_t x = table[r1][c], y = table[r2][c];
            if (x == y) continue;
            // Equate the two symbols everywhere in the column, keeping the
            // smaller (the distinguished one if either is).
            const std::uint32_t keep = std::min(x, y), gone = std::max(x, y);
            for (auto& row : table) {
              if (row[c] == gone) row[c] = keep;
            }
            changed = true;
          }
        }
      }
    }
  }
  return any_row_distinguished();
}

bool is_preserved(const schema& s, const std::vector<attribute_set>& parts,
                  const dependency& d) {
  closure_engine engine(s);
  return preserved_by(engine, parts, parts_holding(s.attribute_count(), parts),
                      engine.closure(s.empty_set()), d, false);
}

dependency_list lost_dependencies(const schema& s,
                                  const std::vector<attribute_set>& parts,
                                  const dependency_list& dependencies) {
  closure_engine engine(s);
  return lost_under(engine, parts, dependencies, false);
}

std::vector<attribute_set> part_keys(const schema& s,
                                     const attribute_set& part,
                                     bool* complete) {
  return part_keys(s, part, decomposition_limits(), complete);
}

std::vector<attribute_set> part_keys(const schema& s,
                                     const attribute_set& part,
                                     const decomposition_limits& limits,
                                     bool* complete) {
  projection p(s, s.dependencies(), limits);
  std::vector<attribute_set> keys;
  const bool whole = keys_of_part(p, part, &keys);
  if (complete != nullptr) *complete = whole;
  return keys;
}

std::optional<normal_form> part_normal_form(
    const schema& s, const attribute_set& part,
    const decomposition_limits& limits) {
  projection p(s, s.dependencies(), limits);
  return form_of_part(p, part);
}

}  // namespace fdkeys
