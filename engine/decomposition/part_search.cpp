// part_search.cpp - Keys, violations and normal forms of one part under
// the projection of F (see part_search.h), and the public part_keys and
// part_normal_form.

#include "engine/decomposition/part_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/keys.h"

namespace fdkeys {

namespace part_search {

namespace {

constexpr std::size_t small = 4096;  // steps in a first round of searching
constexpr std::size_t growth = 16;   // each round's steps over the last's

// The steps of the round after one of `steps`.
std::size_t next_round(std::size_t steps, std::size_t budget) {
  return std::min(steps * growth, budget);
}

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

// Which of `candidates` (members of `part`, ascending) lie in (part - a)+,
// for a the candidate itself. One closure of part - candidates, grown by
// halves: with the upper half of a range in it, the lower half is settled,
// and the other way round; a candidate already in a closure that lacks only
// candidates is derivable, and one left alone in its range is not. Costs
// about a closure per halving level instead of one per candidate.
attribute_set derivable_by_halves(projected_closures& p,
                                  const attribute_set& part,
                                  const std::vector<attribute_id>& candidates) {
  attribute_set found(part.universe_size());
  const projected_closures::mark start = p.grow_mark();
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
    const projected_closures::mark before = p.grow_mark();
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

}  // namespace

// The attributes of `part` that the rest of it determines: the only ones a
// projected closure can ever add to a set inside the part. Only right-side
// attributes can be; wide parts hold few of them. Kept per part: the part
// searches ask for the same part again and again.
attribute_set derivable_in(projected_closures& p, const attribute_set& part) {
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
  const bool from_outside =
      p.total_uses - inside < inside && 2 * part.count() > part.universe_size();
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
void bound_derivable(projected_closures& p, const attribute_set& whole,
                     const attribute_set& part) {
  const auto known = p.derivable.find(whole);
  if (known != p.derivable.end()) {
    p.bound[part] = known->second & part;
    return;
  }
  const auto bound = p.bound.find(whole);
  if (bound != p.bound.end()) p.bound[part] = bound->second & part;
}

namespace {

// No member of x follows from the others. Supersets of a set that fails
// this are neither keys nor minimal determinants, so no search extends it.
// Only members that the rest of the part determines (`derivable`) can.
bool independent(projected_closures& p, const attribute_set& x,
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
void shrink_determinant(projected_closures& p, attribute_set& x,
                        const attribute_set& target) {
  using level_t = std::int32_t;
  constexpr level_t none = -1;
  constexpr level_t always = std::numeric_limits<level_t>::max();
  const std::vector<attribute_id> members = x.members();
  const std::vector<attribute_id> goal = target.members();
  p.level.resize(p.users.size(), {0, 0});
  p.unmet_left.resize(p.left_begin.size() - 1, {0, 0});
  if (++p.level_epoch == 0) {  // wrapped: no stamp may look current
    for (projected_closures::stamped& l : p.level) l.stamp = 0;
    for (projected_closures::stamped& u : p.unmet_left) u.stamp = 0;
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
    const projected_closures::stamped& l = p.level[a];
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
        projected_closures::stamped& unmet = p.unmet_left[i];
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
        const projected_closures::stamped& unmet = p.unmet_left[i];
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

}  // namespace

/// When the exact search ran out of budget: a violating X if a cheap look
/// finds one. For each derivable attribute a, ascending, part - {a} shrunk
/// to a minimal determinant of a; the first that is no superkey of the
/// part. What it finds is a true violation, but not the first one, and it
/// can miss every violation there is. Attributes on no left side never help
/// to determine anything, so they go at once.
bool some_violation(projected_closures& p, const attribute_set& part,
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
bool dependency_violation(projected_closures& p, const attribute_set& part,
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
bool find_pair(projected_closures& p, const attribute_set& y,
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
bool in_bcnf_beside_keys(projected_closures& p, const attribute_set& part,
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
std::vector<attribute_set> keys_by_pairs(projected_closures& p,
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

namespace {

/// The keys of another schema, U under F plus `extra` -> U, that lie inside
/// `within`. The key search needs no subset search, so this is quick where
/// subsets are many:
/// - extra = within = a part: the keys of the part (a key of the part is a
///   key there, and a key there inside the part is one of the part);
/// - extra = {a}, within = part - {a}: the minimal sets inside the part that
///   determine a.
/// False when the key search would pass max_keys keys.
bool keys_with_shortcut(projected_closures& p, const attribute_set& extra,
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
search_end determinant_violation(projected_closures& p,
                                 const attribute_set& part,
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
search_end violation_by_subsets(projected_closures& p,
                                const attribute_set& part, std::size_t budget,
                                attribute_set* violating) {
  const attribute_set derivable = derivable_in(p, part);
  if (derivable.empty()) return search_end::exhausted;  // every X is closed
  return levelwise(attribute_set(part.universe_size()),
                   (part & p.left_sides).members(), budget,
                   [&](const attribute_set& x) {
                     // Holding every derivable attribute, x and its supersets
                     // are closed.
                     if (derivable.is_subset_of(x)) return verdict::skip;
                     const attribute_set reached = p.closure_in(x, part);
                     if (reached == part)
                       return verdict::skip;  // superkey, as are supersets
                     if (reached == x) return verdict::extend;
                     *violating = x;
                     return verdict::found;
                   });
}

}  // namespace

/// The same, by subsets or by minimal determinants, whichever ends first.
search_end first_violation(projected_closures& p, const attribute_set& part,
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
bool keys_of_part(projected_closures& p, const attribute_set& part,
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
          return independent(p, x, derivable) ? verdict::extend : verdict::skip;
        });
  };
  std::vector<attribute_set> through_whole;
  bool by_keys = false;
  const search_end end = in_rounds(p.budget, search, [&](std::size_t steps) {
    by_keys =
        keys_with_shortcut(p, part, part, p.keys_for(steps), &through_whole);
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
std::optional<normal_form> form_of_part(projected_closures& p,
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
  if (!part_search::keys_of_part(p, part, &keys)) return std::nullopt;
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
          return independent(p, x, derivable) ? verdict::extend : verdict::skip;
        });
  };
  const search_end third = in_rounds(p.budget, search, [&](std::size_t steps) {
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

}  // namespace part_search

std::vector<attribute_set> part_keys(const schema& s, const attribute_set& part,
                                     bool* complete) {
  return part_keys(s, part, decomposition_limits(), complete);
}

std::vector<attribute_set> part_keys(const schema& s, const attribute_set& part,
                                     const decomposition_limits& limits,
                                     bool* complete) {
  part_search::projected_closures p(s, s.dependencies(), limits);
  std::vector<attribute_set> keys;
  const bool whole = part_search::keys_of_part(p, part, &keys);
  if (complete != nullptr) *complete = whole;
  return keys;
}

std::optional<normal_form> part_normal_form(
    const schema& s, const attribute_set& part,
    const decomposition_limits& limits) {
  part_search::projected_closures p(s, s.dependencies(), limits);
  return part_search::form_of_part(p, part);
}

}  // namespace fdkeys
