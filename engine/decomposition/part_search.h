// part_search.h - The searches inside one part of a decomposition, shared
// by the synthesis, the BCNF decomposition and the public part_keys and
// part_normal_form: closures under one dependency list, kept with what the
// searches read off the list once, and the searches that take them.
// Internal to the engine; not installed.
//
// A part R is judged by the closure projected onto it, X+ * R for X inside R,
// never by the dependencies that happen to lie inside R: those can miss what
// F implies across other attributes. Deciding BCNF of a projection is
// exponential in the worst case, so the part searches take turns: a
// search of subsets level by level, smallest first, and the key search over
// U with one dependency added (keys of the part, or the minimal sets that
// determine one attribute); together within a budget of 2^exact_part_size
// steps. When the budget runs out they say so instead of guessing.

#ifndef FDKEYS_ENGINE_DECOMPOSITION_PART_SEARCH_H_
#define FDKEYS_ENGINE_DECOMPOSITION_PART_SEARCH_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/closure.h"
#include "engine/decomposition.h"

namespace fdkeys::part_search {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

enum class search_end { found, exhausted, cut };

inline std::size_t search_budget(const decomposition_limits& limits) {
  const std::size_t bits = std::min<std::size_t>(limits.exact_part_size, 40);
  return std::size_t{1} << bits;
}

// Closures under one dependency list, with what the part searches read off
// the list once: the attributes on its left and on its right sides.
struct projected_closures {
  projected_closures(const schema& s, dependency_list dependencies,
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
    const std::size_t width =
        std::max<std::size_t>(whole->attribute_count(), 1);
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
  dependency probe;                                 // scratch for determines()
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

/// The attributes of `part` that the rest of it determines: the only ones a
/// projected closure can ever add to a set inside the part.
attribute_set derivable_in(projected_closures& p, const attribute_set& part);
/// What a part inside `whole` may have as derivable attributes, for later.
void bound_derivable(projected_closures& p, const attribute_set& whole,
                     const attribute_set& part);
/// A violating X found by a cheap look, once the exact search ran out.
bool some_violation(projected_closures& p, const attribute_set& part,
                    attribute_set* violating);
/// A violation read off the cover, from dependency `next` on.
bool dependency_violation(projected_closures& p, const attribute_set& part,
                          std::size_t& next, attribute_set* violating);
/// The pairwise test: A, B of y with A in (y - {A,B})+.
bool find_pair(projected_closures& p, const attribute_set& y,
               const attribute_set& possible, attribute_set& dead,
               attribute_id* a_found, attribute_id* b_found);
/// BCNF of a part that fails the pairwise test, decided beside the
/// attributes that alone are keys; false where it cannot tell.
bool in_bcnf_beside_keys(projected_closures& p, const attribute_set& part,
                         const attribute_set& possible);
/// The keys of a part that passes the pairwise test.
std::vector<attribute_set> keys_by_pairs(projected_closures& p,
                                         const attribute_set& part);
/// The first X inside `part` that breaks BCNF under the projection.
search_end first_violation(projected_closures& p, const attribute_set& part,
                           attribute_set* violating);
/// Keys of `part` under the projection; false when the search was cut.
bool keys_of_part(projected_closures& p, const attribute_set& part,
                  std::vector<attribute_set>* keys);
/// The normal form of a part; nullopt when a search ran out of budget.
std::optional<normal_form> form_of_part(projected_closures& p,
                                        const attribute_set& part);

}  // namespace fdkeys::part_search

#endif  // FDKEYS_ENGINE_DECOMPOSITION_PART_SEARCH_H_
