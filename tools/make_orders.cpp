// make_orders.cpp - Writes examples/orders.csv: order lines joined with their
// orders, customers and products into one denormalized table.
//
// The rows satisfy examples/orders.fd (an order has one customer and date, a
// customer one name and address, a product one name and price, a line of an
// order one product and quantity, a product at most one line of an order).
// Seeded with its own generator, so every platform writes the same bytes.
//
//   make_orders > examples/orders.csv

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// splitmix64: the same sequence everywhere, unlike the std distributions.
class random_numbers {
 public:
  explicit random_numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) {
    return static_cast<std::size_t>(next() % n);
  }

 private:
  std::uint64_t state_;
};

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string padded(std::size_t n, int width) {
  std::string digits = std::to_string(n);
  while (digits.size() < static_cast<std::size_t>(width)) {
    digits = "0" + digits;
  }
  return digits;
}

struct customer {
  std::string id, name, address;
};
struct product {
  std::string id, name, price;
};

}  // namespace

int main() {
  random_numbers rng(20261224);
  const std::vector<std::string> first = {"Ada",  "Ben",  "Chloe", "Dev",
                                          "Eva",  "Finn", "Grace", "Hugo",
                                          "Iris", "Jon"};
  const std::vector<std::string> last = {"Moss",  "Patel", "Okafor",
                                         "Novak", "Reyes", "Lund"};
  const std::vector<std::string> streets = {
      "High Street", "Mill Lane", "King's Road", "Station Road", "Church Walk"};
  const std::vector<std::string> towns = {"Leeds", "York", "Hull", "Derby"};
  std::vector<customer> customers;
  for (std::size_t i = 1; i <= 40; ++i) {
    // Names repeat on purpose: a name does not tell the customer.
    customers.push_back(
        {"C" + padded(i, 3),
         first[rng.below(first.size())] + " " + last[rng.below(last.size())],
         std::to_string(1 + rng.below(120)) + " " +
             streets[rng.below(streets.size())] + ", " +
             towns[rng.below(towns.size())]});
  }
  const std::vector<std::string> goods = {
      "Bolt M6",     "Bolt M8",     "Nut M6",     "Nut M8",     "Washer 6mm",
      "Washer 8mm",  "Hinge 50mm",  "Hinge 75mm", "Screw 4x30", "Screw 4x40",
      "Wall plug",   "Bracket",     "Hook",       "Chain 1m",   "Rope 10m",
      "Glue 50ml",   "Tape 25m",    "Sandpaper",  "Brush 2\"",  "Paint 1l",
      "Drill bit 6", "Drill bit 8", "Cable tie",  "Padlock",    "Door stop"};
  std::vector<product> products;
  for (std::size_t i = 0; i < goods.size(); ++i) {
    const std::size_t pence = 20 + rng.below(40) * 25;
    products.push_back(
        {"P" + padded(i + 1, 2), goods[i],
         std::to_string(pence / 100) + "." + padded(pence % 100, 2)});
  }

  std::cout << "OrderNo,LineNo,OrderDate,Customer,CustName,Address,Product,"
               "ProdName,Price,Quantity\n";
  for (std::size_t order = 1001; order <= 1120; ++order) {
    const customer& c = customers[rng.below(customers.size())];
    const std::string date = "2026-" + padded(1 + rng.below(12), 2) + "-" +
                             padded(1 + rng.below(28), 2);
    const std::size_t lines = 1 + rng.below(4);
    std::vector<std::size_t> chosen;  // a product once per order
    while (chosen.size() < lines) {
      const std::size_t p = rng.below(products.size());
      bool seen = false;
      for (std::size_t q : chosen) seen = seen || q == p;
      if (!seen) chosen.push_back(p);
    }
    for (std::size_t line = 0; line < lines; ++line) {
      const product& p = products[chosen[line]];
      std::cout << order << ',' << line + 1 << ',' << date << ',' << field(c.id)
                << ',' << field(c.name) << ',' << field(c.address) << ','
                << field(p.id) << ',' << field(p.name) << ',' << field(p.price)
                << ',' << 1 + rng.below(10) << '\n';
    }
  }
  return std::cout.flush() ? 0 : 2;
}
