// table.cpp - Open addressing over an arena of values; growth checked
// against the limit before it happens.

#include "discovery/table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "discovery/code_width.h"
#include "library/program.h"  // printable

namespace fdkeys {
namespace {

// Also the largest row count that make_room lets a list grow from.
constexpr std::uint32_t kMaxCode = std::numeric_limits<std::uint32_t>::max();

// Counts the reserved room, not the items in use, since the reserved room is what weighs on the
// limit.
template <class T>
std::size_t capacity_bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

// What a list growing from CAPACITY to hold NEED items reserves: at least
// twice as much, so appends stay amortised.
std::size_t grown_capacity(std::size_t capacity, std::size_t need) {
  // With capacity 100, a need of 101 gives 200, a need of 500 gives 500, and a need of 100 leaves
  // it at 100.
  return need > capacity ? std::max(need, 2 * capacity) : capacity;
}

// Moves the first count items into a list of another item type. The swap with an empty vector
// gives the old buffer back, which clear() would not do; until then both buffers are alive, and
// growth_bytes counts on that. count must not exceed from.size().
template <class To, class From>
std::vector<To> copied(std::vector<From>& from, std::size_t count,
                       std::size_t capacity) {
  std::vector<To> to;
  to.reserve(capacity);
  to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<From>().swap(from);
  return to;
}

}  // namespace

// width_ is the number of bytes a code takes and names the one list that holds the codes; the
// other two are empty.
std::size_t code_list::size() const {
  return width_ == 1   ? bytes_.size()
         : width_ == 2 ? shorts_.size()
                       : words_.size();
}

std::size_t code_list::capacity() const {
  return width_ == 1   ? bytes_.capacity()
         : width_ == 2 ? shorts_.capacity()
                       : words_.capacity();
}

std::size_t code_list::bytes() const {
  return capacity_bytes(bytes_) + capacity_bytes(shorts_) +
         capacity_bytes(words_);
}

// Foretells what make_room with the same arguments will allocate, so the two must test the same
// conditions. The answer is the whole new buffer, not the difference, because the old one lives
// until the copy is done. A full list of 100 one-byte codes that stays at one byte asks 200 bytes
// for one more.
std::size_t code_list::growth_bytes(std::size_t count,
                                    std::size_t limit) const {
  const unsigned width = std::max(width_, code_width(limit));
  const std::size_t need = size() + count;
  if (width == width_ && need <= capacity()) return 0;
  return grown_capacity(capacity(), need) * width;
}

void code_list::make_room(std::size_t count, std::size_t limit) {
  // The limit is one more than the largest code to come. The maximum keeps a list from narrowing
  // when a later batch has only small codes.
  const unsigned width = std::max(width_, code_width(limit));
  const std::size_t size = this->size();
  const std::size_t need = size + count;
  if (width == width_ && need <= capacity()) return;
  const std::size_t target = grown_capacity(capacity(), need);
  if (width == width_) {
    if (width == 1)
      bytes_.reserve(target);
    else if (width == 2)
      shorts_.reserve(target);
    else
      words_.reserve(target);
    return;
  }
  // From here the width grows. A new width of 2 can only come from 1, while 4 can come from 1
  // directly or from 2.
  if (width == 2) {
    shorts_ = copied<std::uint16_t>(bytes_, size, target);
  } else if (width_ == 1) {
    words_ = copied<std::uint32_t>(bytes_, size, target);
  } else {
    words_ = copied<std::uint32_t>(shorts_, size, target);
  }
  // Set last, because size(), capacity() and the choice of the source list above still need the
  // old width.
  width_ = width;
}

void code_list::push_back(std::uint32_t code) {
  // Makes the list wide enough for this code, so the casts below lose nothing. The sum is done in
  // size_t, so that on 64 bits the largest code does not wrap to 0.
  make_room(1, std::size_t{code} + 1);
  if (width_ == 1)
    bytes_.push_back(static_cast<std::uint8_t>(code));
  else if (width_ == 2)
    shorts_.push_back(static_cast<std::uint16_t>(code));
  else
    words_.push_back(code);
}

// Each code must be below limit: the width is chosen from it alone, and a larger code would be cut
// without notice by the inserts.
void code_list::append(const std::uint32_t* codes, std::size_t count,
                       std::size_t limit) {
  make_room(count, limit);
  if (width_ == 1)
    bytes_.insert(bytes_.end(), codes, codes + count);
  else if (width_ == 2)
    shorts_.insert(shorts_.end(), codes, codes + count);
  else
    words_.insert(words_.end(), codes, codes + count);
}

void code_list::resize(std::size_t count) {
  if (width_ == 1)
    bytes_.resize(count);
  else if (width_ == 2)
    shorts_.resize(count);
  else
    words_.resize(count);
}

// Codes past count are dropped. The list is left empty and one byte wide, ready to be filled
// again.
std::vector<std::uint32_t> code_list::release(std::size_t count) {
  std::vector<std::uint32_t> out;
  if (width_ == 1)
    out = copied<std::uint32_t>(bytes_, count, count);
  else if (width_ == 2)
    out = copied<std::uint32_t>(shorts_, count, count);
  else
    out = copied<std::uint32_t>(words_, count, count);
  width_ = 1;
  return out;
}

// A slot holds 24 bits of the value's hash (mixed, so that they do not
// repeat the bits that chose the slot) above the place of its entry, chunk
// << 20 | offset, plus one (0: free). A probe touches the entry only when
// the tags agree, and the entry holds the code: one cache miss for a known
// value, none more for a new one. Chunks grow from 4 KB to 1 MB; a value
// longer than that gets a chunk of its own. 20 bits of chunk number cover
// a terabyte of values, far past any --memory.
namespace {

constexpr std::size_t kChunkBits = 20;
constexpr std::size_t kFirstChunk = 4096;
// The low 40 bits hold the place (20 of chunk, 20 of offset), the 24 above them the tag.
constexpr std::uint64_t kPlaceMask = (std::uint64_t{1} << 40) - 1;

// The product keeps its upper 24 bits, which then move to bits 40 to 63. A tag may be 0; the slot
// is still not 0, because the place is stored plus one.
std::uint64_t tag_of(std::uint32_t hash) {
  return static_cast<std::uint64_t>((hash * 0x9E3779B1U) >> 8) << 40;
}

// Seven bits go into each byte: 127 takes one byte, 128 two, 16384 three, and 0 still one. It must
// agree with the loop that writes the size in code(), since walks over a chunk step by this size.
std::size_t varint_size(std::size_t n) {
  std::size_t size = 1;
  while (n >= 0x80) n >>= 7, ++size;
  return size;
}

// An entry is its code (4 bytes), its value's size (a varint) and the
// value: the value as it stands in the entry.
std::string_view entry_value(const char* entry) {
  std::size_t size = 0;
  std::size_t k = 4;
  // The low seven bits come first, and a set high bit says that more follow. A size of 300 is
  // stored as 0xAC 0x02: 44 + (2 << 7) = 300.
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(entry[k++]);
    size |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(entry + k, size);
}

}  // namespace

std::uint32_t value_codes::hash_of(std::string_view value) {
  // 64 bits even where size_t has 32 (the page's WebAssembly), where a
  // shift by 32 would be undefined.
  const std::uint64_t h = std::hash<std::string_view>()(value);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The value "abc" takes 4 + 1 + 3 = 8 bytes.
std::size_t value_codes::entry_size(std::size_t value_size) {
  return 4 + varint_size(value_size) + value_size;
}

// Sizes run 4096, 8192 and so on up to 1 MB. An entry of 3 MB gets a chunk of just its size, and
// the next regular chunk is 1 MB again.
std::size_t value_codes::next_chunk_size(std::size_t entry) const {
  const std::size_t regular =
      chunks_.empty()
          ? kFirstChunk
          : std::min(2 * chunks_.back().size, std::size_t{1} << kChunkBits);
  return std::max(regular, entry);
}

// Compares nothing, so the value must not be in the table yet. The mask needs a power of two as
// slot count, and the loop needs a free slot; a table kept at most half full has one.
void value_codes::place(std::uint64_t slot, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = slot;
}

// Finds the value's code or gives it the next one. next moves only when the value is new, which is
// how callers tell. It is the column's counter, shared with the NULL codes, so the codes of the
// values alone may have gaps. h must be hash_of(value), because rehash computes it again from the
// stored bytes.
std::uint32_t value_codes::code(std::string_view value, std::uint32_t h,
                                std::uint32_t& next) {
  if (slots_.empty()) rehash(1024);
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = tag_of(h);
  std::size_t i = h & mask;
  for (;;) {
    const std::uint64_t slot = slots_[i];
    // Nothing is ever removed, so a free slot proves that the value is not here; i stays on it for
    // the insertion below.
    if (slot == 0) break;
    if ((slot & ~kPlaceMask) == tag) {
      const std::uint64_t where = (slot & kPlaceMask) - 1;
      const char* entry = chunks_[where >> kChunkBits].bytes.get() +
                          (where & ((std::uint64_t{1} << kChunkBits) - 1));
      // Equal tags are only a hint: different values can share one, so the bytes decide.
      if (entry_value(entry) == value) {
        std::uint32_t c = 0;
        std::memcpy(&c, entry, 4);
        return c;
      }
    }
    i = (i + 1) & mask;
  }
  const std::uint32_t c = next++;
  const std::size_t need = entry_size(value.size());
  // The last test closes a chunk longer than 1 MB to further entries, whose offsets would not fit
  // in 20 bits. growth_bytes repeats the whole condition and must change with it.
  if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need ||
      chunks_.back().size > (std::size_t{1} << kChunkBits)) {
    chunk fresh;
    fresh.size = next_chunk_size(need);
    fresh.bytes.reset(new char[fresh.size]);
    chunk_bytes_ += fresh.size;
    chunks_.push_back(std::move(fresh));
  }
  chunk& last = chunks_.back();
  // Chunk 2 at offset 100 gives 2 * 1048576 + 100 = 2097252, stored as 2097253.
  const std::uint64_t where =
      (std::uint64_t{chunks_.size() - 1} << kChunkBits) | last.used;
  char* entry = last.bytes.get() + last.used;
  std::memcpy(entry, &c, 4);
  std::size_t k = 4;
  for (std::size_t n = value.size();; n >>= 7) {
    entry[k++] = static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
    if (n < 0x80) break;
  }
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!value.empty()) std::memcpy(entry + k, value.data(), value.size());
  last.used += need;
  slots_[i] = tag | (where + 1);
  // Keeps the table at most half full: the 513th value turns 1024 slots into 2048. The slot is
  // written first, but rehash would find the entry anyway, because it reads the chunks and not the
  // old slots.
  if (2 * ++values_ > slots_.size()) rehash(2 * slots_.size());
  return c;
}

// Walks the entries in the order they were made (memory read in order) and
// hashes each value again: the slots keep no hash bits to place them by.
// Slots are asked for a batch ahead, so their cache misses overlap.
void value_codes::rehash(std::size_t slot_count) {
  // The new slots are allocated while the old ones still exist, which growth_bytes allows for.
  // slot_count must be a power of two.
  std::vector<std::uint64_t>(slot_count, 0).swap(slots_);
  const std::size_t mask = slot_count - 1;
  constexpr std::size_t kBatch = 32;
  std::uint64_t slot[kBatch];
  std::uint32_t hash[kBatch];
  std::size_t waiting = 0;
  // Places the waiting slots in the order they were gathered, when their cache lines have had time
  // to arrive.
  const auto place_waiting = [&] {
    for (std::size_t k = 0; k < waiting; ++k) place(slot[k], hash[k]);
    waiting = 0;
  };
  for (std::size_t n = 0; n < chunks_.size(); ++n) {
    const chunk& piece = chunks_[n];
    std::size_t at = 0;
    while (at < piece.used) {
      const char* entry = piece.bytes.get() + at;
      const std::string_view stored = entry_value(entry);
      const std::uint32_t h = hash_of(stored);
      __builtin_prefetch(&slots_[h & mask], 1);
      // Built just as in code(): the entry does not move, so only its slot is new.
      slot[waiting] = tag_of(h) | (((std::uint64_t{n} << kChunkBits) | at) + 1);
      hash[waiting] = h;
      if (++waiting == kBatch) place_waiting();
      // Entries lie back to back, so the size of this one leads to the next, up to used.
      at += entry_size(stored.size());
    }
  }
  // The last batch is mostly shorter than 32 and would otherwise be lost.
  place_waiting();
}

// Fills both lists by code, so the caller sizes them first. Codes without a stored value, such as
// those NULLs took, keep known as it was.
void value_codes::texts(std::vector<std::string>& texts,
                        std::vector<bool>& known) const {
  for (const chunk& c : chunks_) {
    for (std::size_t at = 0; at < c.used;) {
      const char* entry = c.bytes.get() + at;
      std::uint32_t code = 0;
      std::memcpy(&code, entry, 4);
      const std::string_view value = entry_value(entry);
      if (code < texts.size()) {
        texts[code].assign(value.data(), value.size());
        known[code] = true;
      }
      at += entry_size(value.size());
    }
  }
}

// Chunks count whole, filled or not.
std::size_t value_codes::bytes() const {
  return chunk_bytes_ + capacity_bytes(slots_) +
         chunks_.capacity() * sizeof(chunk);
}

// The most that code() could allocate for a new value of this size. The caller cannot know yet
// whether the value is new, so a known one is charged the same in the check.
std::size_t value_codes::growth_bytes(std::size_t value_size) const {
  std::size_t extra = 0;
  const std::size_t need = entry_size(value_size);
  if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need ||
      chunks_.back().size > (std::size_t{1} << kChunkBits)) {
    extra += next_chunk_size(need);
    // The list of chunks itself is full and will be moved to a larger buffer.
    if (chunks_.size() == chunks_.capacity())
      extra += 2 * (chunks_.capacity() + 1) * sizeof(chunk);
  }
  if (slots_.empty()) {
    extra += 1024 * sizeof(std::uint64_t);
  } else if (2 * (values_ + 1) > slots_.size()) {
    // The doubled slots; the old ones are already in bytes().
    extra += 2 * capacity_bytes(slots_);
  }
  return extra;
}

// Each column has its own codes, counted from 0, and its own store of values. The type starts at
// none, which joined_type gives up for any other.
table_builder::table_builder(std::size_t columns, null_rule nulls,
                             std::size_t memory_limit)
    : nulls_(nulls),
      limit_(memory_limit),
      cells_(columns),
      values_(columns),
      next_code_(columns, 0),
      null_codes_(columns),
      types_(columns, column_type::none) {}

bool table_builder::reserve(std::size_t rows) {
  const std::size_t columns = cells_.size();
  // Without columns the division below would be by zero.
  if (columns == 0) return true;
  // The inner minimum keeps the unsigned difference from wrapping when more than the limit is in
  // use. Dividing instead of multiplying rows by columns avoids an overflow.
  if (rows > (limit_ - std::min(limit_, used_)) / columns / 4) return false;
  if (!finished_fits(rows)) return false;
  for (code_list& column : cells_) {
    used_ -= column.bytes();
    // The limit of 1 leaves the width as it is: the lists widen later, if the codes that come need
    // it.
    if (rows > column.size()) column.make_room(rows - column.size(), 1);
    used_ += column.bytes();
  }
  // On false here the lists stay grown, and used_ counts them.
  return used_ <= limit_;
}

std::size_t table_builder::rows() const {
  std::size_t rows = cells_.empty() ? 0 : cells_[0].size();
  for (const code_list& column : cells_) {
    // The shortest column decides, so a row whose cells were added only in part does not count.
    rows = std::min(rows, column.size());
  }
  return rows;
}

// finish() turns one list at a time into 32-bit codes: the whole table at
// 4 bytes a cell, and the list being turned, at most 4 bytes a row more.
bool table_builder::finished_fits(std::size_t rows) const {
  const std::size_t columns = cells_.size();
  // With a limit of 1000000 bytes and 10 columns: 250000 / 11, so at most 22727 rows.
  return rows <= limit_ / 4 / (columns + 1);
}

// Room for one more code, however new: the growth's old and new buffer
// live at once.
bool table_builder::make_room(std::size_t column) {
  code_list& cells = cells_[column];
  // A new value or NULL would get next_code_ itself, so the list must hold that code.
  const std::size_t limit = std::size_t{next_code_[column]} + 1;
  const std::size_t grown = cells.growth_bytes(1, limit);
  // The common case: the buffer has room, and neither the sum nor the limit has to be looked at.
  if (grown == 0) return true;
  if (cells.size() == kMaxCode) return false;
  if (used_ + grown > limit_ || !finished_fits(cells.size() + 1)) return false;
  // Taken out and put back around the change, so that used_ follows the real capacity.
  used_ -= cells.bytes();
  cells.make_room(1, limit);
  used_ += cells.bytes();
  return true;
}

// Both refusals come before values.code(), so a false leaves no new value, code or cell behind; at
// most the code list has more room. The cell goes in last, into room that make_room has already
// secured.
bool table_builder::add(std::size_t column, std::string_view value) {
  if (!make_room(column)) return false;
  value_codes& values = values_[column];
  if (used_ + values.growth_bytes(value.size()) > limit_) return false;
  used_ -= values.bytes();
  const std::uint32_t before = next_code_[column];
  const std::uint32_t code = values.code(value, next_code_[column]);
  // The counter moved, so the value is new: note_new sees each distinct value once, not each cell.
  if (next_code_[column] != before) note_new(column, value);
  used_ += values.bytes();
  cells_[column].push_back(code);
  return true;
}

bool table_builder::add_null(std::size_t column) {
  if (!make_room(column)) return false;
  // A NULL may use up a code of the column's counter, as the rule asks, but it stores no value.
  cells_[column].push_back(
      null_codes_[column].take(nulls_, next_code_[column]));
  return true;
}

std::size_t row_batch::bytes() const {
  std::size_t n = 0;
  for (std::size_t c = 0; c < text.size(); ++c) {
    n += text[c].capacity() + capacity_bytes(ends[c]);
  }
  return n;
}

// The lists are emptied but not released, so the next batch can fill the same buffers.
void row_batch::clear() {
  for (std::size_t c = 0; c < text.size(); ++c) {
    text[c].clear();
    ends[c].clear();
  }
  filled = 0;
}

constexpr std::size_t kAhead = 16;  // probes asked for before they are made

// One column of the batch, no memory checked: the caller has made sure that
// even the worst case fits.
void table_builder::encode_unchecked(const row_batch& batch,
                                     std::size_t column) {
  const std::string& text = batch.text[column];
  const std::vector<std::uint64_t>& ends = batch.ends[column];
  const std::size_t rows = ends.size();
  std::vector<std::uint32_t> hashes(rows);
  // ends holds where each value stops in the column's joined text. For "ab", NULL, "c" the text is
  // "abc" and the ends are 2, kNull, 3; start stays at 2 across the NULL, so "c" is read from 2 to
  // 3.
  for (std::size_t r = 0, start = 0; r < rows; ++r) {
    if (ends[r] == row_batch::kNull) continue;
    hashes[r] = value_codes::hash_of(
        std::string_view(text.data() + start, ends[r] - start));
    start = ends[r];
  }
  value_codes& values = values_[column];
  std::uint32_t& next = next_code_[column];
  // Row r's hash becomes its code: the list then widens once a batch.
  std::vector<std::uint32_t>& codes = hashes;
  for (std::size_t r = 0, start = 0; r < rows; ++r) {
    if (r + kAhead < rows && ends[r + kAhead] != row_batch::kNull) {
      // Asks for the slot of a row 16 ahead, so that its cache miss overlaps the work on the rows
      // between.
      values.prefetch(hashes[r + kAhead]);
    }
    if (ends[r] == row_batch::kNull) {
      codes[r] = null_codes_[column].take(nulls_, next);
      continue;
    }
    const std::string_view v(text.data() + start, ends[r] - start);
    start = ends[r];
    const std::uint32_t before = next;
    codes[r] = values.code(v, hashes[r], next);
    if (next != before) note_new(column, v);
  }
  // By now all codes of the batch are below next, so it serves as the limit.
  cells_[column].append(codes.data(), rows, next);
}

// The most a batch can add: every code list grown (widened, too, if the
// batch's codes could need it) and every value new, growths' old and new
// buffers side by side.
bool table_builder::surely_fits(const row_batch& batch) const {
  // True lets add() encode without looking at the limit. False is no refusal: add() then checks
  // cell by cell and may still take the whole batch.
  const std::size_t rows = batch.rows();
  if (!finished_fits(this->rows() + rows)) return false;
  std::size_t worst = 0;
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    // The 4 * rows are the hashes that encode_unchecked holds. The columns are summed because
    // several may be encoded at the same time.
    worst += cells_[c].growth_bytes(rows, std::size_t{next_code_[c]} + rows) +
             4 * rows + 2 * values_[c].bytes() +
             3 * (batch.text[c].size() + 48 * rows) + 16384;
  }
  return used_ + worst <= limit_;
}

bool table_builder::add(const row_batch& batch, std::size_t& failed_row,
                        unsigned threads) {
  const std::size_t rows = batch.rows();
  if (surely_fits(batch)) {
    const std::size_t columns = cells_.size();
    // At least one thread is assumed, and no more are started than there are columns.
    const std::size_t workers =
        std::min<std::size_t>(std::max(threads, 1u), columns);
    if (workers <= 1) {
      for (std::size_t c = 0; c < columns; ++c) encode_unchecked(batch, c);
    } else {
      std::vector<std::thread> pool;
      for (std::size_t w = 0; w < workers; ++w) {
        pool.emplace_back([this, &batch, w, workers, columns] {
          // Worker w takes each workers-th column: of 8 columns and 3 workers, worker 1 takes 1, 4
          // and 7. No column has two workers, so its codes and values need no lock.
          for (std::size_t c = w; c < columns; c += workers) {
            encode_unchecked(batch, c);
          }
        });
      }
      for (std::thread& t : pool) t.join();
    }
    // Summed anew after the join, since encode_unchecked does not touch used_, which the workers
    // would share.
    used_ = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      used_ += cells_[c].bytes() + values_[c].bytes();
    }
    return true;
  }

  // Near the limit: cell by cell in row order of each column, checked.
  std::vector<std::uint32_t> hashes(rows);
  // The row count stands for no failure. The quick path above does not set failed_row.
  failed_row = rows;
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const std::string& text = batch.text[c];
    const std::vector<std::uint64_t>& ends = batch.ends[c];
    // The text is walked twice, once for the hashes with start and once for the codes with begin.
    std::size_t begin = 0;
    const auto value = [&](std::size_t r, std::size_t start) {
      return std::string_view(text.data() + start, ends[r] - start);
    };
    for (std::size_t r = 0, start = 0; r < rows; ++r) {
      if (ends[r] == row_batch::kNull) continue;
      hashes[r] = value_codes::hash_of(value(r, start));
      start = ends[r];
    }
    value_codes& values = values_[c];
    for (std::size_t r = 0; r < rows; ++r) {
      if (r + kAhead < rows && ends[r + kAhead] != row_batch::kNull) {
        values.prefetch(hashes[r + kAhead]);
      }
      bool ok = true;
      if (ends[r] == row_batch::kNull) {
        ok = add_null(c);
      } else {
        const std::string_view v = value(r, begin);
        begin = ends[r];
        // make_room comes first because it may raise used_, which the second test must see.
        ok = make_room(c) && used_ + values.growth_bytes(v.size()) <= limit_;
        if (ok) {
          used_ -= values.bytes();
          const std::uint32_t before = next_code_[c];
          const std::uint32_t code = values.code(v, hashes[r], next_code_[c]);
          if (next_code_[c] != before) note_new(c, v);
          used_ += values.bytes();
          cells_[c].push_back(code);
        }
      }
      if (!ok) {
        // The row is counted within the batch, in the first column that fails. Columns before it
        // already hold the whole batch and columns after it none of it, so rows() then tells how
        // many rows are complete.
        failed_row = r;
        return false;
      }
    }
  }
  return true;
}

encoded_table table_builder::finish(std::vector<column_values>* values) {
  encoded_table table;
  table.rows = rows();
  if (values != nullptr) {
    values->assign(cells_.size(), column_values{});
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      column_values& v = (*values)[c];
      // Sized by the counter, so codes taken by NULLs have a place too: an empty text with known
      // false.
      v.texts.resize(next_code_[c]);
      v.known.assign(next_code_[c], false);
      values_[c].texts(v.texts, v.known);
    }
  }
  // Freed after the texts were copied and before the codes are widened, so that the values do not
  // add to the peak. No cell can be added afterwards, since the stores are gone.
  std::vector<value_codes>().swap(values_);
  table.columns.reserve(cells_.size());
  for (code_list& column : cells_)
    table.columns.push_back(column.release(table.rows));
  used_ = 0;
  return table;
}

const char* column_type_name(column_type type) {
  switch (type) {
    case column_type::integer:
      return "integer";
    case column_type::real:
      return "real";
    case column_type::date:
      return "date";
    // A column without a typed value is shown as text.
    case column_type::none:
    case column_type::text:
      break;
  }
  return "text";
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_calendar_day(std::string_view v) {
  // The length is tested first, so the fixed positions below exist.
  if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i != 4 && i != 7 && !is_digit(v[i])) return false;
  }
  const int year = (v[0] - '0') * 1000 + (v[1] - '0') * 100 +
                   (v[2] - '0') * 10 + (v[3] - '0');
  const int month = (v[5] - '0') * 10 + (v[6] - '0');
  const int day = (v[8] - '0') * 10 + (v[9] - '0');
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 and 2024 are leap years, 1900 is not: 2024-02-29 is a day, 1900-02-29 is text.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

// Reads the text from left to right and answers text as soon as it breaks the form. The empty
// string, "+5" and ".5" are text, since at least one digit must come first, after a minus at most.
column_type value_type(std::string_view v) {
  if (is_calendar_day(v)) return column_type::date;
  std::size_t i = 0;
  if (i < v.size() && v[i] == '-') ++i;
  const std::size_t digits_start = i;
  while (i < v.size() && is_digit(v[i])) ++i;
  const std::size_t whole = i - digits_start;
  if (i == v.size()) {
    if (whole == 0) return column_type::text;
    // A single 0 passes as an integer.
    if (v[digits_start] == '0' && (whole > 1 || digits_start > 0)) {
      return column_type::text;  // 007, -0
    }
    // Within 64 bits: at most 19 digits, or 19 digits at most 2^63 - 1.
    const std::string_view digits = v.substr(digits_start);
    const std::string_view max =
        digits_start > 0 ? "9223372036854775808" : "9223372036854775807";
    // Digit strings of equal length compare as their numbers do. 9223372036854775808 is an integer
    // with a minus before it and text without; a longer whole number is text too, not real.
    if (digits.size() < 19 || (digits.size() == 19 && digits <= max)) {
      return column_type::integer;
    }
    return column_type::text;
  }
  // "0.5" goes on, "00.5" does not.
  if (whole > 1 && v[digits_start] == '0') return column_type::text;
  if (whole == 0) return column_type::text;
  if (v[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < v.size() && is_digit(v[i])) ++i;
    if (i == fraction_start) return column_type::text;  // "1."
  }
  // The exponent needs a digit: "1e5" and "2.5E-3" are real, "1e" and "1e+" are text.
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < v.size() && is_digit(v[i])) ++i;
    if (i == exponent_start) return column_type::text;
  }
  // Anything left over, even a space, makes it text.
  return i == v.size() ? column_type::real : column_type::text;
}

// The order of the values does not matter: none gives way, integer and real make real, and any
// other mix, such as date with integer, makes text, which then stays.
column_type joined_type(column_type x, column_type y) {
  if (x == column_type::none || x == y) return y;
  if (y == column_type::none) return x;
  const bool numbers = (x == column_type::integer || x == column_type::real) &&
                       (y == column_type::integer || y == column_type::real);
  return numbers ? column_type::real : column_type::text;
}

std::string shown_column_name(std::string_view name) {
  constexpr std::size_t kShown = 80;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    // Reached at the first byte of the 81st character, so the cut never splits one; a name of
    // exactly 80 is shown whole.
    if (characters++ == kShown) return printable(name.substr(0, i)) + "...";
  }
  return printable(name);
}

}  // namespace fdkeys
