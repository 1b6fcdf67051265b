// tablegen.cpp - Writes a seeded CSV table with planted dependencies, for
// the discovery benchmarks.
//
//   fdtablegen ROWS COLUMNS SEED
//   fdtablegen --uniform VALUES ROWS COLUMNS SEED
//
// Columns c1..cN under a header row. c1 numbers the rows (a key). Every
// other column is computed from one or two of four hidden attributes (3 to
// 40 values each, drawn per row): half carry one whole under a relabelling
// (all such columns of one attribute determine each other), a quarter carry
// a pair whole (determined by a column of each), a quarter coarsen one. So
// the dependencies hold by construction and few hold by chance, unlike a
// table of independent random columns, whose minimal dependencies run into
// the hundreds of thousands. --uniform writes such a table: every column
// independent and uniform over 0..VALUES-1, the case rich in dependencies.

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

int uniform_table(std::size_t values, std::size_t rows, std::size_t columns,
                  std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string line;
  for (std::size_t c = 0; c < columns; ++c)
    line += (c ? ",c" : "c") + std::to_string(c + 1);
  std::puts(line.c_str());
  for (std::size_t r = 0; r < rows; ++r) {
    line.clear();
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) line += ',';
      line += std::to_string(rng() % values);
    }
    std::puts(line.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--uniform") {
    const auto values = static_cast<std::size_t>(std::atoll(argv[2]));
    if (values < 1) {
      std::fprintf(stderr, "fdtablegen: --uniform needs at least 1 value\n");
      return 2;
    }
    return uniform_table(values, static_cast<std::size_t>(std::atoll(argv[3])),
                         static_cast<std::size_t>(std::atoll(argv[4])),
                         static_cast<std::uint64_t>(std::atoll(argv[5])));
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: fdtablegen ROWS COLUMNS SEED\n"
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
  constexpr std::size_t hidden = 4;
  auto log_uniform = [&](double low, double high) {
    return static_cast<std::uint64_t>(std::exp(std::uniform_real_distribution<double>(
        std::log(low), std::log(high))(rng)));
  };
  std::vector<std::uint64_t> hidden_values(hidden);
  for (std::uint64_t& v : hidden_values) v = log_uniform(3, 40);
  std::vector<column_rule> rules(columns);
  for (std::size_t c = 1; c < columns; ++c) {
    column_rule& r = rules[c];
    r.first = c <= hidden ? c - 1 : rng() % hidden;
    r.second = r.first;
    const unsigned kind = c <= hidden ? 0 : static_cast<unsigned>(rng() % 4);
    if (kind == 1) r.second = (r.first + 1 + rng() % (hidden - 1)) % hidden;
    const std::uint64_t top = r.first == r.second
                                  ? hidden_values[r.first]
                                  : hidden_values[r.first] * hidden_values[r.second];
    // Half the columns carry an attribute whole (relabelled), a quarter a
    // pair of them whole, a quarter coarsen one.
    r.values = kind == 3 ? 2 + rng() % (top - 1) : top;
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
      if (rule.second != rule.first) x = x * hidden_values[rule.second] + h[rule.second];
      // A fixed scramble per column, then a coarsening to its values.
      const std::uint64_t mixed = (x * 0x9e3779b97f4a7c15ULL + c) * 0xff51afd7ed558ccdULL;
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
