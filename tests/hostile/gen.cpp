// gen.cpp - Writes the large and hostile inputs of the end-to-end tests,
// with what each program must write and its exit status, into one folder.
//
// Usage: hostile_gen DIR [DEPENDENCIES]. For each case: DIR/<case>.in, and for
// each program that runs it DIR/<case>.<prog>.out, .err and .status. The inputs
// are seeded and so the same on every run; none is kept in the repository.
// DEPENDENCIES (100,000) sizes the largest case, which sanitizer builds
// run smaller.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// fdnormal runs with --keys: no prompt, no echo, one key a line.
const char* const kPrograms[] = {"keyfind", "fdfamily", "fdnormal"};
const std::string kPrompt = "Enter functional dependency set \n\n";

std::string dir;

void put(const std::string& name, const std::string& text) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    std::exit(1);
  }
}

// What a program writes before it reads: keyfind's and fdfamily's prompt.
std::string prompt(const std::string& prog) {
  return prog == "fdnormal" ? "" : kPrompt;
}

// The expected run of one program; keys empty means the run stops before
// any key (the input ended early, or memory or output failed).
void expect(const std::string& name, const std::string& prog,
            const std::string& out, const std::string& err, int status) {
  put(name + "." + prog + ".out", out);
  put(name + "." + prog + ".err", err);
  put(name + "." + prog + ".status", std::to_string(status) + "\n");
}

// What a complete run writes: the prompt, the echo, and the keys, one key
// a line, in each program's own layout.
std::string complete_run(const std::string& prog, const std::string& echo,
                         const std::vector<std::string>& keys) {
  if (prog == "fdnormal") {
    std::string out;
    for (const std::string& k : keys) out += k + "\n";
    return out;
  }
  std::string out = kPrompt + "\n" + echo + "\n\n";
  if (prog == "keyfind") {
    out += "\nCandidate Keys\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      out += (i > 0 ? "\n" : "") + keys[i];
    }
    return out + "\n\n";
  }
  out += "Candidate Keys\n";
  for (const std::string& k : keys) out += k + "\n";
  return out;
}

std::string ended_early(const std::string& prog) {
  return prog +
         ": input ended before the terminating '.' (a dependency set ends "
         "with a full stop)\n";
}

void ends_early_for_both(const std::string& name, const std::string& input,
                         const std::string& notices = "") {
  put(name + ".in", input);
  for (const char* prog : kPrograms) {
    expect(name, prog, prompt(prog), notices + ended_early(prog), 1);
  }
}

std::string notice(const std::string& kept) {
  return "Token truncated to " + kept + "\n";
}

// Attribute i of the numbered ones, A00 to A49: byte order is index order.
std::string attr(int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "A%02d", i);
  return buf;
}

using side = std::vector<int>;             // ascending attribute numbers
using dependency = std::pair<side, side>;  // ordered as the programs order

std::string braced(const side& s) {
  std::string out = "{";
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += (i > 0 ? "," : "") + attr(s[i]);
  }
  return out + "}";
}

std::string written(const dependency& d) {
  return braced(d.first) + " -> " + braced(d.second);
}

// 1 MiB of random bytes, every byte value but the full stop: the reader
// goes through all of it and the input ends before a terminator.
void random_bytes() {
  std::mt19937 rng(1);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(rng() & 0xff);
    if (c == '.') c = '\x2f';
  }
  ends_early_for_both("random_bytes", bytes);
}

// Names of 10,000 characters: cut to 80 with one notice each, two that
// agree in their first 80 characters become one, one broken across lines
// is one name, and a 79-character name keeps what follows it.
void long_names() {
  std::mt19937 rng(2);
  const std::string q80(80, 'Q');
  std::string long1 = q80;
  std::string long2 = q80;
  while (long1.size() < 10000) long1 += static_cast<char>('a' + rng() % 26);
  while (long2.size() < 10000) long2 += 'r';
  std::string long3;
  for (int i = 0; i < 10000; ++i) long3 += (i % 100 == 99 ? "K\n" : "K");
  const std::string s79(79, 'S');
  put("long_names.in", "{" + long1 + ", B} -> {" + long2 + "},\n{" + long3 +
                           "} -> {C},\n{" + s79 + "-D} -> {E}.\n");
  const std::string k80(80, 'K');
  const std::string echo = "{B," + q80 + "} -> {" + q80 + "}\n{D," + s79 +
                           "} -> {E}\n{" + k80 + "} -> {C}";
  const std::string key = "{B,D," + k80 + "," + q80 + "," + s79 + "}";
  for (const char* prog : kPrograms) {
    expect("long_names", prog, complete_run(prog, echo, {key}),
           notice(q80) + notice(q80) + notice(k80), 0);
  }
}

// Distinct dependencies over A00..A49 (100,000 by default), given in
// descending order.
// A00 determines every other attribute and nothing determines A00, so
// {A00} is the one key. Only keyfind: the family would hold every one.
void many_dependencies(std::size_t count) {
  std::mt19937 rng(3);
  std::set<dependency> deps;
  for (int i = 1; i < 50; ++i) deps.insert({{0}, {i}});
  auto some = [&rng](std::size_t size) {
    side s;
    while (s.size() < size) {
      s.push_back(static_cast<int>(1 + rng() % 49));
      std::sort(s.begin(), s.end());
      s.erase(std::unique(s.begin(), s.end()), s.end());
    }
    return s;
  };
  while (deps.size() < count) {
    side left = some(rng() % 4);
    left.insert(left.begin(), 0);
    deps.insert({left, some(1 + rng() % 3)});
  }
  std::string echo;
  for (const dependency& d : deps)
    echo += (echo.empty() ? "" : "\n") + written(d);
  std::string input;
  for (auto d = deps.rbegin(); d != deps.rend(); ++d) {
    input += written(*d) + ",\n";
  }
  input += written(*deps.begin()) + "\n";  // a repeat, and no separator
  put("many_dependencies.in", input + ".");
  for (const char* prog : {"keyfind", "fdnormal"}) {
    expect("many_dependencies", prog, complete_run(prog, echo, {"{A00}"}), "",
           0);
  }
  // The same without its full stop: read to the end, then refused.
  ends_early_for_both("no_full_stop", input);
}

// 100,000 dependencies, 49 distinct ones repeated in turn: {A00} -> {Ai}.
void many_repeats() {
  std::string input;
  std::string echo;
  for (int i = 1; i < 50; ++i) {
    echo += (i > 1 ? "\n" : "") + written({{0}, {i}});
  }
  for (int n = 0; n < 100000; ++n) {
    if (n > 0) input += n % 7 == 0 ? ",\n" : ", ";  // none before the '.'
    input += written({{0}, {1 + n % 49}});
  }
  put("many_repeats.in", input + ".");
  for (const char* prog : kPrograms) {
    expect("many_repeats", prog, complete_run(prog, echo, {"{A00}"}), "", 0);
  }
}

// One set of a million names in descending order that the input leaves
// open: a chain that long must be built and freed without recursion.
void long_chain() {
  std::string input = "{";
  char buf[16];
  for (int i = 999999; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, "N%06d,", i);
    input += buf;
  }
  ends_early_for_both("long_chain", input);
}

void small_cases() {
  ends_early_for_both("ends_in_set", "{A} -> {B}, {C");
  ends_early_for_both("ends_in_discard",
                      "{A} -> {B}, {" + std::string(10000, 'M'),
                      notice(std::string(80, 'M')));
  ends_early_for_both("ends_in_discard_after_dash",
                      "{A} -> {B}, {" + std::string(80, 'M') + "-C",
                      notice(std::string(80, 'M')));
  // Output to a full device: the prompt (or fdnormal's keys) cannot be
  // written.
  put("full_output.in", "{A} -> {B}.");
  for (const char* prog : kPrograms) {
    expect("full_output", prog, "",
           std::string(prog) + ": cannot write standard output\n", 2);
    expect("out_of_memory", prog, prompt(prog),
           std::string(prog) + ": out of memory\n", 2);
  }
}

}  // namespace

// The hostile inputs whose expected runs are in cases/: a header of a
// million columns, the widest table the search takes with all its columns
// equal, one field longer than any field may be, and a word of a million
// characters.
void tables() {
  std::string wide;
  for (int c = 1; c <= 1000000; ++c)
    wide += (c > 1 ? ",c" : "c") + std::to_string(c);
  wide += "\n";
  for (int c = 1; c <= 1000000; ++c) wide += c > 1 ? ",1" : "1";
  put("wide.csv", wide + "\n");

  std::string equal, zeros, ones;
  for (int c = 1; c <= 4095; ++c) {
    equal += (c > 1 ? ",c" : "c") + std::to_string(c);
    zeros += c > 1 ? ",0" : "0";
    ones += c > 1 ? ",1" : "1";
  }
  put("equal.csv", equal + "\n" + zeros + "\n" + ones + "\n");

  // fdnormal: a word of a million characters in the names notation.
  put("long_word.fd", "Emp" + std::string(999997, 'x') + ", B -> C.\n");

  put("long_field.csv",
      "id,text\n1,short\n2," + std::string(std::size_t{70} << 20, 'x') + "\n");
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s DIR [DEPENDENCIES]\n", argv[0]);
    return 2;
  }
  dir = argv[1];
  std::filesystem::create_directories(dir);
  random_bytes();
  long_names();
  many_dependencies(argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 100000);
  many_repeats();
  long_chain();
  small_cases();
  tables();
  return 0;
}
