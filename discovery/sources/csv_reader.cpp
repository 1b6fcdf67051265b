// csv_reader.cpp - libcsv in strict mode, fed one physical line at a time so
// that every fault can be given its line; fields go straight into codes. A
// line of plain fields (no quote but the ones around a field) is split
// here, as libcsv would split it.

#include "discovery/sources/csv_reader.h"

#include <csv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "cli/interrupt.h"
#include "cli/memory_size.h"

namespace fdkeys {
namespace {

int no_space(unsigned char) { return 0; }  // RFC 4180: blanks are data

bool is_ascii(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

std::string byte_text(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", u);
  return hex;
}

}  // namespace

std::size_t csv_field_limit_for(std::size_t memory_limit) {
  return memory_limit == 0 ? csv_field_limit
                           : std::min(csv_field_limit, memory_limit / 4);
}

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t low = 0;
    std::uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, low = 0x80, code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, low = 0x800, code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, low = 0x10000, code = c & 0x07u;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3Fu);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

struct csv_reader::state {
  std::string name;
  csv_format format;
  null_rule nulls;
  std::size_t limit;
  unsigned threads = 1;
  std::function<void(std::size_t)> progress;

  csv_parser parser{};
  std::string head;  // the first bytes, until the byte order mark is settled
  bool head_settled = false;
  std::size_t offset = 0;      // bytes given to the parser
  std::size_t line = 1;        // of the next byte
  std::size_t line_start = 0;  // offset of the line's first byte
  bool at_record_start = true;
  std::size_t record_line = 1;  // where the current record began
  std::size_t records = 0;      // complete records, the header included
  std::size_t field = 0;        // fields of the current record so far

  std::vector<std::string> names;
  std::vector<std::optional<std::string>> first_record;  // without a header
  // The first record's fields past the column limit are counted, not kept.
  std::size_t first_fields = 0;
  std::size_t first_bytes = 0;  // the kept fields' text
  std::size_t field_limit = csv_field_limit;
  std::unique_ptr<table_builder> builder;
  std::unique_ptr<row_batch> batch;  // rows read but not yet encoded
  std::unique_ptr<row_batch> spare;  // the batch being encoded, if any
  std::future<void> encoding;
  std::size_t encoded = 0;  // rows the builder holds
  std::size_t batches = 0;  // handed to the builder
  // A small input whose table surely fits skips the batches: its cells go
  // to the builder as they are read. The batches' buffers would be most of
  // the memory such a run touches, and every new page costs a few
  // microseconds of the kernel's.
  std::size_t expected_bytes = 0;  // of the whole input; 0: unknown
  bool direct = false;

  // Every byte parsed so far is ASCII, so every field is valid UTF-8: the
  // check per field is needed only after the first byte above 0x7F.
  bool ascii_so_far = true;

  bool failed = false;
  int status = 0;
  std::string error;

  void fail(int code, std::string message) {
    if (failed) return;
    failed = true;
    status = code;
    error = std::move(message);
  }

  bool in_header() const { return format.header && records == 0; }
  std::size_t row_number() const {  // of the current record, data rows from 1
    return format.header ? records : records + 1;
  }
  std::string at_line(std::size_t l) const {
    return name + ":" + std::to_string(l) + ": ";
  }
  std::string column_text(std::size_t column) const {
    std::string text = "column " + std::to_string(column + 1);
    if (column < names.size() && format.header) {
      text += " (" + shown_column_name(names[column]) + ")";
    }
    return text;
  }
  void out_of_memory(std::size_t row) {
    fail(exit_failure,
         name + ": the table needs more memory than --memory allows (" +
             memory_size_text(limit) + "); stopped at row " +
             std::to_string(row));
  }
  // Columns are encoded side by side only when a batch is large enough to
  // pay for starting the threads (a table of a few thousand rows is not).
  unsigned threads_for(const row_batch& b) const {
    return b.rows() * names.size() >= 100000 ? threads : 1;
  }
  // With memory to spare, a batch is encoded while the next one is read.
  void wait_for_encoding() {
    if (!encoding.valid()) return;
    encoding.get();
    encoded += spare->rows();
    spare->clear();
  }
  // LAST: no more rows follow, so nothing could be read meanwhile.
  void flush(bool last = false) {
    wait_for_encoding();
    if (failed || !batch || batch->rows() == 0) return;
    ++batches;
    if (!last && threads > 1 && builder->surely_fits(*batch)) {
      std::swap(batch, spare);
      encoding = std::async(std::launch::async, [this] {
        std::size_t unused = 0;
        builder->add(*spare, unused, threads_for(*spare));
      });
      return;
    }
    std::size_t failed_row = 0;
    if (!builder->add(*batch, failed_row, threads_for(*batch))) {
      out_of_memory(encoded + failed_row + 1);
      return;
    }
    encoded += batch->rows();
    batch->clear();
  }

  std::string place_of_field(std::size_t column) const {
    return in_header() ? "the header, " + column_text(column)
                       : "row " + std::to_string(row_number()) + ", " +
                             column_text(column);
  }
  void field_too_long() {
    fail(exit_failure, at_line(record_line) + "the field in " +
                           place_of_field(field) + " is longer than " +
                           memory_size_text(field_limit) +
                           " bytes, the longest a field may be");
  }
  void too_wide() {
    fail(exit_failure,
         name + " has " + std::to_string(first_fields) + " columns; at most " +
             std::to_string(discovery_column_limit) + " can be searched");
  }

  void on_field(const char* text, std::size_t size) {
    if (failed) return;
    const std::string_view value(text == nullptr ? "" : text,
                                 text == nullptr ? 0 : size);
    if (value.size() > field_limit) {
      field_too_long();
      return;
    }
    if (!builder) {
      // The first record: the columns are not built before it has ended,
      // so only as many as the search takes are kept.
      ++first_fields;
      first_bytes += value.size();
      if (first_fields > discovery_column_limit) {
        ++field;
        return;
      }
      if (limit != 0 && first_bytes > limit / 2) {
        fail(exit_failure,
             at_line(record_line) +
                 (format.header ? std::string("the header") : "row 1") +
                 " needs more memory than --memory allows (" +
                 memory_size_text(limit) + ")");
        return;
      }
    }
    if (!ascii_so_far && !is_utf8(value)) {
      fail(exit_failure,
           at_line(record_line) + "invalid UTF-8 in " +
               (in_header() ? std::string("the header, ")
                            : "row " + std::to_string(row_number()) + ", ") +
               column_text(field));
      return;
    }
    if (in_header()) {
      names.emplace_back(value);
    } else if (!builder) {
      first_record.emplace_back();
      if (!value.empty()) first_record.back() = std::string(value);
    } else if (field < builder->columns()) {
      if (direct) {
        if (!(value.empty() ? builder->add_null(field)
                            : builder->add(field, value))) {
          out_of_memory(row_number());
          return;
        }
      } else if (value.empty()) {
        batch->add_null(field);
      } else {
        batch->add(field, value);
      }
    }
    ++field;
  }

  void start_table(std::size_t columns) {
    // At most one cell per byte; 80 bytes a cell bound its code, its
    // share of the dictionary and the growths of both.
    direct =
        expected_bytes != 0 && expected_bytes <= (std::size_t{1} << 20) &&
        expected_bytes <= (limit - std::min(limit, std::size_t{16} << 20)) / 80;
    builder = std::make_unique<table_builder>(columns, nulls, limit);
    batch = std::make_unique<row_batch>(columns);
    spare = std::make_unique<row_batch>(columns);
  }

  void on_record() {
    if (failed) return;
    if (!builder && first_fields > discovery_column_limit) {
      too_wide();
      return;
    }
    if (in_header()) {
      start_table(names.size());
    } else if (!builder) {
      for (std::size_t c = 0; c < first_record.size(); ++c) {
        names.push_back("C" + std::to_string(c + 1));
      }
      start_table(names.size());
      for (std::size_t c = 0; c < first_record.size(); ++c) {
        bool added = true;
        if (direct) {
          added = first_record[c] ? builder->add(c, *first_record[c])
                                  : builder->add_null(c);
        } else if (first_record[c]) {
          batch->add(c, *first_record[c]);
        } else {
          batch->add_null(c);
        }
        if (!added) {
          out_of_memory(1);
          return;
        }
      }
      first_record.clear();
    } else if (field != builder->columns()) {
      fail(exit_failure,
           at_line(record_line) + "row " + std::to_string(row_number()) +
               " has " + std::to_string(field) +
               (field == 1 ? " field; " : " fields; ") +
               (format.header ? "the header has " : "row 1 has ") +
               std::to_string(builder->columns()));
      return;
    }
    ++records;
    field = 0;
    at_record_start = true;
    // A batch is full by what it holds: its capacity stays once it was
    // full, and every record would then be a batch of its own.
    if (!direct &&
        (batch->rows() >= 16384 || batch->filled >= (std::size_t{8} << 20) ||
         (!encoding.valid() &&  // else the builder is busy, with room
          builder->memory_used() + batch->bytes() > limit))) {
      flush();
    }
    if (progress && (records & 0xFFFF) == 0) progress(records);
  }

  // A whole line of plain fields (unquoted without a quote, or quoted with
  // no quote inside), met between records, is split here: libcsv would give
  // the same fields, at a several times higher cost per byte. False, with
  // nothing done, for any other line, which then goes to libcsv.
  struct span {
    std::size_t begin, size;
    bool quoted;
  };
  std::vector<span> spans;
  bool split_plain_line(std::string_view piece) {
    if (piece.empty() || (piece.back() != '\n' && piece.back() != '\r')) {
      return false;  // the line goes on in the next chunk
    }
    const std::size_t end = piece.size() - 1;
    if (end == 0) return true;  // a blank line
    const char delimiter = format.delimiter;
    spans.clear();
    // Written in place: a span built aside and copied in was stored in
    // pieces and loaded whole, a stall on every field.
    const auto add_span = [this](std::size_t begin, std::size_t size,
                                 bool quoted) {
      span& f = spans.emplace_back();
      f.begin = begin;
      f.size = size;
      f.quoted = quoted;
    };
    std::size_t i = 0;
    for (;;) {
      if (i < end && piece[i] == '"') {
        const void* quote = std::memchr(piece.data() + i + 1, '"', end - i - 1);
        if (quote == nullptr) return false;
        const std::size_t close = static_cast<std::size_t>(
            static_cast<const char*>(quote) - piece.data());
        if (close + 1 < end && piece[close + 1] != delimiter) return false;
        add_span(i + 1, close - i - 1, true);
        i = close + 1;
      } else {
        std::size_t j = i;
        for (; j < end && piece[j] != delimiter; ++j) {
          if (piece[j] == '"') return false;
        }
        add_span(i, j - i, false);
        i = j;
      }
      if (i == end) break;
      ++i;  // past the delimiter; one at the end is followed by an empty field
    }
    for (const span& f : spans) {
      // As libcsv hands them over: an empty unquoted field as no text.
      on_field(f.size == 0 && !f.quoted ? nullptr : piece.data() + f.begin,
               f.size);
    }
    on_record();
    return true;
  }

  static void field_callback(void* text, std::size_t size, void* self) {
    static_cast<state*>(self)->on_field(static_cast<const char*>(text), size);
  }
  static void record_callback(int, void* self) {
    static_cast<state*>(self)->on_record();
  }

  // A NUL byte is refused with its place: text never holds one, and
  // /dev/zero would otherwise be one endless field.
  void parse(std::string_view bytes) {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr) {
      parse_text(bytes);
      return;
    }
    const std::size_t at =
        static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
    parse_text(bytes.substr(0, at));
    if (failed) return;
    if (at_record_start) record_line = line;
    fail(exit_failure, name + ":" + std::to_string(line) + ":" +
                           std::to_string(offset - line_start + 1) +
                           ": a NUL byte in " + place_of_field(field));
  }

  void parse_text(std::string_view bytes) {
    if (ascii_so_far) ascii_so_far = is_ascii(bytes);
    std::size_t pos = 0;
    while (pos < bytes.size() && !failed) {
      // Pieces end after each CR and LF: a record can only end there, so a
      // new record starts at a piece's start, however the input is cut.
      std::size_t end = bytes.size();
      const void* nl = std::memchr(bytes.data() + pos, '\n', end - pos);
      if (nl != nullptr) {
        end = static_cast<std::size_t>(static_cast<const char*>(nl) -
                                       bytes.data()) +
              1;
      }
      const void* cr = std::memchr(bytes.data() + pos, '\r', end - pos);
      if (cr != nullptr) {
        end = static_cast<std::size_t>(static_cast<const char*>(cr) -
                                       bytes.data()) +
              1;
      }
      const std::string_view piece = bytes.substr(pos, end - pos);
      const bool between_records = at_record_start;  // and so is libcsv
      if (at_record_start &&
          piece.find_first_not_of("\r\n") != std::string_view::npos) {
        record_line = line;
        at_record_start = false;
      }
      const std::size_t parsed =
          between_records && split_plain_line(piece)
              ? piece.size()
              : csv_parse(&parser, piece.data(), piece.size(), field_callback,
                          record_callback, this);
      if (failed) return;
      // libcsv holds the field it is in: refused before it grows further.
      if (parser.entry_pos > field_limit) {
        field_too_long();
        return;
      }
      if (parsed < piece.size()) {
        const std::size_t column = offset + parsed - line_start + 1;
        const char c = piece[parsed];
        fail(exit_failure,
             name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                 ": malformed CSV: " +
                 (c == '"'
                      ? std::string("'\"' inside an unquoted field "
                                    "(quote the field, double the "
                                    "quote)")
                      : byte_text(c) + " after the closing quote of a field"));
        return;
      }
      offset += piece.size();
      if (piece.back() == '\n') {
        ++line;
        line_start = offset;
      }
      pos = end;
    }
  }
};

csv_reader::csv_reader(std::string name, const csv_format& format,
                       null_rule nulls, std::size_t memory_limit,
                       unsigned threads)
    : state_(std::make_unique<state>()) {
  state_->threads = threads;
  state_->name = std::move(name);
  state_->format = format;
  state_->nulls = nulls;
  state_->limit = memory_limit;
  state_->field_limit = csv_field_limit_for(memory_limit);
  csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL);
  csv_set_space_func(&state_->parser, no_space);
  // libcsv grows a field's buffer by this much at a time: its default of
  // 128 bytes makes a field of megabytes cost a copy per 128 bytes.
  csv_set_blk_size(&state_->parser, std::size_t{1} << 20);
  csv_set_delim(&state_->parser, static_cast<unsigned char>(format.delimiter));
}

csv_reader::~csv_reader() {
  if (state_->encoding.valid()) state_->encoding.wait();
  csv_free(&state_->parser);
}

void csv_reader::on_rows(std::function<void(std::size_t)> progress) {
  state_->progress = std::move(progress);
}

std::size_t csv_reader::batches() const { return state_->batches; }

std::size_t csv_reader::rows_read() const {
  if (!state_->builder) return 0;
  if (state_->direct) return state_->builder->rows();
  return state_->encoded + state_->batch->rows() + state_->spare->rows();
}

void csv_reader::expect(std::size_t bytes) { state_->expected_bytes = bytes; }

bool csv_reader::feed(std::string_view bytes) {
  state& s = *state_;
  if (s.failed) return false;
  if (!s.head_settled) {
    // A byte order mark may arrive split over several chunks.
    const std::size_t take =
        std::min<std::size_t>(3 - s.head.size(), bytes.size());
    s.head.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (s.head.size() < 3 &&
        std::string_view("\xEF\xBB\xBF").substr(0, s.head.size()) == s.head) {
      return true;  // could still be one
    }
    s.head_settled = true;
    if (s.head == "\xEF\xBB\xBF") {
      s.offset = 3;  // columns still count from the line's first byte
    } else {
      s.parse(s.head);
    }
  }
  s.parse(bytes);
  return !s.failed;
}

csv_outcome csv_reader::finish() {
  state& s = *state_;
  csv_outcome out;
  if (!s.failed && !s.head_settled) {
    s.head_settled = true;
    s.parse(s.head);
  }
  if (!s.failed && csv_fini(&s.parser, state::field_callback,
                            state::record_callback, &s) != 0) {
    s.fail(exit_incomplete_input,
           s.name + ":" + std::to_string(s.line) + ":" +
               std::to_string(s.offset - s.line_start + 1) +
               ": the input ends inside a quoted field of " +
               (s.in_header() ? std::string("the header")
                              : "row " + std::to_string(s.row_number())) +
               " (line " + std::to_string(s.record_line) + ")");
  }
  s.flush(true);
  s.wait_for_encoding();
  if (!s.failed && !s.builder) {
    s.fail(exit_failure,
           s.name + ": empty file" +
               (s.format.header ? ": no header row" : ": no rows"));
  }
  if (s.failed) {
    out.status = s.status;
    out.error = s.error;
    return out;
  }
  out.ok = true;
  out.table.names = std::move(s.names);
  out.table.types = s.builder->types();
  out.table.cells =
      s.builder->finish(s.format.keep_values ? &out.table.values : nullptr);
  return out;
}

csv_outcome read_csv_text(std::string_view text, const std::string& name,
                          const csv_format& format, null_rule nulls,
                          std::size_t memory_limit) {
  csv_reader reader(name, format, nulls, memory_limit);
  reader.feed(text);
  return reader.finish();
}

csv_outcome read_csv_file(const std::string& file, const csv_format& format,
                          null_rule nulls, std::size_t memory_limit,
                          const std::function<void(std::size_t)>& progress,
                          unsigned threads) {
  const bool standard_input = file == "-";
  const std::string name = standard_input ? "<stdin>" : file;
  csv_outcome failure;
  failure.status = exit_failure;
  std::FILE* in = standard_input ? stdin : std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    failure.error =
        "cannot read " + printable(name) + ": " + std::strerror(errno);
    return failure;
  }
  csv_reader reader(printable(name), format, nulls, memory_limit, threads);
  reader.on_rows(progress);
  struct stat status {};
  if (!standard_input && ::fstat(::fileno(in), &status) == 0 &&
      S_ISREG(status.st_mode) && status.st_size > 0) {
    reader.expect(static_cast<std::size_t>(status.st_size));
  }
  // Not zeroed: a small file touches only the pages it fills.
  constexpr std::size_t buffer_size = std::size_t{1} << 20;
  const std::unique_ptr<char[]> buffer(new char[buffer_size]);
  bool fed = true;
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, buffer_size, in);
    if (interrupted()) {
      if (!standard_input) std::fclose(in);
      failure.error = "interrupted";
      return failure;
    }
    if (got > 0 && !reader.feed(std::string_view(buffer.get(), got))) {
      fed = false;
      break;
    }
    if (got < buffer_size) break;
  }
  const bool read_error = fed && std::ferror(in) != 0;
  const int saved = errno;
  if (!standard_input) std::fclose(in);
  if (read_error) {
    failure.error =
        "cannot read " + printable(name) + ": " + std::strerror(saved);
    return failure;
  }
  return reader.finish();
}

}  // namespace fdkeys
