// exercise.cpp - The refusals, the seeded search and the written form.
//
// The search is a local one: start from random dependencies, change one at a
// time, keep a change that brings the schema no further from what was asked
// (a penalty counted from the engine's keys and normal form), and start
// afresh when a while passes without progress. The sets are 32-bit masks
// while searching (26 letters at most) and engine values at the end.

#include "exercise/exercise.h"

#include <algorithm>
#include <utility>

#include "engine/keys.h"
#include "exercise/exercise_random.h"

namespace fdkeys {
namespace {

using mask = std::uint32_t;  // bit i: the i-th letter

struct draft {
  mask lhs = 0;
  mask rhs = 0;
  friend bool operator==(const draft& x, const draft& y) {
    return x.lhs == y.lhs && x.rhs == y.rhs;
  }
};

std::size_t members(mask m) {
  std::size_t count = 0;
  for (; m != 0; m &= m - 1) ++count;
  return count;
}

std::uint64_t binomial(std::uint64_t n, std::uint64_t k) {
  std::uint64_t result = 1;
  for (std::uint64_t i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;  // exact: each step is a binomial itself
}

// The most keys n attributes can have: the sets of n/2 of them (Sperner).
std::uint64_t most_keys(std::size_t n) { return binomial(n, n / 2); }

// Pairs of disjoint, non-empty X and Y over n attributes: 3^n - 2^(n+1) + 1.
std::uint64_t most_dependencies(std::size_t n) {
  std::uint64_t three = 1;
  for (std::size_t i = 0; i < n; ++i) three *= 3;
  return three - (std::uint64_t{2} << n) + 1;
}

// "1 key", "3 keys"; "dependency" alone takes "ies".
std::string plural(std::uint64_t count, const std::string& word) {
  std::string text = std::to_string(count) + " " + word;
  if (count == 1) return text;
  const std::string tail = "dependency";
  if (text.size() >= tail.size() &&
      text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
    return text.substr(0, text.size() - 1) + "ies";
  }
  return text + "s";
}

// Why no schema of the request's sizes has exactly this form, or "".
std::string form_impossible(const exercise_request& r, normal_form form) {
  const std::size_t n = r.attributes;
  if (form == normal_form::boyce_codd) return "";
  if (r.dependencies == 1) {
    return "one dependency X -> Y makes X the only key, so the relation is in "
           "BCNF";
  }
  if (n < 3) {
    return "below BCNF needs at least 3 attributes (" + plural(n, "attribute") +
           " asked)";
  }
  if (form == normal_form::third) {
    if (r.keys && *r.keys < 2) {
      return "3NF but not BCNF needs a second key: a dependency X -> A with A "
             "prime and X no superkey makes one";
    }
    return "";
  }
  // Below 3NF some attribute is non-prime: the keys lie among the other
  // n - 1, and below 2NF one of them is composite.
  std::uint64_t most = most_keys(n - 1);
  if (form == normal_form::first && n - 1 < 3) most = 1;
  if (r.keys && *r.keys > most) {
    const std::string needs =
        form == normal_form::first
            ? "below 2NF a relation has a non-prime attribute and a composite "
              "key"
            : "in 2NF but not 3NF a relation has a non-prime attribute";
    return needs + ", which leaves room for at most " + plural(most, "key") +
           " among " + plural(n, "attribute");
  }
  return "";
}

const normal_form all_forms[] = {normal_form::first, normal_form::second,
                                 normal_form::third, normal_form::boyce_codd};

std::size_t form_index(normal_form f) { return static_cast<std::size_t>(f); }

std::size_t distance(std::size_t x, std::size_t y) {
  return x > y ? x - y : y - x;
}

// One exercise's search, on its own stream.
class search {
 public:
  search(const exercise_request& request, normal_form form, std::uint64_t seed)
      : attributes_(request.attributes),
        dependencies_(request.dependencies),
        keys_(request.keys),
        form_(form),
        random_(seed),
        all_((mask{1} << attributes_) - 1),  // 26 at most
        key_limit_(std::max<std::size_t>(request.keys.value_or(0), 64)),
        // Left sides of up to 3 read well and leave more than 100 distinct
        // dependencies from 5 attributes on (fewer attributes need no cap);
        // right sides grow when few dependencies must hold many attributes.
        left_most_(std::min<std::size_t>(attributes_ - 1, 3)),
        right_most_(std::max<std::size_t>(
            3, (attributes_ + dependencies_ - 1) / dependencies_ + 1)) {
    for (std::size_t a = 0; a < attributes_; ++a) {
      names_.emplace_back(1, static_cast<char>('A' + a));
    }
  }

  /// A schema with penalty 0 that is none of `taken`, within `tries`.
  std::optional<std::vector<draft>> run(
      std::size_t tries, const std::vector<std::vector<draft>>& taken) {
    constexpr std::size_t patience = 400;
    while (within(tries)) {
      std::vector<draft> state;
      if (!start(state)) continue;
      std::size_t current = penalty(state);
      std::size_t stale = 0;
      while (current > 0 && stale < patience && within(tries)) {
        std::vector<draft> next = state;
        if (!change(next)) {
          ++stale;
          continue;
        }
        const std::size_t p = penalty(next);
        stale = p < current ? 0 : stale + 1;
        if (p <= current) {
          state = std::move(next);
          current = p;
        }
      }
      if (current == 0) {
        std::sort(state.begin(), state.end(),
                  [](const draft& x, const draft& y) {
                    return x.lhs != y.lhs ? x.lhs < y.lhs : x.rhs < y.rhs;
                  });
        if (std::find(taken.begin(), taken.end(), state) == taken.end()) {
          return state;
        }
      }
    }
    return std::nullopt;
  }

  std::size_t tries() const { return tries_; }

  schema to_schema(const std::vector<draft>& deps) const {
    schema s(names_);
    dependency_list list;
    for (const draft& d : deps) list.push_back({to_set(d.lhs), to_set(d.rhs)});
    std::sort(list.begin(), list.end(), dependency_order());
    for (dependency& d : list) {
      s.add_dependency(std::move(d.lhs), std::move(d.rhs));
    }
    return s;
  }

 private:
  // Tries and work both bounded: work counts what a key search costs, so a
  // search on 26 attributes gives up in seconds too, on every machine.
  static constexpr std::uint64_t most_work = 40000000;
  bool within(std::size_t tries) const {
    return tries_ < tries && work_ < most_work;
  }

  // Fitted to timings: a fixed cost per schema, then about n * m per key
  // found and for the normal form.
  std::uint64_t cost(std::size_t keys_found) const {
    return 1000 + static_cast<std::uint64_t>(attributes_) * dependencies_ *
                      (10 + keys_found);
  }

  attribute_set to_set(mask m) const {
    attribute_set s(attributes_);
    for (std::size_t a = 0; a < attributes_; ++a) {
      if ((m >> a) & 1u) s.insert(static_cast<attribute_id>(a));
    }
    return s;
  }

  // 1 mostly, 2 or 3 now and then, any size up to `most` rarely: small sides
  // read well, and every dependency stays possible.
  std::size_t side_size(std::size_t most) {
    const std::uint64_t u = random_.below(16);
    std::size_t size = u < 8    ? 1
                       : u < 12 ? 2
                       : u < 14
                           ? 3
                           : 1 + static_cast<std::size_t>(random_.below(most));
    return std::min(size, most);
  }

  // `count` distinct members of `pool`, by a partial Fisher-Yates shuffle.
  mask pick(mask pool, std::size_t count) {
    std::vector<std::size_t> ids;
    for (std::size_t a = 0; a < attributes_; ++a) {
      if ((pool >> a) & 1u) ids.push_back(a);
    }
    mask out = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j =
          i + static_cast<std::size_t>(random_.below(ids.size() - i));
      std::swap(ids[i], ids[j]);
      out |= mask{1} << ids[i];
    }
    return out;
  }

  draft draw() {
    draft d;
    d.lhs = pick(all_, side_size(left_most_));
    const mask rest = all_ & ~d.lhs;
    d.rhs = pick(rest, side_size(std::min(right_most_, members(rest))));
    return d;
  }

  // Attributes in no dependency go to the right side of dependency i, so
  // the relation read back is every attribute.
  void cover(std::vector<draft>& deps, std::size_t i) const {
    mask seen = 0;
    for (const draft& d : deps) seen |= d.lhs | d.rhs;
    deps[i].rhs |= all_ & ~seen;
  }

  bool repeated(const std::vector<draft>& deps, std::size_t i) const {
    for (std::size_t j = 0; j < deps.size(); ++j) {
      if (j != i && deps[j] == deps[i]) return true;
    }
    return false;
  }

  bool start(std::vector<draft>& deps) {
    ++tries_;
    for (std::size_t misses = 0; deps.size() < dependencies_;) {
      deps.push_back(draw());
      if (repeated(deps, deps.size() - 1)) {
        deps.pop_back();
        if (++misses > 100 * dependencies_) return false;
      }
    }
    cover(deps, static_cast<std::size_t>(random_.below(deps.size())));
    for (std::size_t i = 0; i < deps.size(); ++i) {
      if (repeated(deps, i)) return false;
    }
    return true;
  }

  // Redraws one dependency, or moves one attribute into, out of or across
  // its sides. False when the result is not a distinct dependency.
  bool change(std::vector<draft>& deps) {
    ++tries_;
    const std::size_t i = static_cast<std::size_t>(random_.below(deps.size()));
    draft& d = deps[i];
    if (random_.below(2) == 0) {
      d = draw();
    } else {
      const mask bit = mask{1} << random_.below(attributes_);
      const bool left_full = members(d.lhs) >= left_most_;
      const bool right_full = members(d.rhs) >= right_most_;
      if ((d.lhs & bit) != 0) {
        if (members(d.lhs) == 1) return false;
        d.lhs &= ~bit;
        if (random_.below(2) == 0 && !right_full) d.rhs |= bit;
      } else if ((d.rhs & bit) != 0) {
        if (members(d.rhs) == 1) return false;
        d.rhs &= ~bit;
        if (random_.below(2) == 0 && !left_full) d.lhs |= bit;
      } else if (random_.below(2) == 0) {
        if (left_full) return false;
        d.lhs |= bit;  // never all of U: the right side stays outside
      } else {
        if (right_full) return false;
        d.rhs |= bit;
      }
    }
    cover(deps, i);
    return !repeated(deps, i);
  }

  // How far the schema is from the request: 0 exactly when it fits.
  std::size_t penalty(const std::vector<draft>& deps) {
    schema s(names_);
    for (const draft& d : deps) s.add_dependency(to_set(d.lhs), to_set(d.rhs));
    key_search_options options;
    options.max_keys = key_limit_;
    // A schema with a great many keys (a large --keys allows them) must not
    // outlast the budget in one search.
    options.progress = [this](std::size_t found) {
      return work_ + cost(found) < most_work;
    };
    const key_search_result found = candidate_keys(s, options);
    work_ += cost(found.keys.size());
    if (!found.complete) {  // more keys than key_limit_: far off
      return 6 + 4 * (keys_ ? key_limit_ + 1 - *keys_ : 250);
    }
    std::size_t p = keys_ ? 4 * distance(found.keys.size(), *keys_) : 0;
    const normal_form_result verdict = analyse_normal_form(s, found.keys, true);
    const std::size_t have = form_index(*verdict.form);
    const std::size_t want = form_index(form_);
    if (have < want) {
      // Fewer violations of the next form are a step towards it.
      p += 3 * (want - have - 1) + 1 +
           std::min<std::size_t>(verdict.violations.size(), 4);
    } else if (have > want) {
      p += 3 * (have - want);
    }
    return p;
  }

  std::size_t attributes_;
  std::size_t dependencies_;
  std::optional<std::size_t> keys_;
  normal_form form_;
  seeded_random random_;
  mask all_;
  std::size_t key_limit_;
  std::size_t left_most_;
  std::size_t right_most_;
  std::vector<std::string> names_;
  std::size_t tries_ = 0;
  std::uint64_t work_ = 0;
};

// Exercise i's own stream: the seed and the place mixed, not consecutive
// seeds, so that neighbouring sheets share no exercises.
std::uint64_t exercise_seed(std::uint64_t seed, std::size_t number) {
  seeded_random mix(seed ^
                    (0xD1B54A32D192ED03u * static_cast<std::uint64_t>(number)));
  return mix.next();
}

std::string set_text(const schema& s, const attribute_set& x) {
  std::string out = "{";
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    if (out.size() > 1) out += ',';
    out += s.name(a);
  }
  return out + "}";
}

}  // namespace

std::optional<normal_form> normal_form_from_name(const std::string& name) {
  for (normal_form f : all_forms) {
    if (name == normal_form_name(f)) return f;
  }
  return std::nullopt;
}

std::string request_out_of_range(const exercise_request& r) {
  if (r.attributes < 1 || r.attributes > max_exercise_attributes) {
    return "attributes must be 1 to 26, not " + std::to_string(r.attributes);
  }
  if (r.dependencies < 1 || r.dependencies > max_exercise_dependencies) {
    return "dependencies must be 1 to 100, not " +
           std::to_string(r.dependencies);
  }
  if (r.count < 1 || r.count > max_exercise_count) {
    return "count must be 1 to 1000, not " + std::to_string(r.count);
  }
  if (r.keys && *r.keys < 1) return "keys must be at least 1, not 0";
  return "";
}

std::optional<std::uint64_t> seed_from_text(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;  // past 2^64 - 1
    v = v * 10 + digit;
  }
  return v;
}

std::string impossible_request(const exercise_request& r) {
  const std::size_t n = r.attributes;
  if (n == 1) {
    return "1 attribute admits no dependency X -> Y with Y outside X";
  }
  const std::uint64_t most_deps = most_dependencies(n);
  if (r.dependencies > most_deps) {
    return plural(n, "attribute") + " admit only " +
           plural(most_deps, "distinct dependency") +
           " X -> Y (X not empty, Y not empty and outside X)";
  }
  const std::uint64_t most = most_keys(n);
  if (r.keys && *r.keys > most) {
    return plural(n, "attribute") + " have at most " +
           plural(most, "candidate key") + " (the sets of " +
           std::to_string(n / 2) + " of them)";
  }
  // A key's closure fires some dependency first, and a key that fires
  // X -> Y first lies inside U - Y, which is a superkey itself: with one
  // dependency that leaves one key, with two at most two.
  if (r.keys && *r.keys > 1 && r.dependencies == 1) {
    return "one dependency X -> Y makes X the only key";
  }
  if (r.keys && *r.keys > 2 && r.dependencies == 2) {
    return "two dependencies X -> Y and V -> W leave at most 2 keys, one "
           "inside "
           "U - Y and one inside U - W";
  }
  if (r.form) return form_impossible(r, *r.form);
  return "";
}

exercise_sheet make_exercises(const exercise_request& request,
                              std::size_t tries_per_exercise) {
  exercise_sheet sheet;
  if (const std::string why = request_out_of_range(request); !why.empty()) {
    sheet.ok = false;
    sheet.error = why;
    return sheet;
  }
  if (const std::string why = impossible_request(request); !why.empty()) {
    sheet.ok = false;
    sheet.error = why;
    return sheet;
  }
  std::vector<normal_form> possible;
  for (normal_form f : all_forms) {
    if (form_impossible(request, f).empty()) possible.push_back(f);
  }
  std::vector<std::vector<draft>> taken;
  for (std::size_t number = 1; number <= request.count; ++number) {
    const std::uint64_t seed = exercise_seed(request.seed, number);
    seeded_random choice(seed ^ 0x5851F42D4C957F2Du);
    const normal_form form =
        request.form
            ? *request.form
            : possible[static_cast<std::size_t>(choice.below(possible.size()))];
    search s(request, form, seed);
    std::optional<std::vector<draft>> found = s.run(tries_per_exercise, taken);
    if (!found) {
      sheet.ok = false;
      sheet.error =
          "gave up on exercise " + std::to_string(number) + " after " +
          std::to_string(s.tries()) + " schemas: none of " +
          plural(request.attributes, "attribute") + " and " +
          plural(request.dependencies, "dependency") + " in " +
          normal_form_name(form) +
          (request.keys ? " with " + plural(*request.keys, "key") : "") +
          " found (try another seed or other sizes)";
      sheet.exercises.clear();
      return sheet;
    }
    exercise e;
    e.number = number;
    e.relation = s.to_schema(*found);
    // The engine's word, again on the schema as it will be written.
    const key_search_result keys = candidate_keys(e.relation);
    e.keys = keys.keys;
    e.form = *analyse_normal_form(e.relation, e.keys, true).form;
    if (!keys.complete || e.form != form ||
        (request.keys && e.keys.size() != *request.keys) ||
        e.relation.dependencies().size() != request.dependencies) {
      sheet.ok = false;
      sheet.error = "internal error: exercise " + std::to_string(number) +
                    " failed its final check";
      sheet.exercises.clear();
      return sheet;
    }
    taken.push_back(std::move(*found));
    sheet.exercises.push_back(std::move(e));
  }
  return sheet;
}

std::string exercise_text(const exercise& e, std::uint64_t seed) {
  const schema& s = e.relation;
  std::string out = "Exercise " + std::to_string(e.number) + " (seed " +
                    std::to_string(seed) + "): normalise R(";
  for (std::size_t a = 0; a < s.attribute_count(); ++a) {
    if (a > 0) out += ',';
    out += s.name(static_cast<attribute_id>(a));
  }
  const std::size_t m = s.dependencies().size();
  out += m == 1 ? ") with this dependency\n"
                : ") with these " + plural(m, "dependency") + "\n";
  for (const dependency& d : s.dependencies()) {
    out += set_text(s, d.lhs) + " -> " + set_text(s, d.rhs) + "\n";
  }
  return out + ".\n";
}

}  // namespace fdkeys
