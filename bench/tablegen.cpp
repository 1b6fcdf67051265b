// tablegen.cpp - Writes a seeded CSV table with planted dependencies, for
// the discovery benchmarks.
//
//   fdtablegen [--kind KIND] ROWS COLUMNS SEED
//   fdtablegen --uniform VALUES ROWS COLUMNS SEED   (--kind uniform:VALUES)
//
// Columns c1..cN under a header row. The default kind, "planted": c1
// numbers the rows (a key). Every
// other column is computed from one or two of four hidden attributes (3 to
// 40 values each, drawn per row): half carry one whole under a relabelling
// (all such columns of one attribute determine each other), a quarter carry
// a pair whole (determined by a column of each), a quarter coarsen one. So
// the dependencies hold by construction and few hold by chance, unlike a
// table of independent random columns, whose minimal dependencies run into
// the hundreds of thousands.
//
// The other kinds are tables rich in dependencies, for the search's worst
// cases:
//   uniform:V  every cell drawn uniformly from 0..V-1;
//   derived    ten columns drawn from 0..999, the others computed from one
//              or two of them modulo 97;
//   mixed      two keys, a store > city > country > region hierarchy with a
//              code, a name and a short name for each level, a currency per
//              country and a continent per region, and the rest noise of 2
//              to 10 values (14 columns of 30).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct column_rule {
  std::size_t first, second;  // hidden attributes; second == first: one
  std::uint64_t values;       // the column's number of values, at most
};

}  // namespace

// Every cell uniform in 0..VALUES-1.
void write_uniform(std::size_t rows, std::size_t columns, std::uint64_t values,
                   std::mt19937_64& rng) {
  std::string line;
  for (std::size_t r = 0; r < rows; ++r) {
    line.clear();
    for (std::size_t c = 0; c < columns; ++c) {
      if (c) line += ',';
      line += std::to_string(rng() % values);
    }
    std::puts(line.c_str());
  }
}

// Ten free columns of 0..999; each other column a fixed combination of one
// or two of them, modulo 97.
void write_derived(std::size_t rows, std::size_t columns,
                   std::mt19937_64& rng) {
  const std::size_t free_columns = columns < 10 ? columns : 10;
  struct rule {
    std::size_t first, second;
    std::uint64_t times_first, times_second;
  };
  std::vector<rule> rules;
  for (std::size_t c = free_columns; c < columns; ++c) {
    rule r{rng() % free_columns, rng() % free_columns, 1 + rng() % 96, 0};
    if (rng() % 2 == 0) r.times_second = 1 + rng() % 96;
    rules.push_back(r);
  }
  std::vector<std::uint64_t> x(free_columns);
  std::string line;
  for (std::size_t r = 0; r < rows; ++r) {
    line.clear();
    for (std::size_t c = 0; c < free_columns; ++c) {
      x[c] = rng() % 1000;
      if (c) line += ',';
      line += std::to_string(x[c]);
    }
    for (const rule& d : rules) {
      const std::uint64_t v =
          (x[d.first] * d.times_first + x[d.second] * d.times_second) % 97;
      line += ',';
      line += std::to_string(v);
    }
    std::puts(line.c_str());
  }
}

// Two keys; a store > city > country > region hierarchy, each level with a
// code, a name and a short name (three columns that determine each other),
// a currency per country and a continent per region; the rest noise of 2 to
// 10 values. With 30 columns: 2 keys, 12 hierarchy columns, 2 level
// attributes, 14 noise columns.
void write_mixed(std::size_t rows, std::size_t columns, std::mt19937_64& rng) {
  constexpr std::size_t levels = 4;
  const std::uint64_t sizes[levels] = {400, 120, 25, 6};
  const char* const level_names[levels] = {"store", "city", "country",
                                           "region"};
  const std::uint64_t currencies = 12, continents = 3;
  // parent[l][v]: the value of level l + 1 above value v of level l.
  std::vector<std::vector<std::uint64_t>> parent(levels - 1);
  for (std::size_t l = 0; l + 1 < levels; ++l) {
    parent[l].resize(sizes[l]);
    for (auto& v : parent[l]) v = rng() % sizes[l + 1];
  }
  std::vector<std::uint64_t> currency_of(sizes[2]), continent_of(sizes[3]);
  for (auto& v : currency_of) v = rng() % currencies;
  for (auto& v : continent_of) v = rng() % continents;
  std::vector<std::uint64_t> noise_values(columns, 0);
  for (auto& v : noise_values) v = 2 + rng() % 9;
  std::vector<std::uint64_t> key_order(rows);
  for (std::size_t r = 0; r < rows; ++r) key_order[r] = r;
  std::shuffle(key_order.begin(), key_order.end(), rng);
  std::vector<std::string> cells;
  std::string line;
  for (std::size_t r = 0; r < rows; ++r) {
    std::uint64_t level[levels];
    level[0] = rng() % sizes[0];
    for (std::size_t l = 1; l < levels; ++l)
      level[l] = parent[l - 1][level[l - 1]];
    cells.clear();
    cells.push_back(std::to_string(r));
    cells.push_back(std::to_string(key_order[r] * 7 + 3));
    for (std::size_t l = 0; l < levels; ++l) {
      cells.push_back(std::to_string(level[l] * 13 + 100 * (l + 1)));
      cells.push_back(std::string(level_names[l]) + " " +
                      std::to_string(level[l] + 1));
      cells.push_back(std::string(1, level_names[l][0]) +
                      std::to_string(sizes[l] - level[l]));
    }
    cells.push_back("currency " + std::to_string(currency_of[level[2]]));
    cells.push_back("continent " + std::to_string(continent_of[level[3]]));
    line.clear();
    for (std::size_t c = 0; c < columns; ++c) {
      if (c) line += ',';
      line +=
          c < cells.size() ? cells[c] : std::to_string(rng() % noise_values[c]);
    }
    std::puts(line.c_str());
  }
}

int main(int argc, char** argv) {
  std::string kind = "planted";
  if (argc == 6 && std::string(argv[1]) == "--uniform") {
    if (std::atoll(argv[2]) < 1) {
      std::fprintf(stderr, "fdtablegen: --uniform needs at least 1 value\n");
      return 2;
    }
    kind = std::string("uniform:") + argv[2];
    argv += 2;
    argc -= 2;
  } else if (argc == 6 && std::string(argv[1]) == "--kind") {
    kind = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: fdtablegen [--kind KIND] ROWS COLUMNS SEED\n"
                 "       fdtablegen --uniform VALUES ROWS COLUMNS SEED\n");
    return 2;
  }
  const auto rows = static_cast<std::size_t>(std::atoll(argv[1]));
  const auto columns = static_cast<std::size_t>(std::atoll(argv[2]));
  std::mt19937_64 rng(static_cast<std::uint64_t>(std::atoll(argv[3])));
  if (columns < 2) {
    std::fprintf(stderr, "fdtablegen: need at least 2 columns\n");
    return 2;
  }
  if (kind != "planted") {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c)
      line += (c ? ",c" : "c") + std::to_string(c + 1);
    std::puts(line.c_str());
    if (kind.rfind("uniform:", 0) == 0 && std::atoll(kind.c_str() + 8) > 0) {
      write_uniform(rows, columns,
                    static_cast<std::uint64_t>(std::atoll(kind.c_str() + 8)),
                    rng);
    } else if (kind == "derived") {
      write_derived(rows, columns, rng);
    } else if (kind == "mixed") {
      write_mixed(rows, columns, rng);
    } else {
      std::fprintf(stderr, "fdtablegen: unknown kind %s\n", kind.c_str());
      return 2;
    }
    return 0;
  }
  constexpr std::size_t hidden = 4;
  auto log_uniform = [&](double low, double high) {
    return static_cast<std::uint64_t>(
        std::exp(std::uniform_real_distribution<double>(std::log(low),
                                                        std::log(high))(rng)));
  };
  std::vector<std::uint64_t> hidden_values(hidden);
  for (std::uint64_t& v : hidden_values) v = log_uniform(3, 40);
  std::vector<column_rule> rules(columns);
  for (std::size_t c = 1; c < columns; ++c) {
    column_rule& r = rules[c];
    r.first = c <= hidden ? c - 1 : rng() % hidden;
    r.second = r.first;
    const unsigned shape = c <= hidden ? 0 : static_cast<unsigned>(rng() % 4);
    if (shape == 1) r.second = (r.first + 1 + rng() % (hidden - 1)) % hidden;
    const std::uint64_t top =
        r.first == r.second ? hidden_values[r.first]
                            : hidden_values[r.first] * hidden_values[r.second];
    // Half the columns carry an attribute whole (relabelled), a quarter a
    // pair of them whole, a quarter coarsen one.
    r.values = shape == 3 ? 2 + rng() % (top - 1) : top;
  }
  std::string line;
  for (std::size_t c = 0; c < columns; ++c)
    line += (c ? ",c" : "c") + std::to_string(c + 1);
  std::puts(line.c_str());
  std::vector<std::uint64_t> h(hidden);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = 0; k < hidden; ++k) h[k] = rng() % hidden_values[k];
    line = std::to_string(r);
    for (std::size_t c = 1; c < columns; ++c) {
      const column_rule& rule = rules[c];
      std::uint64_t x = h[rule.first];
      if (rule.second != rule.first)
        x = x * hidden_values[rule.second] + h[rule.second];
      // A fixed scramble per column, then a coarsening to its values.
      const std::uint64_t mixed =
          (x * 0x9e3779b97f4a7c15ULL + c) * 0xff51afd7ed558ccdULL;
      const std::uint64_t top =
          rule.first == rule.second
              ? hidden_values[rule.first]
              : hidden_values[rule.first] * hidden_values[rule.second];
      // Whole: an affine relabelling, a bijection modulo the prime 2^61-1.
      const std::uint64_t value =
          rule.values >= top
              ? (x * (2 * c + 1) + c * 7919) % 2305843009213693951ULL
              : (mixed >> 11) % rule.values;
      line += ',';
      line += std::to_string(value);
    }
    std::puts(line.c_str());
  }
  return 0;
}
