// normal_form_oracle.h - Normal forms, decompositions and their checks by
// brute force over bit masks, for schemas of a dozen attributes or fewer.
//
// Knows nothing of the engine: every answer comes straight from the
// definition, by trying every subset (keys, prime attributes, each normal
// form, the projection of F onto a part) or by the plainest fixpoint (the
// closure, the chase). Also converts to and from the engine's values and
// makes seeded random schemas, so a test can hold the engine against it.

#ifndef FDKEYS_TESTS_NORMAL_FORM_ORACLE_H_
#define FDKEYS_TESTS_NORMAL_FORM_ORACLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/attribute_set.h"
#include "engine/normal_forms.h"
#include "engine/schema.h"

namespace mask_oracle {

using mask = std::uint32_t;  // bit i: attribute i

struct fd {
  mask lhs;
  mask rhs;
};

/// U = {0, ..., n - 1} with the dependency list F.
struct relation {
  int n = 0;
  std::vector<fd> deps;
  mask all() const { return n == 0 ? 0 : (mask{1} << n) - 1; }
};

inline bool subset(mask x, mask y) { return (x & ~y) == 0; }
inline int size(mask x) { return __builtin_popcount(x); }

inline mask closure(const std::vector<fd>& deps, mask x) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const fd& d : deps) {
      if (subset(d.lhs, x) && !subset(d.rhs, x)) {
        x |= d.rhs;
        grew = true;
      }
    }
  }
  return x;
}

/// The set order on masks: members ascending, compared pairwise, a proper
/// prefix first.
inline bool set_before(mask x, mask y) {
  while (x != 0 && y != 0) {
    const int a = __builtin_ctz(x), b = __builtin_ctz(y);
    if (a != b) return a < b;
    x &= x - 1;
    y &= y - 1;
  }
  return x == 0 && y != 0;
}

/// Every subset of `part`, in increasing numeric order.
template <class Visit>
void each_subset(mask part, Visit visit) {
  for (mask x = 0;; x = (x - part) & part) {
    visit(x);
    if (x == part) break;
  }
}

// Keys, prime attributes and normal forms of a part R of U under the
// projection of F: X+ * R for X inside R. With R = U this is F itself.

inline mask projected(const relation& r, mask part, mask x) {
  return closure(r.deps, x) & part;
}

inline std::vector<mask> keys(const relation& r, mask part) {
  std::vector<mask> found;
  each_subset(part, [&](mask x) {
    if (projected(r, part, x) != part) return;
    for (mask y = x; y != 0; y &= y - 1) {
      const mask smaller = x & ~(y & -y);
      if (projected(r, part, smaller) == part) return;
    }
    found.push_back(x);
  });
  std::sort(found.begin(), found.end(), set_before);
  return found;
}

inline mask prime(const std::vector<mask>& ks) {
  mask p = 0;
  for (mask k : ks) p |= k;
  return p;
}

/// X inside R breaks BCNF: X+ * R holds more than X and not all of R.
inline bool breaks_bcnf(const relation& r, mask part, mask x) {
  const mask c = projected(r, part, x);
  return c != part && !subset(c, x);
}

inline bool is_bcnf(const relation& r, mask part) {
  bool ok = true;
  each_subset(part, [&](mask x) { ok = ok && !breaks_bcnf(r, part, x); });
  return ok;
}

inline bool is_3nf(const relation& r, mask part) {
  const mask p = prime(keys(r, part));
  bool ok = true;
  each_subset(part, [&](mask x) {
    const mask c = projected(r, part, x);
    if (c != part && !subset(c & ~x, p)) ok = false;
  });
  return ok;
}

inline bool is_2nf(const relation& r, mask part) {
  const std::vector<mask> ks = keys(r, part);
  const mask nonprime = part & ~prime(ks);
  for (mask k : ks) {
    for (mask b = k; b != 0; b &= b - 1) {
      if (projected(r, part, k & ~(b & -b)) & nonprime) return false;
    }
  }
  return true;
}

inline fdkeys::normal_form form(const relation& r, mask part) {
  if (is_bcnf(r, part)) return fdkeys::normal_form::boyce_codd;
  if (is_3nf(r, part)) return fdkeys::normal_form::third;
  if (is_2nf(r, part)) return fdkeys::normal_form::second;
  return fdkeys::normal_form::first;
}

// The relation's own verdicts, read off F as the terms define them.

inline bool f_is_bcnf(const relation& r) {
  for (const fd& d : r.deps) {
    if (!subset(d.rhs, d.lhs) && closure(r.deps, d.lhs) != r.all()) {
      return false;
    }
  }
  return true;
}

inline bool f_is_3nf(const relation& r) {
  const mask p = prime(keys(r, r.all()));
  for (const fd& d : r.deps) {
    if (closure(r.deps, d.lhs) != r.all() && !subset(d.rhs & ~d.lhs, p)) {
      return false;
    }
  }
  return true;
}

/// The violating X of a part with fewest attributes, ties in set order;
/// `part + 1` (not a subset) when it is in BCNF.
inline mask first_violation(const relation& r, mask part) {
  mask best = 0;
  bool any = false;
  each_subset(part, [&](mask x) {
    if (!breaks_bcnf(r, part, x)) return;
    if (!any || size(x) < size(best) ||
        (size(x) == size(best) && set_before(x, best))) {
      best = x;
      any = true;
    }
  });
  return any ? best : part + 1;
}

/// The BCNF decomposition split by split, depth first.
inline std::vector<mask> decompose(const relation& r) {
  std::vector<mask> done, pending{r.all()};
  while (!pending.empty()) {
    const mask part = pending.back();
    pending.pop_back();
    const mask x = first_violation(r, part);
    if (!subset(x, part)) {
      done.push_back(part);
      continue;
    }
    const mask c = projected(r, part, x);
    pending.push_back(part & ~(c & ~x));
    pending.push_back(c);
  }
  return done;
}

/// The chase, symbols as integers: a row keeps -1 (distinguished) in its
/// part's columns and its own row number elsewhere.
inline bool lossless(const relation& r, const std::vector<mask>& parts) {
  const std::size_t n = static_cast<std::size_t>(r.n);
  auto has = [](mask x, std::size_t c) { return (x >> c & 1) != 0; };
  std::vector<std::vector<int>> t(parts.size(), std::vector<int>(n));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t c = 0; c < n; ++c) {
      t[i][c] = has(parts[i], c) ? -1 : static_cast<int>(i);
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const fd& d : r.deps) {
      for (auto& u : t) {
        for (auto& v : t) {
          bool agree = true;
          for (std::size_t c = 0; c < n; ++c) {
            if (has(d.lhs, c) && u[c] != v[c]) agree = false;
          }
          if (!agree) continue;
          for (std::size_t c = 0; c < n; ++c) {
            if (!has(d.rhs, c) || u[c] == v[c]) continue;
            const int keep = std::min(u[c], v[c]), drop = std::max(u[c], v[c]);
            for (auto& w : t) {
              if (w[c] == drop) w[c] = keep;
            }
            changed = true;
          }
        }
      }
    }
  }
  return std::any_of(t.begin(), t.end(), [](const std::vector<int>& row) {
    return std::all_of(row.begin(), row.end(), [](int v) { return v == -1; });
  });
}

/// Preservation by its meaning: the projections of F onto the parts, written
/// out in full (X -> X+ * R for every X inside R), imply d.
inline bool preserved(const relation& r, const std::vector<mask>& parts,
                      const fd& d) {
  std::vector<fd> union_of_projections;
  for (mask part : parts) {
    each_subset(part, [&](mask x) {
      union_of_projections.push_back({x, projected(r, part, x)});
    });
  }
  return subset(d.rhs, closure(union_of_projections, d.lhs));
}

// The engine's values, with attribute i named by the letter 'A' + i, so that
// ids and bits agree.

inline fdkeys::attribute_set to_set(int n, mask x) {
  fdkeys::attribute_set s(static_cast<std::size_t>(n));
  for (int a = 0; a < n; ++a) {
    if ((x >> a & 1) != 0) s.insert(static_cast<fdkeys::attribute_id>(a));
  }
  return s;
}

inline mask to_mask(const fdkeys::attribute_set& s) {
  mask x = 0;
  for (fdkeys::attribute_id a : s.members()) x |= mask{1} << a;
  return x;
}

inline std::vector<mask> to_masks(const std::vector<fdkeys::attribute_set>& v) {
  std::vector<mask> out;
  for (const fdkeys::attribute_set& s : v) out.push_back(to_mask(s));
  return out;
}

inline std::vector<fdkeys::attribute_set> to_sets(int n,
                                                  const std::vector<mask>& v) {
  std::vector<fdkeys::attribute_set> out;
  for (mask x : v) out.push_back(to_set(n, x));
  return out;
}

inline fdkeys::schema to_schema(const relation& r) {
  std::vector<std::string> names;
  for (int a = 0; a < r.n; ++a)
    names.emplace_back(1, static_cast<char>('A' + a));
  fdkeys::schema s(names);
  for (const fd& d : r.deps) {
    s.add_dependency(to_set(r.n, d.lhs), to_set(r.n, d.rhs));
  }
  return s;
}

inline fd to_fd(const fdkeys::dependency& d) {
  return {to_mask(d.lhs), to_mask(d.rhs)};
}

/// A relation written with letters: "AB->C, C->B" over n attributes; an
/// empty side is written as nothing ("->A").
inline relation parse(int n, const std::string& text) {
  relation r;
  r.n = n;
  fd d{0, 0};
  bool right = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      (right ? d.rhs : d.lhs) |= mask{1} << (c - 'A');
    } else if (c == '>') {
      right = true;
    } else if (c == ',') {
      r.deps.push_back(d);
      d = {0, 0};
      right = false;
    }
  }
  if (right) r.deps.push_back(d);
  return r;
}

/// "AB" for {A,B}, "{}" for the empty set: names in failure messages.
inline std::string letters(mask x) {
  std::string out;
  for (int a = 0; a < 32; ++a) {
    if ((x >> a & 1) != 0) out += static_cast<char>('A' + a);
  }
  return out.empty() ? "{}" : out;
}

/// The relation as parse() reads it, for failure messages.
inline std::string text(const relation& r) {
  std::string out = std::to_string(r.n) + ":";
  for (const fd& d : r.deps) {
    out += " " + letters(d.lhs) + "->" + letters(d.rhs) + ",";
  }
  return out;
}

/// Random relations: n attributes in [1, max_n], a few dependencies with
/// small sides (empty ones included now and then).
class generator {
 public:
  explicit generator(std::uint32_t seed) : random_(seed) {}

  relation next(int max_n) {
    relation r;
    r.n = pick(1, max_n);
    const int count = pick(0, r.n);
    mask on_left = 0;
    for (int i = 0; i < count; ++i) {
      const int left = pick(0, 9) == 0 ? 0 : pick(1, 3);  // {} -> Y rarely
      const fd d{side(r.n, left), side(r.n, pick(1, 2))};
      // Right sides drawn from earlier left sides make cycles, so prime
      // right sides and the forms between 1NF and BCNF come up often.
      const mask back =
          on_left != 0 && pick(0, 1) == 1 ? subset_of(on_left) : 0;
      r.deps.push_back({d.lhs, back != 0 ? back : d.rhs});
      on_left |= d.lhs;
    }
    return r;
  }

  /// Parts whose union is U: one to four random subsets, then every
  /// attribute that none of them holds added to a random one.
  std::vector<mask> parts(const relation& r) {
    std::vector<mask> out(static_cast<std::size_t>(pick(1, 4)));
    for (mask& p : out) p = side(r.n, pick(1, r.n));
    for (int a = 0; a < r.n; ++a) {
      mask covered = 0;
      for (mask p : out) covered |= p;
      if ((covered >> a & 1) == 0) {
        out[static_cast<std::size_t>(
            pick(0, static_cast<int>(out.size()) - 1))] |= mask{1} << a;
      }
    }
    return out;
  }

  mask subset_of(mask part) {
    mask x = 0;
    for (mask b = part; b != 0; b &= b - 1) {
      if (pick(0, 1) == 1) x |= b & -b;
    }
    return x;
  }

  int pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }

 private:
  mask side(int n, int size) {
    mask x = 0;
    for (int i = 0; i < size; ++i) x |= mask{1} << pick(0, n - 1);
    return x;
  }

  std::mt19937 random_;
};

}  // namespace mask_oracle

#endif  // FDKEYS_TESTS_NORMAL_FORM_ORACLE_H_
