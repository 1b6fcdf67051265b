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
//              code and a name for each level, products and customers with
//              codes and names, and the rest noise of 2 to 10 values.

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

// Keys, a hierarchy with codes and names, products and customers, noise.
void write_mixed(std::size_t rows, std::size_t columns, std::mt19937_64& rng) {
  const std::uint64_t stores = 400, cities = 120, countries = 25, regions = 6;
  const std::uint64_t products = 900, customers = 3000;
  std::vector<std::uint64_t> city_of(stores), country_of(cities),
      region_of(countries);
  for (auto& v : city_of) v = rng() % cities;
  for (auto& v : country_of) v = rng() % countries;
  for (auto& v : region_of) v = rng() % regions;
  std::vector<std::uint64_t> noise_values(columns, 0);
  for (auto& v : noise_values) v = 2 + rng() % 9;
  std::vector<std::uint64_t> key_order(rows);
  for (std::size_t r = 0; r < rows; ++r) key_order[r] = r;
  std::shuffle(key_order.begin(), key_order.end(), rng);
  std::string line;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint64_t store = rng() % stores, city = city_of[store],
                        country = country_of[city], region = region_of[country];
    const std::uint64_t product = rng() % products,
                        customer = rng() % customers;
    // Entity values and their codes and names (bijections of them).
    const std::uint64_t cells[] = {r,
                                   key_order[r] * 7 + 3,
                                   store,
                                   store * 13 + 5,
                                   store % 50,
                                   city,
                                   city * 31 + 2,
                                   country,
                                   country * 17 + 1,
                                   region,
                                   region * 3 + 8,
                                   product,
                                   product * 11 + 4,
                                   product % 37,
                                   customer,
                                   customer * 19 + 6,
                                   customer % 101};
    line.clear();
    for (std::size_t c = 0; c < columns; ++c) {
      if (c) line += ',';
      constexpr std::size_t fixed = sizeof(cells) / sizeof(cells[0]);
      line += std::to_string(c < fixed ? cells[c] : rng() % noise_values[c]);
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
