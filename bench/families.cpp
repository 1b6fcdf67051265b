// families.cpp - Generators of the benchmark dependency sets.

#include "families.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace fdbench {
namespace {

using names = std::vector<std::string>;
using dependency = std::pair<names, names>;

// Sorted, duplicate-free sides; the set of them sorts as the programs do
// (std::string compares bytes as unsigned, a proper prefix first).
class dependency_set {
 public:
  void add(names lhs, names rhs) {
    normalise(lhs);
    normalise(rhs);
    deps_.emplace(std::move(lhs), std::move(rhs));
  }
  std::size_t size() const { return deps_.size(); }
  std::string text() const {
    std::ostringstream os;
    const char* sep = "";
    for (const dependency& d : deps_) {
      os << sep;
      write_side(os, d.first);
      os << " -> ";
      write_side(os, d.second);
      sep = ",\n";
    }
    os << ".\n";
    return os.str();
  }

 private:
  static void normalise(names& n) {
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
  }
  static void write_side(std::ostream& os, const names& n) {
    os << '{';
    for (std::size_t i = 0; i < n.size(); ++i) os << (i ? "," : "") << n[i];
    os << '}';
  }
  std::set<dependency> deps_;
};

std::string name(const char* stem, long i) { return stem + std::to_string(i); }

// splitmix64: the same numbers on every platform and library.
struct random_source {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  long below(long n) {
    return static_cast<long>(next() % static_cast<std::uint64_t>(n));
  }
};

}  // namespace

std::string pairs(long n) {
  dependency_set out;
  for (long i = 1; i <= n; ++i) {
    out.add({name("A", i)}, {name("B", i)});
    out.add({name("B", i)}, {name("A", i)});
  }
  return out.text();
}

std::string cycle(long n) {
  dependency_set out;
  for (long i = 1; i <= n; ++i) {
    out.add({name("A", i)}, {name("A", i % n + 1)});
  }
  return out.text();
}

std::string star(long n) {
  dependency_set out;
  for (long i = 1; i <= n; ++i) out.add({name("A", i)}, {"B"});
  return out.text();
}

// Orders with their lines, customers, employees in departments, products
// from suppliers; then dimension tables, each hung off an entity made
// before it, until the schema has n attributes. Every added attribute is
// determined by OrderNo, so the two keys never change.
std::string wide(long n) {
  dependency_set out;
  out.add({"OrderNo"}, {"OrderRef", "OrderDate", "CustomerNo", "EmployeeNo"});
  out.add({"OrderRef"}, {"OrderNo"});
  out.add({"LineNo", "OrderNo"},
          {"ProductNo", "Quantity", "UnitPrice", "Discount"});
  out.add({"CustomerNo"}, {"CustomerName", "CustomerCity", "CustomerPhone"});
  out.add({"EmployeeNo"}, {"EmployeeName", "DeptNo"});
  out.add({"DeptNo"}, {"DeptName"});
  out.add({"ProductNo"}, {"ProductName", "SupplierNo", "ListPrice"});
  out.add({"SupplierNo"}, {"SupplierName", "SupplierCity"});

  static const char* const kinds[] = {"Region",  "Category", "Channel",
                                      "Segment", "Brand",    "Currency",
                                      "Carrier", "Warehouse"};
  constexpr long kKinds = sizeof(kinds) / sizeof(kinds[0]);
  names entities = {"OrderNo", "CustomerNo", "EmployeeNo",
                    "DeptNo",  "ProductNo",  "SupplierNo"};
  long have = kWideBase;
  for (long d = 1; have < n; ++d) {
    const std::string stem = kinds[(d - 1) % kKinds] + std::to_string(d);
    const std::string parent =
        entities[static_cast<std::size_t>(d - 1) % entities.size()];
    const long room = n - have;  // the last table may be cut short
    const std::string no = stem + "No";
    out.add({parent}, {no});
    names described;
    for (const char* field : {"Name", "Code", "Note"}) {
      if (static_cast<long>(described.size()) + 1 < room) {
        described.push_back(stem + field);
      }
    }
    if (!described.empty()) out.add({no}, described);
    if (described.size() == 3) out.add({stem + "Code"}, {stem + "Note"});
    have += 1 + static_cast<long>(described.size());
    entities.push_back(no);
  }
  return out.text();
}

std::string dense(long n, long m) {
  const std::size_t width = std::to_string(std::max(n - 1, 100L)).size();
  auto padded = [width](long i) {
    std::string digits = std::to_string(i);
    return "A" + std::string(width - digits.size(), '0') + digits;
  };
  // Written straight out: a std::set of n * m entries would dwarf the text.
  // Zero-padded names sort as their numbers, so this is the programs' order.
  std::string text;
  text.reserve(static_cast<std::size_t>(n * m) * (2 * width + 10));
  for (long i = 0; i < n; ++i) {
    for (long j = 0; j < m; ++j) {
      if (!text.empty()) text += ",\n";
      text += "{" + padded(i) + "} -> {" + padded(j) + "}";
    }
  }
  return text + ".\n";
}

// Left sides of 1 to 3 attributes, right sides of 1 to 2 outside the left.
std::string random_set(long n, long m, std::uint64_t seed) {
  dependency_set out;
  random_source r{seed};
  // Give up long before a search for the last few distinct ones drags on.
  for (long tries = 0; static_cast<long>(out.size()) < m; ++tries) {
    if (tries > 100 * m + 1000) return std::string();
    names lhs;
    const long nl = 1 + r.below(3);
    for (long i = 0; i < nl; ++i) lhs.push_back(name("A", 1 + r.below(n)));
    names rhs;
    const long nr = 1 + r.below(2);
    for (long i = 0; i < nr; ++i) {
      std::string a = name("A", 1 + r.below(n));
      if (std::find(lhs.begin(), lhs.end(), a) == lhs.end()) rhs.push_back(a);
    }
    if (!rhs.empty()) out.add(lhs, rhs);
  }
  return out.text();
}

}  // namespace fdbench
