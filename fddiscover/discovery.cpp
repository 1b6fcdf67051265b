// discovery.cpp - Minimal dependencies and keys from the agree sets of the
// table's row pairs.
//
// Two rows agree on a set S of columns; then no X inside S determines any A
// outside S. The minimal left sides for A are therefore the minimal sets
// contained in no agree set that lacks A. Keys are the same question for a
// column that no two rows share (the key column, index `columns`).

#include "discovery.h"

#include <algorithm>
#include <unordered_set>

#include "column_bits.h"

namespace fdkeys {
namespace {

template <std::size_t WORDS>
class search {
  using bits = column_bits<WORDS>;

 public:
  search(const encoded_table& table, const discovery_options& options)
      : table_(table), options_(options), columns_(table.columns.size()) {}

  discovery_result run() {
    std::unordered_set<bits, column_bits_hash<WORDS>> seen;
    for (std::size_t r = 0; r < table_.rows; ++r)
      for (std::size_t s = r + 1; s < table_.rows; ++s) seen.insert(agree(r, s));
    std::vector<bits> agree_sets(seen.begin(), seen.end());
    // Larger sets first: the smaller ones inside them then change nothing.
    std::sort(agree_sets.begin(), agree_sets.end(),
              [](const bits& x, const bits& y) { return x.count() > y.count(); });

    discovery_result result;
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs) {
      const bool key = rhs == columns_;
      if (key ? !options_.keys : !options_.dependencies) continue;
      std::vector<bits> family(1);  // the empty left side
      for (const bits& s : agree_sets)
        if (!s.test(rhs)) specialise(family, s, rhs, result.complete);
      std::sort(family.begin(), family.end(), [](const bits& x, const bits& y) {
        return members(x) < members(y);
      });
      for (const bits& lhs : family) {
        if (key)
          result.keys.push_back(members(lhs));
        else
          result.dependencies.push_back({members(lhs), rhs});
      }
    }
    std::sort(result.dependencies.begin(), result.dependencies.end(),
              [](const discovered_dependency& x, const discovered_dependency& y) {
                return x.lhs != y.lhs ? x.lhs < y.lhs : x.rhs < y.rhs;
              });
    return result;
  }

 private:
  bits agree(std::size_t r, std::size_t s) const {
    bits b;
    for (std::size_t c = 0; c < columns_; ++c)
      if (table_.columns[c][r] == table_.columns[c][s]) b.set(c);
    return b;
  }

  static std::vector<std::size_t> members(const bits& b) {
    std::vector<std::size_t> out;
    b.for_each([&](std::size_t i) { out.push_back(i); });
    return out;
  }

  // FAMILY holds the minimal sets for RHS that lie in no agree set seen so
  // far; S (lacking RHS) is one more. The sets inside S grow by one column
  // outside S each; such a growth Y+B can only be covered by a kept set
  // that holds B, and never by another growth (Y, Y' are both minimal).
  void specialise(std::vector<bits>& family, const bits& s, std::size_t rhs,
                  bool& complete) const {
    std::vector<bits> inside;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < family.size(); ++i) {
      if (family[i].subset_of(s))
        inside.push_back(family[i]);
      else
        family[kept++] = family[i];
    }
    if (inside.empty()) return;
    family.resize(kept);
    for (const bits& y : inside) {
      if (options_.max_lhs != 0 && y.count() + 1 > options_.max_lhs) {
        complete = false;
        continue;
      }
      for (std::size_t b = 0; b < columns_; ++b) {
        if (b == rhs || s.test(b)) continue;
        bits z = y;
        z.set(b);
        bool covered = false;
        for (std::size_t k = 0; k < kept && !covered; ++k)
          covered = family[k].test(b) && family[k].subset_of(z);
        if (!covered) family.push_back(z);
      }
    }
  }

  const encoded_table& table_;
  const discovery_options& options_;
  std::size_t columns_;
};

template <std::size_t WORDS>
discovery_result run_search(const encoded_table& table,
                            const discovery_options& options) {
  return search<WORDS>(table, options).run();
}

}  // namespace

discovery_result discover(const encoded_table& table,
                          const discovery_options& options) {
  // One bit per column and one for the key column.
  const std::size_t width = table.columns.size() + 1;
  if (width <= 64) return run_search<1>(table, options);
  if (width <= 128) return run_search<2>(table, options);
  if (width <= 256) return run_search<4>(table, options);
  if (width <= 512) return run_search<8>(table, options);
  return run_search<64>(table, options);
}

}  // namespace fdkeys
