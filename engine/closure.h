// closure.h - Attribute closure in time linear in the size of the dependency
// list, implication of one dependency and equivalence of two lists.

#ifndef FDKEYS_ENGINE_CLOSURE_H_
#define FDKEYS_ENGINE_CLOSURE_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "attribute_set.h"
#include "schema.h"

namespace fdkeys {

/// One step of a closure: dependency `dependency_index` of the list fired
/// and brought in `added` (never empty).
struct closure_step {
  std::size_t dependency_index;
  attribute_set added;
};

/// Closures under one fixed dependency list over a fixed universe.
///
/// Builds an index once (for each attribute, the dependencies whose left side
/// holds it); each closure then counts every dependency down once per
/// attribute of its left side, touching only the dependencies it reaches.
/// Keeps scratch space between calls, so one object serves one thread.
/// Built from a schema, it reads the schema's own dependency list, which
/// must outlive it (a temporary schema is refused); built from a list, it
/// owns that list.
class closure_engine {
 public:
  closure_engine(std::size_t universe_size, dependency_list dependencies);
  explicit closure_engine(const schema& s);
  explicit closure_engine(const schema&& s) = delete;
  // Not copyable: it may point into its own list.
  closure_engine(const closure_engine&) = delete;
  closure_engine& operator=(const closure_engine&) = delete;

  /// Everything x determines. When steps is given, the firing dependencies
  /// are appended to it in the order they fired.
  [[nodiscard]] attribute_set closure(
      const attribute_set& x, std::vector<closure_step>* steps = nullptr);
  /// The closure with dependency `skipped` left out of the list.
  [[nodiscard]] attribute_set closure_without(const attribute_set& x,
                                              std::size_t skipped);
  /// True when the list implies d (d.rhs lies in d.lhs+).
  [[nodiscard]] bool implies(const dependency& d);
  /// x+ as far as it is taken until `goal` lies in it: all of x+ when the
  /// goal is not reached.
  [[nodiscard]] attribute_set closure_until(const attribute_set& x,
                                            const attribute_set& goal);
  /// True when x+ is the whole universe; stops as soon as it is.
  [[nodiscard]] bool is_superkey(const attribute_set& x);
  /// Indexes the dependencies with a one-attribute left side by that
  /// attribute and each of their right side's, so that a test for one
  /// attribute (implies, closure_until) stops as soon as the closure holds an
  /// attribute that leads to it in one step: for many tests of one-attribute
  /// goals on a long list, where a closure would otherwise walk every user of
  /// its first attributes. Untraced closures only; results are the same.
  void index_one_step_goals();
  /// Leaves dependency `index` out of every later closure (active = false)
  /// or takes it back in; all are active at first.
  void set_active(std::size_t index, bool active);
  /// Leaves dependency `index` out for good; closures then skip it at no
  /// cost (the index forgets it), where an inactive one is still passed over.
  void drop(std::size_t index);

  [[nodiscard]] std::size_t universe_size() const { return universe_size_; }
  [[nodiscard]] const dependency_list& dependencies() const {
    return *dependencies_;
  }

 private:
  closure_engine(std::size_t universe_size, const dependency_list* list);
  void build_index();

  // Counts down from x; stops once `goal` (when given) lies in the result.
  // Returns the number of attributes in the result.
  std::size_t run(attribute_set& result, std::size_t skipped,
                  const attribute_set* goal, std::vector<closure_step>* steps);

  std::size_t universe_size_;
  dependency_list owned_;                // empty when the list is a schema's
  const dependency_list* dependencies_;  // owned_ or the schema's list
  attribute_set everything_;
  // Flat lists, indexed by offsets: for attribute a, the dependencies whose
  // left side holds a are users_[user_begin_[a] .. user_end_[a]); the
  // members of dependency i's right side are right_[right_begin_[i] ..
  // right_begin_[i + 1]).
  std::vector<std::size_t> user_begin_;
  std::vector<std::size_t> user_end_;  // shrinks as dropped ones are met
  std::vector<std::size_t> users_;
  std::vector<std::size_t> right_begin_;
  std::vector<attribute_id> right_;
  std::vector<std::size_t> lhs_size_;
  std::vector<std::size_t> empty_left_;  // dependencies that fire at once
  std::vector<char> active_;             // 1 active, 0 inactive, 2 dropped
  // Scratch. pending_[i] counts dependency i's unmet left-side attributes; it
  // is valid only where stamp_[i] == epoch_, so a closure costs what it
  // touches, not the length of the whole list.
  std::vector<std::size_t> pending_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t epoch_ = 0;
  std::vector<attribute_id> queue_;
  // (left-side attribute << 32 | right-side attribute) -> one dependency
  // with that one-attribute left side; empty unless asked for.
  std::unordered_map<std::uint64_t, std::size_t> one_step_;
};

/// The same closure by repeated passes over the list until nothing changes;
/// the reference for tests, and quicker on very small lists.
attribute_set closure_by_passes(const dependency_list& dependencies,
                                const attribute_set& x);

/// x+ under the schema's own dependencies (builds an engine per call).
attribute_set closure(const schema& s, const attribute_set& x);

/// True when f and g imply each other over a universe of that size.
bool equivalent(std::size_t universe_size, const dependency_list& f,
                const dependency_list& g);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_CLOSURE_H_
