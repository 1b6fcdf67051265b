// projection.cpp - Minimal left sides inside the part, level by level.
//
// X -> A (A in the part, not in X) belongs to the projection's canonical
// cover when X is a minimal set inside the part with A in X+. Such an X holds
// only attributes of F's left sides (any other member adds nothing but
// itself), and no subset of it one smaller is a superkey of the part or has
// a member that the rest of it determines: those two properties hold for
// every subset of a minimal left side, so the search extends only the sets
// that have them, and it visits a set only when every subset of it one
// smaller was extended. Then every subset of a visited set was visited, and
// "no minimal left side of A found so far lies inside X" is exactly "X is
// minimal for A". The cover of what is found is then made minimal by the
// same steps as F's own cover.

#include "projection.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "closure.h"
#include "cover.h"

namespace fdkeys {

namespace {

using index_list = std::vector<std::uint32_t>;  // ascending candidate indexes

class left_side_search {
 public:
  left_side_search(const schema& s, const attribute_set& part,
                   std::size_t budget)
      : engine_(s), part_(part), found_(s.attribute_count()), budget_(budget) {
    attribute_set left = s.empty_set();
    for (const dependency& d : s.dependencies()) left |= d.lhs;
    candidates_ = (part & left).members();
  }

  // False when the budget ran out first.
  bool run() {
    std::vector<index_list> level;
    bool extend = false;
    if (!visit({}, extend)) return false;
    if (!extend) return true;
    for (std::uint32_t i = 0; i < candidates_.size(); ++i) {
      if (!visit({i}, extend)) return false;
      if (extend) level.push_back({i});
    }
    while (!level.empty()) {
      std::vector<index_list> next;
      for (std::size_t i = 0; i < level.size(); ++i) {
        for (std::size_t j = i + 1; j < level.size(); ++j) {
          if (!std::equal(level[i].begin(), level[i].end() - 1,
                          level[j].begin())) {
            break;  // in set order: level[i]'s prefix group has ended
          }
          index_list joined = level[i];
          joined.push_back(level[j].back());
          if (!all_smaller_extended(joined, level)) {
            if (!spend()) return false;
            continue;
          }
          if (!visit(joined, extend)) return false;
          if (extend) next.push_back(std::move(joined));
        }
      }
      level = std::move(next);
    }
    return true;
  }

  [[nodiscard]] const dependency_list& found() const { return results_; }

 private:
  bool spend() {
    if (spent_ == budget_) return false;
    ++spent_;
    return true;
  }

  // Every subset one smaller, bar the two it was joined from, is in level.
  static bool all_smaller_extended(const index_list& joined,
                                   const std::vector<index_list>& level) {
    index_list smaller(joined.size() - 1);
    for (std::size_t drop = 0; drop + 2 < joined.size(); ++drop) {
      std::copy(joined.begin(), joined.begin() + static_cast<long>(drop),
                smaller.begin());
      std::copy(joined.begin() + static_cast<long>(drop) + 1, joined.end(),
                smaller.begin() + static_cast<long>(drop));
      if (!std::binary_search(level.begin(), level.end(), smaller)) {
        return false;
      }
    }
    return true;
  }

  bool has_left_side_inside(attribute_id a, const attribute_set& x) const {
    const std::vector<attribute_set>& sides = found_[a];
    return std::any_of(sides.begin(), sides.end(), [&](const attribute_set& d) {
      return d.is_subset_of(x);
    });
  }

  bool visit(const index_list& members, bool& extend) {
    if (!spend()) return false;
    attribute_set x(part_.universe_size());
    for (std::uint32_t i : members) x.insert(candidates_[i]);
    const attribute_set reached = engine_.closure(x) & part_;
    const attribute_set gained = reached - x;
    for (attribute_id a = gained.first(); a != attribute_set::npos;
         a = gained.next(a)) {
      if (has_left_side_inside(a, x)) continue;
      attribute_set one(part_.universe_size());
      one.insert(a);
      results_.push_back({x, std::move(one)});
      found_[a].push_back(x);
    }
    // A member that the others determine has a minimal left side found
    // already, inside x (left sides never hold what they determine).
    extend = reached != part_ &&
             std::none_of(members.begin(), members.end(), [&](std::uint32_t i) {
               return has_left_side_inside(candidates_[i], x);
             });
    return true;
  }

  closure_engine engine_;
  attribute_set part_;
  std::vector<attribute_id> candidates_;
  std::vector<std::vector<attribute_set>> found_;  // per attribute
  dependency_list results_;
  std::size_t budget_;
  std::size_t spent_ = 0;
};

}  // namespace

projection_result project(const schema& s, const attribute_set& part,
                          const projection_limits& limits) {
  projection_result result;
  result.attributes = part;
  left_side_search search(s, part,
                          std::max<std::size_t>(limits.max_closures, 1));
  result.complete = search.run();
  // Most of what is found follows from what was found before it (smaller
  // left sides come first): those go at once, so the cover's quadratic
  // redundancy test runs on what is left.
  dependency_list kept;
  for (const dependency& d : search.found()) {
    if (!d.rhs.is_subset_of(closure_by_passes(kept, d.lhs))) kept.push_back(d);
  }
  schema projected(s.names());
  projected.reserve_dependencies(kept.size());
  for (dependency& d : kept) {
    projected.add_dependency(std::move(d.lhs), std::move(d.rhs));
  }
  result.dependencies = minimal_cover(projected);
  return result;
}

projection_limits projection_limits_for(const schema& s) {
  const std::size_t work = s.attribute_count() + s.dependencies().size() + 1;
  projection_limits limits;
  limits.max_closures =
      std::clamp<std::size_t>((std::size_t{1} << 28) / work,
                              std::size_t{1} << 12, std::size_t{1} << 20);
  return limits;
}

}  // namespace fdkeys
