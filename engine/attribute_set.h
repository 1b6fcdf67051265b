// attribute_set.h - A set of attribute ids: one bit per attribute of a
// schema, or a sorted list of ids when it has few members in a wide schema.
//
// The engine's value type for every set of attributes. Sized once for a
// schema (its universe); operands of a binary operation have the same size.
// Ids follow the library's name order, so walking members in id order lists
// a set in the order the notation writes it.

#ifndef FDKEYS_ENGINE_ATTRIBUTE_SET_H_
#define FDKEYS_ENGINE_ATTRIBUTE_SET_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdkeys {

using attribute_id = std::uint32_t;

/// A subset of {0, ..., universe_size - 1}, stored as 64-bit words (dense)
/// or, in a universe of at least sparse_min_universe, as a sorted list of ids
/// while it has at most universe_size / 64 members (sparse: smaller than
/// the words). The form never shows in the value: equality, hashing and
/// order are those of the members.
///
/// Invariant: dense, the bits at and above universe_size are zero; sparse,
/// the ids are ascending, unique, below universe_size and at most the limit.
/// An empty set of a wide universe starts sparse; a sparse set turns dense
/// when it grows past the limit; a dense one turns sparse only by compact(),
/// so working sets keep their word loops. A regular value type.
class attribute_set {
 public:
  static constexpr attribute_id npos = 0xffffffffu;
  static constexpr std::size_t sparse_min_universe = 1024;

  attribute_set() = default;  // the empty set over an empty universe
  explicit attribute_set(std::size_t universe_size);  // empty
  static attribute_set all(std::size_t universe_size);

  // The dense cases inline: closures test and set one bit at a time.
  void insert(attribute_id a) {
    assert(a < universe_size_);
    if (sparse_) {
      insert_sparse(a);
      return;
    }
    words_[a / 64] |= std::uint64_t{1} << (a % 64);
  }
  void erase(attribute_id a);
  void clear();
  [[nodiscard]] bool contains(attribute_id a) const {
    if (a >= universe_size_) return false;
    if (sparse_) return contains_sparse(a);
    return (words_[a / 64] >> (a % 64)) & 1u;
  }

  [[nodiscard]] std::size_t universe_size() const { return universe_size_; }
  [[nodiscard]] std::size_t count() const;
  [[nodiscard]] bool empty() const;

  [[nodiscard]] bool is_subset_of(const attribute_set& other) const;
  [[nodiscard]] bool intersects(const attribute_set& other) const;

  attribute_set& operator|=(const attribute_set& other);  // union
  attribute_set& operator&=(const attribute_set& other);  // intersection
  attribute_set& operator-=(const attribute_set& other);  // difference

  // Members in ascending id order: first() then next(a) until npos.
  [[nodiscard]] attribute_id first() const;
  [[nodiscard]] attribute_id next(attribute_id after) const;
  [[nodiscard]] std::vector<attribute_id> members() const;

  [[nodiscard]] std::size_t hash() const;
  /// The members as 64-bit words, whatever the form.
  [[nodiscard]] std::vector<std::uint64_t> words() const;
  /// The same words appended to out, and compared with words stored flat
  /// (word count of the universe): no allocation for a dense set.
  void append_words_to(std::vector<std::uint64_t>& out) const;
  [[nodiscard]] bool equals_words(const std::uint64_t* words) const;

  /// The form, which changes no result: dense turns the set into words (for
  /// a working set that grows); compact into the smaller form (for a set
  /// that is kept).
  [[nodiscard]] bool is_sparse() const { return sparse_; }
  void densify();
  void compact();

  friend bool operator==(const attribute_set& x, const attribute_set& y);
  friend int compare_in_set_order(const attribute_set& x,
                                  const attribute_set& y);
  friend bool operator!=(const attribute_set& x, const attribute_set& y) {
    return !(x == y);
  }

 private:
  void insert_sparse(attribute_id a);
  [[nodiscard]] bool contains_sparse(attribute_id a) const;
  [[nodiscard]] std::size_t sparse_limit() const { return universe_size_ / 64; }

  // Dense: the words. Sparse: the ids, one per element, ascending (a word
  // per id keeps one vector, and the object as small as the dense one).
  std::vector<std::uint64_t> words_;
  std::uint32_t universe_size_ =
      0;  // ids are 32-bit: the object stays 32 bytes
  bool sparse_ = false;
};

attribute_set operator|(attribute_set x, const attribute_set& y);
attribute_set operator&(attribute_set x, const attribute_set& y);
attribute_set operator-(attribute_set x, const attribute_set& y);

/// The library's set order: members compared pairwise in ascending order,
/// a proper prefix first ({} < {A} < {A,B} < {A,C} < {B}). Negative, zero or
/// positive.
int compare_in_set_order(const attribute_set& x, const attribute_set& y);

/// Strict weak order for sorting and ordered containers: the set order.
struct set_order {
  bool operator()(const attribute_set& x, const attribute_set& y) const {
    return compare_in_set_order(x, y) < 0;
  }
};

struct attribute_set_hash {
  std::size_t operator()(const attribute_set& x) const { return x.hash(); }
};

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_ATTRIBUTE_SET_H_
