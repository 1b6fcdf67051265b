// normal_forms.cpp - The normal form of U under F, and the dependencies that
// keep it from the next form.
//
// BCNF and 3NF are read off F itself (right sides split): a dependency breaks
// them when its left side is no superkey (and, for 3NF, the attribute is not
// prime). 2NF is a property of the closure, not of F: a non-prime attribute
// may hang on part of a key only through a chain of dependencies, so it is
// found from closures of keys with one attribute removed.

#include "normal_forms.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>

#include "closure.h"

namespace fdkeys {

namespace {

bool violation_before(const violation& x, const violation& y) {
  const int by_lhs = compare_in_set_order(x.lhs, y.lhs);
  return by_lhs != 0 ? by_lhs < 0 : x.rhs < y.rhs;
}

bool same_dependency(const violation& x, const violation& y) {
  return x.rhs == y.rhs && x.lhs == y.lhs;
}

// Sorted by (lhs, rhs), the first of equal ones kept.
void sort_unique(std::vector<violation>& list) {
  std::stable_sort(list.begin(), list.end(), violation_before);
  list.erase(std::unique(list.begin(), list.end(), same_dependency),
             list.end());
}

// Removes attributes of x in ascending order while `target` stays in the
// closure: a minimal subset of x that still determines it.
attribute_set minimal_determinant(closure_engine& engine, attribute_set x,
                                  attribute_id target) {
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    attribute_set smaller = x;
    smaller.erase(a);
    if (engine.closure(smaller).contains(target)) x = std::move(smaller);
  }
  return x;
}

// Per attribute, the index of the closure step that brought it in; npos
// for those not brought in. One table serves every target of a closure.
std::vector<std::size_t> steps_by_attribute(
    std::size_t universe_size, const std::vector<closure_step>& steps) {
  std::vector<std::size_t> brought_by(universe_size, attribute_set::npos);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const attribute_set& added = steps[i].added;
    for (attribute_id a = added.first(); a != attribute_set::npos;
         a = added.next(a)) {
      if (brought_by[a] == attribute_set::npos) brought_by[a] = i;
    }
  }
  return brought_by;
}

// The part of `from` that the derivation of `target` in from+ drew on: each
// attribute traced back through the step that brought it in. A far smaller
// start for minimal_determinant than `from` when keys are wide.
attribute_set derivation_support(const dependency_list& dependencies,
                                 const std::vector<closure_step>& steps,
                                 const std::vector<std::size_t>& brought_by,
                                 const attribute_set& from,
                                 attribute_id target) {
  attribute_set support(from.universe_size());
  attribute_set seen(from.universe_size());
  std::vector<attribute_id> pending{target};
  seen.insert(target);
  while (!pending.empty()) {
    const attribute_id a = pending.back();
    pending.pop_back();
    if (from.contains(a)) {
      support.insert(a);
      continue;
    }
    const std::size_t step = brought_by[a];
    if (step == attribute_set::npos) continue;  // cannot happen: a is in from+
    const attribute_set& lhs = dependencies[steps[step].dependency_index].lhs;
    for (attribute_id b = lhs.first(); b != attribute_set::npos;
         b = lhs.next(b)) {
      if (!seen.contains(b)) {
        seen.insert(b);
        pending.push_back(b);
      }
    }
  }
  return support;
}

// For each non-prime A, at most one X -> A: the first key K in the order
// given and the first b of K (ascending) with A in (K - {b})+; X is the part
// of K - {b} that A's derivation used, reduced to a minimal determinant.
std::vector<violation> second_form_violations(
    closure_engine& engine, const std::vector<attribute_set>& keys,
    const attribute_set& nonprime) {
  std::vector<violation> found;
  attribute_set pending = nonprime;  // not yet shown partial on a key
  std::vector<closure_step> steps;
  for (const attribute_set& key : keys) {
    if (pending.empty()) break;
    for (attribute_id b = key.first();
         b != attribute_set::npos && !pending.empty(); b = key.next(b)) {
      attribute_set part = key;
      part.erase(b);
      // Most of these closures reach nothing pending: the steps, one set
      // per firing, are taken only for those that do.
      if (!engine.closure(part).intersects(pending)) continue;
      steps.clear();
      const attribute_set reached = engine.closure(part, &steps);
      const attribute_set hits = reached & pending;
      const std::vector<std::size_t> brought_by =
          steps_by_attribute(engine.universe_size(), steps);
      for (attribute_id a = hits.first(); a != attribute_set::npos;
           a = hits.next(a)) {
        attribute_set lhs =
            minimal_determinant(engine,
                                derivation_support(engine.dependencies(), steps,
                                                   brought_by, part, a),
                                a);
        attribute_set lhs_closure = engine.closure(lhs);
        lhs_closure.compact();
        found.push_back({normal_form::second, std::move(lhs), a, key,
                         std::move(lhs_closure)});
        pending.erase(a);
      }
    }
  }
  sort_unique(found);
  return found;
}

// The analysis with the left sides' closures taken by `closures`, an engine
// over F or over a list equivalent to it.
normal_form_result analyse_under(const schema& s,
                                 const std::vector<attribute_set>& keys,
                                 bool keys_complete, closure_engine& closures) {
  const attribute_set all = s.all();

  // Every X -> A of F, right sides split, whose X is no superkey. Left sides
  // repeat a lot in large inputs, mostly one after another, so each closure
  // is taken once; a superkey's stops as soon as it is all of U. Until the
  // first form that fails is known, a violation is a pair of numbers (which
  // left side, which attribute): only the list returned is built.
  struct left_side {
    const attribute_set* lhs;
    attribute_set closure;  // kept and copied into violations: small form
  };
  struct by_members {
    std::size_t operator()(const attribute_set* x) const { return x->hash(); }
    bool operator()(const attribute_set* x, const attribute_set* y) const {
      return *x == *y;
    }
  };
  constexpr std::size_t kSuperkey = static_cast<std::size_t>(-1);
  std::vector<left_side> lefts;
  std::unordered_map<const attribute_set*, std::size_t, by_members, by_members>
      seen;
  std::vector<std::pair<std::size_t, attribute_id>> found;  // (left, A)
  const attribute_set* previous = nullptr;
  std::size_t at = kSuperkey;
  for (const dependency& d : s.dependencies()) {
    if (previous == nullptr || !(*previous == d.lhs)) {
      previous = &d.lhs;
      auto known = seen.find(&d.lhs);
      if (known == seen.end()) {
        attribute_set reached = closures.closure_until(d.lhs, all);
        at = kSuperkey;
        if (reached.count() != s.attribute_count()) {
          reached.compact();
          at = lefts.size();
          lefts.push_back({&d.lhs, std::move(reached)});
        }
        seen.emplace(&d.lhs, at);
      } else {
        at = known->second;
      }
    }
    if (at == kSuperkey) continue;
    for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
         a = d.rhs.next(a)) {
      if (!d.lhs.contains(a)) found.emplace_back(at, a);
    }
  }
  normal_form_result result;
  if (found.empty()) {
    result.form = normal_form::boyce_codd;
    return result;
  }
  // In set order of (lhs, rhs): the left sides, all different, sorted once.
  {
    std::vector<std::size_t> order(lefts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return compare_in_set_order(*lefts[x].lhs, *lefts[y].lhs) < 0;
    });
    std::vector<std::size_t> rank(lefts.size());
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    for (auto& [left, a] : found) left = rank[left];
    std::vector<left_side> sorted;
    sorted.reserve(lefts.size());
    for (std::size_t i : order) sorted.push_back(std::move(lefts[i]));
    lefts = std::move(sorted);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
  auto build = [&](normal_form form, auto&& wanted) {
    std::vector<violation> list;
    for (const auto& [left, a] : found) {
      if (!wanted(a)) continue;
      list.push_back(
          {form, *lefts[left].lhs, a, attribute_set(), lefts[left].closure});
    }
    return list;
  };
  auto every = [](attribute_id) { return true; };
  if (!keys_complete) {  // below BCNF needs every key: say only what fails
    result.violations = build(normal_form::boyce_codd, every);
    return result;
  }

  attribute_set prime = s.empty_set();
  for (const attribute_set& k : keys) prime |= k;
  const bool third_holds =
      std::all_of(found.begin(), found.end(),
                  [&](const auto& v) { return prime.contains(v.second); });
  if (third_holds) {
    result.form = normal_form::third;
    result.violations = build(normal_form::boyce_codd, every);
    return result;
  }

  // The 2NF search reads which dependencies of F fired: its engine is over
  // F itself.
  std::optional<closure_engine> under_f;
  if (&closures.dependencies() != &s.dependencies()) under_f.emplace(s);
  std::vector<violation> not_second =
      second_form_violations(under_f ? *under_f : closures, keys, all - prime);
  if (not_second.empty()) {
    result.form = normal_form::second;
    result.violations = build(
        normal_form::third, [&](attribute_id a) { return !prime.contains(a); });
  } else {
    result.form = normal_form::first;
    result.violations = std::move(not_second);
  }
  return result;
}

}  // namespace

const char* normal_form_name(normal_form form) {
  switch (form) {
    case normal_form::first:
      return "1NF";
    case normal_form::second:
      return "2NF";
    case normal_form::third:
      return "3NF";
    case normal_form::boyce_codd:
      return "BCNF";
  }
  return "1NF";
}

normal_form_result analyse_normal_form(const schema& s,
                                       const std::vector<attribute_set>& keys,
                                       bool keys_complete) {
  closure_engine engine(s);
  return analyse_under(s, keys, keys_complete, engine);
}

normal_form_result analyse_normal_form(const schema& s,
                                       const std::vector<attribute_set>& keys,
                                       bool keys_complete,
                                       const dependency_list& cover) {
  closure_engine engine(s.attribute_count(), cover);
  return analyse_under(s, keys, keys_complete, engine);
}

}  // namespace fdkeys
