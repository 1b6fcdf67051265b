// table.h - A table as a source hands it over: column names as written, and
// every cell turned into a 32-bit code as it is read.
//
// Every reader (CSV, SQLite, PostgreSQL) fills a table_builder, so the NULL
// rule (null_rule.h, its one home) and the memory limit are applied in one
// place, and the search sees only codes. The builder refuses to grow past its
// limit instead of letting the process be killed.

#ifndef FDKEYS_DISCOVERY_TABLE_H_
#define FDKEYS_DISCOVERY_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery.h"
#include "discovery/null_rule.h"

namespace fdkeys {

/// The narrowest type every non-NULL value of a column parses as: integer
/// (0 or -?[1-9][0-9]*, within 64 bits), real (a decimal number, with an
/// optional exponent), date (YYYY-MM-DD, a day of the calendar), text
/// (anything else, and a column of NULLs only). A number with a leading
/// zero (007) is text: as a number it would not read back as written.
enum class column_type { none, integer, real, date, text };

/// "integer", "real", "date" or "text" (none is text).
const char* column_type_name(column_type type);

/// The type of one value, and two types joined (the narrowest holding
/// both).
column_type value_type(std::string_view value);
column_type joined_type(column_type x, column_type y);

/// The distinct values of one column and their codes. Each value is one
/// entry in an arena of chunks that never move (its code, its length, its
/// bytes), and a slot of the hash table holds a tag of the value's hash and
/// the entry's place: about 5 bytes a value beyond its text, plus 16 to 32
/// for the slots, and no growth copies a buffer.
class value_codes {
 public:
  value_codes() = default;
  /// The code of `value`; a new value gets `next`, and `next` grows.
  std::uint32_t code(std::string_view value, std::uint32_t& next) {
    return code(value, hash_of(value), next);
  }
  std::uint32_t code(std::string_view value, std::uint32_t hash,
                     std::uint32_t& next);
  static std::uint32_t hash_of(std::string_view value);
  /// Asks the memory for the slot where `hash` starts its probe.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty())
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  std::size_t bytes() const;  // memory held, capacities included
  /// Writes each value into TEXTS[code] and marks KNOWN[code] (both sized
  /// past every code).
  void texts(std::vector<std::string>& texts, std::vector<bool>& known) const;
  /// What the next insertion may allocate (a rehash or a new chunk).
  std::size_t growth_bytes(std::size_t value_size) const;

 private:
  struct chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;  // allocated
    std::size_t used = 0;
  };
  static std::size_t entry_size(std::size_t value_size);
  std::size_t next_chunk_size(std::size_t entry) const;
  void rehash(std::size_t slot_count);
  void place(std::uint64_t slot, std::uint32_t hash);

  std::vector<chunk> chunks_;
  std::size_t chunk_bytes_ = 0;  // the chunks' sizes, summed
  std::size_t values_ = 0;
  std::vector<std::uint64_t> slots_;  // tag << 40 | place + 1; 0: free
};

/// Rows gathered column by column before they are encoded: a column's
/// values are then looked up in one run, each probe asked for ahead of
/// time, instead of one cache miss after another.
struct row_batch {
  explicit row_batch(std::size_t columns) : text(columns), ends(columns) {}
  void add(std::size_t column, std::string_view value) {
    text[column].append(value.data(), value.size());
    ends[column].push_back(text[column].size());
    filled += value.size() + sizeof(std::uint64_t);
  }
  void add_null(std::size_t column) {
    ends[column].push_back(kNull);
    filled += sizeof(std::uint64_t);
  }
  std::size_t rows() const { return ends.empty() ? 0 : ends[0].size(); }
  std::size_t bytes() const;  // capacities, which clear() keeps
  void clear();

  std::size_t filled = 0;  // bytes of the rows held, ends included

  static constexpr std::uint64_t kNull = ~std::uint64_t{0};
  std::vector<std::string> text;                 // a column's values, joined
  std::vector<std::vector<std::uint64_t>> ends;  // where each ends, or kNull
};

/// A column's codes while it is read: a byte each while its codes are
/// below 256, then 16 bits, then 32. Codes are handed out in ascending
/// order, so a list widens at most twice, and a column of few values (most
/// columns of most tables) costs a byte a cell until the table is finished.
class code_list {
 public:
  std::size_t size() const;
  std::size_t capacity() const;  // codes it holds without allocating
  unsigned width() const { return width_; }
  std::size_t bytes() const;  // capacity held
  /// What make_room(count, limit) allocates, while bytes() is still held.
  std::size_t growth_bytes(std::size_t count, std::size_t limit) const;
  /// Room for `count` more codes, all below `limit`, without allocating.
  void make_room(std::size_t count, std::size_t limit);
  void push_back(std::uint32_t code);
  /// Appends codes[0, count), every one below `limit`.
  void append(const std::uint32_t* codes, std::size_t count, std::size_t limit);
  void resize(std::size_t count);  // at most size()
  /// The first `count` codes at 32 bits; the list is left empty.
  std::vector<std::uint32_t> release(std::size_t count);

 private:
  unsigned width_ = 1;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> shorts_;
  std::vector<std::uint32_t> words_;
};

/// A column's values by code, for showing rows: a code that no value has
/// is a NULL.
struct column_values {
  std::vector<std::string> texts;
  std::vector<bool> known;
  [[nodiscard]] bool is_null(std::uint32_t code) const {
    return code >= known.size() || !known[code];
  }
};

/// Cells appended column by column of the current row. Memory counted:
/// the code lists' capacities and the dictionaries, and what a growth
/// would add for a moment; an append that would pass the limit fails and
/// changes nothing. The finished table takes 4 bytes a cell, so a row is
/// refused too when that, with one column's list beside it, would not fit.
class table_builder {
 public:
  table_builder(std::size_t columns, null_rule nulls, std::size_t memory_limit);

  /// Room for `rows` rows at once; false (nothing reserved) when it does
  /// not fit in the limit.
  bool reserve(std::size_t rows);
  bool add(std::size_t column, std::string_view value);  // false: no memory
  bool add_null(std::size_t column);                     // false: no memory
  /// Appends the batch's rows, column after column; on a lack of memory
  /// false, with the batch's first row that did not fit in `failed_row`.
  /// When the batch fits even if every value were new, up to `threads`
  /// columns are encoded side by side.
  bool add(const row_batch& batch, std::size_t& failed_row,
           unsigned threads = 1);
  /// Whether the batch fits even if every value were new (then add cannot
  /// fail).
  bool surely_fits(const row_batch& batch) const;
  std::size_t columns() const { return cells_.size(); }
  std::size_t rows() const;  // complete rows: the shortest column's length
  std::size_t memory_used() const { return used_; }
  /// Each column's type from its values so far (call before finish()).
  std::vector<column_type> types() const { return types_; }
  std::size_t memory_limit() const { return limit_; }
  /// The codes; the dictionaries are freed first, then each column is
  /// widened to 32 bits and its narrow list freed. With VALUES, each
  /// column's values by code are copied out first.
  encoded_table finish(std::vector<column_values>* values = nullptr);

 private:
  bool make_room(std::size_t column);
  bool finished_fits(std::size_t rows) const;
  void encode_unchecked(const row_batch& batch, std::size_t column);
  // Each distinct value is typed once, when it gets its code.
  void note_new(std::size_t column, std::string_view value) {
    types_[column] = joined_type(types_[column], value_type(value));
  }

  null_rule nulls_;
  std::size_t limit_;
  std::size_t used_ = 0;
  std::vector<code_list> cells_;
  std::vector<value_codes> values_;
  std::vector<std::uint32_t> next_code_;
  std::vector<null_code> null_codes_;  // per column
  std::vector<column_type> types_;
};

/// A column's name in a one-line message: control bytes as '?', and at most
/// 80 characters, then "..." (a header field may be megabytes long).
std::string shown_column_name(std::string_view name);

/// A table read from a source, ready for discovery.
struct source_table {
  std::vector<std::string> names;  // as the source writes them
  encoded_table cells;
  std::vector<column_type> types;     // from the values, one per column
  std::vector<column_values> values;  // when the reader was asked to keep them
};

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_TABLE_H_
