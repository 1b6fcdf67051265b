// bcnf.cpp - BCNF decomposition: splits on the first violation where a part
// can be searched, on a true violation or after Tsou and Fischer where it
// cannot (see decompose_bcnf in decomposition.h).

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/decomposition.h"
#include "engine/decomposition/part_search.h"
#include "engine/decomposition/preservation.h"

namespace fdkeys {

namespace {

using part_search::projected_closures;
using part_search::search_end;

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
void decompose_by_pairs(projected_closures& p, attribute_set z,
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
    while (part_search::find_pair(p, y, possible, dead_in_y, &a, &b)) {
      y.erase(b);
      last = a;
    }
    attribute_set x = y;
    x.erase(last);
    attribute_set rest = z;
    rest.erase(last);
    if (steps != nullptr) {
      steps->push_back({decomposition_step::kind::split_off, z, attribute_set(),
                        dependency{x, y}, y, rest});
    }
    finish(std::move(y));
    z = std::move(rest);
    if (!part_search::find_pair(p, z, possible, dead, &a, &b)) {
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
  projected_closures p(s, cover, limits);
  p.remember = true;

  bcnf_result result;
  std::vector<bool> keyed;  // per part: its keys are known already
  auto add_part = [&](attribute_set attributes, bool by_pairs) {
    relation_part done;
    done.form = normal_form::boyce_codd;
    if (by_pairs) done.keys = part_search::keys_by_pairs(p, attributes);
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
      end = part_search::first_violation(p, part, &x);  // searched to the end
      next = 0;
    }
    if (end == search_end::cut) {
      if (part_search::dependency_violation(p, part, next, &x)) {
        end = search_end::found;
        result.textbook = false;
      } else if (p.is_whole(part)) {
        // The relation itself, not a projection: it is in BCNF exactly
        // when no left side of the cover falls short of a key, as the
        // textbook search would find too.
        end = search_end::exhausted;
      } else {
        result.textbook = false;
        if (part_search::some_violation(p, part, &x)) end = search_end::found;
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
      part_search::bound_derivable(p, part, first);
      part_search::bound_derivable(p, part, second);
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
    const attribute_set possible = part_search::derivable_in(p, part);
    if (!part_search::find_pair(p, part, possible, dead, &a, &b)) {
      keep(part, decomposition_step::kind::in_bcnf_by_pairs, true);
      continue;
    }
    if (part_search::in_bcnf_beside_keys(p, part, possible)) {
      keep(part, decomposition_step::kind::in_bcnf, false);
      continue;
    }
    std::vector<attribute_set> made;
    decompose_by_pairs(p, part, possible, std::move(dead), a, b, &made, steps);
    for (attribute_set& m : made) {
      part_search::bound_derivable(p, part, m);
      add_part(std::move(m), true);
    }
  }

  std::vector<attribute_set> attributes;
  for (std::size_t i = 0; i < result.parts.size(); ++i) {
    relation_part& part = result.parts[i];
    if (!keyed[i]) {
      part.keys_complete =
          part_search::keys_of_part(p, part.attributes, &part.keys);
    }
    attributes.push_back(part.attributes);
  }
  result.lost = preservation::lost_under(p.engine, attributes, cover, true);
  return result;
}

}  // namespace fdkeys
