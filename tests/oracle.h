// oracle.h - An independent key finder, and random dependency sets for it.
//
// The oracle knows nothing of the library's algorithms: it numbers the
// attributes, computes closures over bit masks by plain fixpoint and takes as
// keys the minimal masks whose closure is everything. The generator writes
// dependency sets in the notation together with what they mean, so a test
// can check the reader and both key algorithms against the oracle, and a
// failure can print an input that replays in either program. Used by the
// tests and the fuzz targets; only the standard library and the model types.

#ifndef FDKEYS_TESTS_ORACLE_H_
#define FDKEYS_TESTS_ORACLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "library/fd.h"

namespace oracle {

using names = std::vector<std::string>;  // one attribute set, ascending

/// A dependency set as plain values: sides as name lists in any order.
struct dependency {
  names left;
  names right;
};
using dependency_list = std::vector<dependency>;

/// The dependency set that the library read, as plain values.
inline dependency_list from_model(const func_dep_set& fs) {
  auto side = [](const attribute_set& s) {
    names out;
    attribute_set_iterator next(s);
    while (const attribute* a = next()) out.emplace_back(a->get_contents());
    return out;
  };
  dependency_list out;
  func_dep_set_iterator next(fs);
  while (const func_dep* fd = next()) {
    out.push_back({side(fd->lhs()), side(fd->rhs())});
  }
  return out;
}

/// A set of attribute sets, such as the keys a program found, as values.
inline std::vector<names> from_model(const attribute_set_set& keys) {
  std::vector<names> out;
  attribute_set_set_iterator next(keys);
  while (const attribute_set* k = next()) {
    names key;
    attribute_set_iterator in(*k);
    while (const attribute* a = in()) key.emplace_back(a->get_contents());
    out.push_back(key);
  }
  return out;
}

/// The same dependencies as the reader stores them: sides sorted without
/// repeats, dependencies sorted by left side, then right, without repeats.
inline dependency_list canonical(dependency_list deps) {
  for (dependency& d : deps) {
    for (names* side : {&d.left, &d.right}) {
      std::sort(side->begin(), side->end());
      side->erase(std::unique(side->begin(), side->end()), side->end());
    }
  }
  auto key = [](const dependency& d) { return std::tie(d.left, d.right); };
  std::sort(deps.begin(), deps.end(),
            [&](const dependency& x, const dependency& y) {
              return key(x) < key(y);
            });
  deps.erase(std::unique(deps.begin(), deps.end(),
                         [&](const dependency& x, const dependency& y) {
                           return key(x) == key(y);
                         }),
             deps.end());
  return deps;
}

/// Written form of a set of names, "{A,B}", as the notation writes it.
inline std::string braced(const names& s) {
  std::string out = "{";
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0) out += ",";
    out += s[i];
  }
  return out + "}";
}

/// Every candidate key, ascending in set order (a proper prefix first);
/// byte order of names is std::string's, which compares unsigned bytes.
/// At most 20 distinct attributes; meant for about 14.
inline std::vector<names> brute_force_keys(const dependency_list& deps) {
  names attrs;
  for (const dependency& d : deps) {
    attrs.insert(attrs.end(), d.left.begin(), d.left.end());
    attrs.insert(attrs.end(), d.right.begin(), d.right.end());
  }
  std::sort(attrs.begin(), attrs.end());
  attrs.erase(std::unique(attrs.begin(), attrs.end()), attrs.end());
  const std::size_t n = attrs.size();
  if (n > 20) return {};

  using mask = std::uint32_t;
  auto bits = [&attrs](const names& side) {
    mask m = 0;
    for (const std::string& a : side) {
      const auto at = std::lower_bound(attrs.begin(), attrs.end(), a);
      m |= mask{1} << static_cast<unsigned>(at - attrs.begin());
    }
    return m;
  };
  std::vector<std::pair<mask, mask>> rules;
  for (const dependency& d : deps)
    rules.emplace_back(bits(d.left), bits(d.right));

  const mask all = n == 0 ? 0 : static_cast<mask>((std::uint64_t{1} << n) - 1);
  auto closure = [&rules](mask x) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [l, r] : rules) {
        if ((l & ~x) == 0 && (r & ~x) != 0) {
          x |= r;
          grew = true;
        }
      }
    }
    return x;
  };
  std::vector<bool> superkey(std::size_t{1} << n);
  for (mask m = 0; m <= all; ++m) {
    superkey[m] = closure(m) == all;
    if (m == all) break;
  }
  std::vector<names> keys;
  for (mask m = 0; m <= all; ++m) {
    bool minimal = superkey[m];
    for (std::size_t b = 0; minimal && b < n; ++b) {
      const mask bit = mask{1} << b;
      if ((m & bit) != 0 && superkey[m & ~bit]) minimal = false;
    }
    if (minimal) {
      names key;
      for (std::size_t b = 0; b < n; ++b) {
        if ((m & (mask{1} << b)) != 0) key.push_back(attrs[b]);
      }
      keys.push_back(key);
    }
    if (m == all) break;
  }
  std::sort(keys.begin(), keys.end());  // vector's < is the set order
  return keys;
}

/// One random dependency set: its text in the notation (ending in a full
/// stop, sometimes with text after it) and the dependencies it stands for.
struct random_case {
  std::string text;
  dependency_list deps;
};

/// Seeded random dependency sets: up to max_attrs distinct names, short and
/// long (up to 80 characters), 0 to max_deps dependencies with empty sides,
/// repeated names and repeated dependencies, in varied layout: blanks and
/// line breaks, several separators and arrows, names broken by white space.
class generator {
 public:
  explicit generator(std::uint32_t seed) : rng_(seed) {}

  random_case next(int max_attrs = 12, int max_deps = 15) {
    const int n = pick(1, max_attrs);
    names pool;
    while (static_cast<int>(pool.size()) < n) {
      std::string name = random_name();
      if (std::find(pool.begin(), pool.end(), name) == pool.end()) {
        pool.push_back(name);
      }
    }
    random_case c;
    const int m = pick(0, max_deps);
    for (int i = 0; i < m; ++i) {
      if (i > 0 && pick(0, 9) == 0) {  // a dependency again
        c.deps.push_back(c.deps[static_cast<std::size_t>(pick(0, i - 1))]);
        continue;
      }
      c.deps.push_back({random_side(pool, true), random_side(pool, false)});
    }
    static const char* const lead[] = {"", "\n", "  ", "R: ", "X "};
    // Text before the first '{' is skipped, but only a dependency ends there.
    c.text = lead[pick(0, c.deps.empty() ? 2 : 4)];
    for (std::size_t i = 0; i < c.deps.size(); ++i) {
      static const char* const between[] = {", ", ",\n", "\n", " ; ", ","};
      static const char* const arrow[] = {" -> ", "->", " determines ", " --> ",
                                          "\t"};
      if (i > 0) c.text += between[pick(0, 4)];
      write_side(c.deps[i].left, c.text);
      c.text += arrow[pick(0, 4)];
      write_side(c.deps[i].right, c.text);
    }
    static const char* const tail[] = {".", " .", "\n.\n", ".{Z}->{Y}.", "."};
    c.text += tail[pick(0, 4)];
    return c;
  }

 private:
  int pick(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
  }

  std::string random_name() {
    static const char chars[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int roll = pick(0, 19);
    const int len = roll == 0 ? 80 : roll < 3 ? pick(8, 40) : pick(1, 3);
    std::string s;
    for (int i = 0; i < len; ++i) {
      s += chars[pick(0, sizeof chars - 2)];
    }
    return s;
  }

  // Left sides are mostly small, so that attributes determine each other
  // in cycles and a set has several keys.
  names random_side(const names& pool, bool left) {
    names side;
    const int roll = pick(0, 7);
    const int size = roll == 0 ? 0 : left && roll < 6 ? pick(1, 2) : pick(1, 4);
    for (int i = 0; i < size; ++i) {
      side.push_back(pool[static_cast<std::size_t>(
          pick(0, static_cast<int>(pool.size()) - 1))]);
    }
    return side;  // in random order, perhaps with repeats
  }

  // Writes names in their given order; an 80-character name must end at
  // ',' or '}' (anything else would cut it), shorter ones may end anywhere.
  void write_side(const names& side, std::string& out) {
    out += pick(0, 3) == 0 ? "{ " : "{";
    for (std::size_t i = 0; i < side.size(); ++i) {
      const std::string& name = side[i];
      if (name.size() > 1 && pick(0, 7) == 0) {  // white space joins pieces
        const std::size_t cut = static_cast<std::size_t>(
            pick(1, static_cast<int>(name.size()) - 1));
        out +=
            name.substr(0, cut) + (pick(0, 1) ? " " : "\n") + name.substr(cut);
      } else {
        out += name;
      }
      if (i + 1 == side.size()) break;
      static const char* const sep[] = {",", ", ", " , ", "-", ";", "\x80"};
      out += name.size() == 80 ? "," : sep[pick(0, 5)];
    }
    out += pick(0, 3) == 0 ? " }" : "}";
  }

  std::mt19937 rng_;
};

}  // namespace oracle

#endif  // FDKEYS_TESTS_ORACLE_H_
