// families.h - The dependency sets the benchmarks and the report run on.
//
// Each family is written one dependency a line, in the order the programs
// echo them, ended by a full stop. The text depends on the arguments only.

#ifndef FDKEYS_BENCH_FAMILIES_H_
#define FDKEYS_BENCH_FAMILIES_H_

#include <cstdint>
#include <string>

namespace fdbench {

constexpr long kWideBase = 21;  // attributes of the order schema alone

std::string pairs(long n);  // {Ai} -> {Bi}, {Bi} -> {Ai}: 2^n keys
std::string cycle(long n);  // {A1} -> {A2} ... {An} -> {A1}: n keys
std::string star(long n);   // {Ai} -> {B}: one key of n attributes
std::string wide(long n);   // order schema of n >= kWideBase attributes
// {Ai} -> {Aj} for i < n, j < m <= n, names A000...: n * m dependencies
// (the m trivial ones included), one key {Am, ..., An-1}.
std::string dense(long n, long m);
// m distinct dependencies over n attributes; empty when m is out of reach.
std::string random_set(long n, long m, std::uint64_t seed);

}  // namespace fdbench

#endif  // FDKEYS_BENCH_FAMILIES_H_
