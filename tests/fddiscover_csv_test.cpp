// The CSV reader: what RFC 4180 allows is read as meant, every fault is
// refused with its place, and the way the input is cut into chunks changes
// nothing.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "discovery/sources/csv_reader.h"

namespace {

using fdkeys::csv_format;
using fdkeys::csv_outcome;
using fdkeys::null_rule;

// 2^30 bytes, far more than the small tables below take up, so the limit decides no result except
// where a test passes its own.
constexpr std::size_t kPlenty = std::size_t{1} << 30;

// Each column's codes renamed in order of first use: "0 1 0" says rows 1
// and 3 are equal there, whatever the codes.
std::string pattern(const std::vector<std::uint32_t>& codes) {
  // Maps a code to its place in the order of first use.
  std::unordered_map<std::uint32_t, std::size_t> seen;
  std::string out;
  for (std::uint32_t c : codes) {
    // emplace leaves an entry that is already there alone and returns it, so a repeated code gets
    // its first number back. The size is taken before the insertion, so new codes are numbered 0,
    // 1, 2. Codes 7 4 7 give "0 1 0".
    const std::size_t i = seen.emplace(c, seen.size()).first->second;
    if (!out.empty()) out += ' ';
    out += std::to_string(i);
  }
  return out;
}

// Names, then each column's pattern: "a,b | 0 1 | 0 0".
std::string shape(const csv_outcome& r) {
  // A refusal is turned into text too, status and message together, so one string comparison
  // covers both outcomes and the expected place in the input is checked to the character.
  if (!r.ok) return "status " + std::to_string(r.status) + ": " + r.error;
  std::string out;
  for (const std::string& n : r.table.names)
    out += (out.empty() ? "" : ",") + n;
  // A column without rows still adds its " | ", which is why a header of three names alone gives
  // "a,b,c |  |  | ".
  for (const auto& column : r.table.cells.columns)
    out += " | " + pattern(column);
  return out;
}

csv_outcome read(const std::string& text, const csv_format& format = {},
                 null_rule nulls = null_rule::equal,
                 std::size_t limit = kPlenty) {
  // "t.csv" is only the name that messages begin with; no file is opened here.
  return fdkeys::read_csv_text(text, "t.csv", format, nulls, limit);
}

// One case serves two tests, read whole and read in chunks, so its expected text must hold for
// both. The cases are written by position: one that sets nulls has to write out delimiter and
// header before it.
struct csv_case {
  const char* why;
  std::string input;
  std::string expected;  // shape()
  char delimiter = ',';
  bool header = true;
  null_rule nulls = null_rule::equal;
};

const csv_case csv_cases[] = {
    {"quoted delimiter, doubled quote and line break are one value each",
     "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"x,y\",\"two\nlines\"\nx,y\n",
     "a,b | 0 0 1 | 0 1 2"},
    {"CRLF and LF alike, last line without a break", "a,b\r\n1,2\r\n1,3\n2,3",
     "a,b | 0 0 1 | 0 1 1"},
    {"blanks are data", "a\nx\n x\nx \n", "a | 0 1 2"},
    {"a quoted value equals the same value unquoted", "a\n\"x\"\nx\n",
     "a | 0 0"},
    {"empty fields are NULL, equal to each other", "a,b\n,1\n\"\",2\nx,3\n",
     "a,b | 0 0 1 | 0 1 2"},
    {"under --nulls distinct every NULL is new", "a,b\n,1\n,1\nx,1\n",
     "a,b | 0 1 2 | 0 0 0", ',', true, null_rule::distinct},
    {"NULL differs from the text NULL", "a,b\n,1\nNULL,1\n,1\n",
     "a,b | 0 1 0 | 0 0 0"},
    {"blank lines are skipped", "a,b\n\n1,2\n\r\n1,2\n\n", "a,b | 0 0 | 0 0"},
    {"byte order mark dropped", "\xEF\xBB\xBFid,x\n1,2\n", "id,x | 0 | 0"},
    {"delimiter", "a;b\n1,5;2\n", "a,b | 0 | 0", ';'},
    {"tab delimiter, comma is data", "a\tb\n1,5\t2\n", "a,b | 0 | 0", '\t'},
    {"no header: C1..Cn, first row is data", "1,2\n1,3\n", "C1,C2 | 0 0 | 0 1",
     ',', false},
    {"header only: no rows", "a,b,c\n", "a,b,c |  |  | "},
    {"header names kept as written", "order no,Größe,\n1,2,3\n",
     "order no,Größe, | 0 | 0 | 0"},
    {"empty file", "", "status 2: t.csv: empty file: no header row"},
    {"only blank lines", "\n\r\n\n",
     "status 2: t.csv: empty file: no header row"},
    {"empty file without header", "", "status 2: t.csv: empty file: no rows",
     ',', false},
    {"short row", "a,b,c\n1,2,3\n1,2\n",
     "status 2: t.csv:3: row 2 has 2 fields; the header has 3"},
    {"long row, its line after a multi-line field", "a,b\n\"1\n2\",3\n4,5,6\n",
     "status 2: t.csv:4: row 2 has 3 fields; the header has 2"},
    {"ragged without header", "1,2\n3\n",
     "status 2: t.csv:2: row 2 has 1 field; row 1 has 2", ',', false},
    {"quote inside an unquoted field", "a,b\n1,x\"y\n",
     "status 2: t.csv:2:4: malformed CSV: '\"' inside an unquoted field "
     "(quote the field, double the quote)"},
    {"text after a closing quote", "a,b\n1,\"x\"y\n",
     "status 2: t.csv:2:6: malformed CSV: 'y' after the closing quote of a "
     "field"},
    {"blank after a closing quote", "a\n\"x\" \n",
     "status 2: t.csv:2:4: malformed CSV: ' ' after the closing quote of a "
     "field"},
    {"input ends inside a quoted field", "a,b\n1,\"open\nstill open\n",
     "status 1: t.csv:4:1: the input ends inside a quoted field of row 1 "
     "(line 2)"},
    {"invalid UTF-8: a lone continuation byte", "a,b\n1,\x80\n",
     "status 2: t.csv:2: invalid UTF-8 in row 1, column 2 (b)"},
    {"invalid UTF-8: overlong form", "a\nok\n\xC0\xAF\n",
     "status 2: t.csv:3: invalid UTF-8 in row 2, column 1 (a)"},
    {"invalid UTF-8: a surrogate", "a\n\xED\xA0\x80\n",
     "status 2: t.csv:2: invalid UTF-8 in row 1, column 1 (a)"},
    {"invalid UTF-8: cut short at the end of a field", "a,b\n\xE2\x82,x\n",
     "status 2: t.csv:2: invalid UTF-8 in row 1, column 1 (a)"},
    {"invalid UTF-8 in the header", "a,\xFF\n",
     "status 2: t.csv:1: invalid UTF-8 in the header, column 2"},
    {"quoted fields, the last one empty, and a delimiter at the end",
     "a,b,c\n\"x\",\"\"\n\"x\",,\n",
     "status 2: t.csv:2: row 1 has 2 fields; the header has 3"},
    {"plain quoted fields and empty ones",
     "a,b,c\n\"x\",\"\",\n\"x\",,\"\"\nx,y,\n",
     "a,b,c | 0 0 0 | 0 0 1 | 0 0 0"},
    {"a doubled quote after a plain start, then a quote unquoted",
     "a,b\n\"x\",\"y\"\"\"\n\"x\",y\"\n",
     "status 2: t.csv:3:6: malformed CSV: '\"' inside an unquoted field "
     "(quote the field, double the quote)"},
    {"a quote right after a closing one", "a\n\"x\"\"\n",
     "status 1: t.csv:3:1: the input ends inside a quoted field of row 1 "
     "(line 2)"},
};

csv_format format_of(const csv_case& c) {
  csv_format format;
  format.delimiter = c.delimiter;
  format.header = c.header;
  return format;
}

// What `reader` makes of `text` fed `size` bytes at a time, to its end or
// to the first fault.
std::string fed_in_pieces(fdkeys::csv_reader& reader, std::string_view text,
                          std::size_t size) {
  for (std::size_t at = 0; at < text.size(); at += size) {
    if (!reader.feed(text.substr(at, size))) break;
  }
  return shape(reader.finish());
}

TEST(CsvReader, ReadsAndRefusesAsRfc4180Says) {
  for (const csv_case& c : csv_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shape(read(c.input, format_of(c), c.nulls)), c.expected);
  }
}

// The reader is fed in chunks of any size (a pipe delivers what it has):
// one byte at a time must give exactly what the whole text gives, places
// in messages included.
TEST(CsvReader, ChunksChangeNothing) {
  for (const csv_case& c : csv_cases) {
    SCOPED_TRACE(c.why);
    const std::size_t sizes[] = {1, 2, 3, 7};
    for (std::size_t size : sizes) {
      fdkeys::csv_reader reader("t.csv", format_of(c), c.nulls, kPlenty);
      EXPECT_EQ(fed_in_pieces(reader, c.input, size), c.expected)
          << "chunks of " << size;
    }
  }
}

// An input whose size is known and small is encoded cell by cell as it is
// read, with no batches: the same tables and the same messages.
TEST(CsvReader, SmallKnownInputsReadCellByCell) {
  for (const csv_case& c : csv_cases) {
    SCOPED_TRACE(c.why);
    for (std::size_t size : {std::size_t{1}, c.input.size() + 1}) {
      fdkeys::csv_reader reader("t.csv", format_of(c), c.nulls, kPlenty);
      reader.expect(c.input.size() + 1);
      EXPECT_EQ(fed_in_pieces(reader, c.input, size), c.expected)
          << "chunks of " << size;
    }
  }
}

// Whole lines of plain fields are split without libcsv; fed a byte at a
// time, every line goes through libcsv. Seeded texts of delimiters, quotes,
// line breaks, blanks and UTF-8 read the same both ways, messages included.
TEST(CsvReader, PlainLinesReadAsTheParserReadsThem) {
  const char* const pieces[] = {"a",    "b",        ",",    "\"",
                                "\"\"", "\n",       "\r\n", "\r",
                                " ",    "\xC3\xA9", "\xC3", "x,\"y\""};
  std::mt19937 rng(4180);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length =
        std::uniform_int_distribution<std::size_t>(0, 24)(rng);
    for (std::size_t i = 0; i < length; ++i)
      text += pieces[std::uniform_int_distribution<std::size_t>(
          0, std::size(pieces) - 1)(rng)];
    csv_format format;
    format.header = round % 2 == 0;
    fdkeys::csv_reader bytewise("t.csv", format, null_rule::equal, kPlenty);
    ASSERT_EQ(shape(read(text, format)), fed_in_pieces(bytewise, text, 1))
        << "text: " << text;
  }
}

TEST(CsvReader, FieldOfTenMegabytes) {
  const std::string big(std::size_t{10} << 20, 'x');
  // The same 10485760 bytes come once quoted and once bare and must count as one value, hence 0 0
  // 1 in column a.
  const csv_outcome r = read("a,b\n\"" + big + "\",1\n" + big + ",2\ny,3\n");
  EXPECT_EQ(shape(r), "a,b | 0 0 1 | 0 1 2");
}

TEST(CsvReader, RefusesWhatExceedsTheMemoryLimit) {
  std::string text = "a,b\n";
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",x\n";
  EXPECT_TRUE(read(text, {}, null_rule::equal, 1 << 20).ok);
  const csv_outcome r = read(text, {}, null_rule::equal, 32 << 10);
  EXPECT_EQ(shape(r),
            "status 2: t.csv: the table needs more memory than --memory "
            "allows (32K); stopped at row 1025");
}

// Batches of rows are encoded column by column, on several threads and
// while the next batch is read: the codes must be those of one thread.
TEST(CsvReader, ThreadsChangeNothing) {
  std::string text = "a,b,c,d,e\n";
  for (int i = 0; i < 70000; ++i) {
    // The columns differ in how values repeat: 977 values, all different, NULL in every fifth row,
    // 40000 values whose first repeat comes late, and seven quoted ones holding a delimiter and a
    // doubled quote. For i = 8 the line is 8,8,2,x8,"q,""1".
    text += std::to_string(i % 977) + "," + std::to_string(i) + "," +
            (i % 5 == 0 ? "" : std::to_string(i % 3)) + ",x" +
            std::to_string(i % 40000) + ",\"q,\"\"" + std::to_string(i % 7) +
            "\"\n";
  }
  const csv_outcome one = read(text);
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    fdkeys::csv_reader reader("t.csv", {}, nulls, kPlenty, 4);
    for (std::size_t at = 0; at < text.size(); at += 65536) {
      // A refusal ends the test here, since there would be no table left to compare.
      ASSERT_TRUE(reader.feed(std::string_view(text).substr(at, 65536)));
    }
    const csv_outcome many = reader.finish();
    ASSERT_TRUE(many.ok) << many.error;
    EXPECT_EQ(many.table.cells.rows, 70000u);
    // With equal NULLs the codes themselves must match, not just which rows are equal. With
    // distinct NULLs the comparison goes through shape(), which asks for the same pattern and lets
    // the code numbers differ.
    if (nulls == null_rule::equal) {
      EXPECT_EQ(many.table.cells.columns, one.table.cells.columns);
    } else {
      EXPECT_EQ(shape(many), shape(read(text, {}, null_rule::distinct)));
    }
  }
}

// A batch is full by the rows or bytes it holds, not by the room its
// buffers keep once cleared: a wide table of 19 MB is a few batches, not
// one per row (each of which cost a thread start on several threads).
TEST(CsvReader, WideRowsFillBatchesByWhatTheyHold) {
  const std::string value(40, 'v');
  std::string text;
  for (int c = 0; c < 100; ++c)
    text += (c == 0 ? "c" : ",c") + std::to_string(c);
  text += "\n";
  for (int i = 0; i < 4000; ++i) {
    for (int c = 0; c < 100; ++c)
      text += (c == 0 ? "" : ",") + value + std::to_string((i + c) % 50);
    text += "\n";
  }
  fdkeys::csv_reader reader("t.csv", {}, null_rule::equal, kPlenty, 2);
  for (std::size_t at = 0; at < text.size(); at += 65536)
    ASSERT_TRUE(reader.feed(std::string_view(text).substr(at, 65536)));
  const std::size_t batches = reader.batches();
  const csv_outcome r = reader.finish();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.table.cells.rows, 4000u);
  EXPECT_LE(batches, 4u);
}

// Codes are kept in a byte while a column has at most 256 of them, then in
// 16 bits, then 32: the columns cross each bound (by 1, 257, 65,537 and
// 70,000 values, NULLs among them), cell by cell and in batches, and must
// keep telling exactly the equal cells.
TEST(TableBuilder, CodesSurviveEachWidening) {
  constexpr std::size_t rows = 70000;
  const auto value = [](std::size_t c, std::size_t r) -> std::string {
    switch (c) {
      case 0:
        return r % 1000 == 999 ? "" : std::to_string(r % 257);
      case 1:
        return r % 7 == 3 ? "" : std::to_string(r % 65537);
      case 2:
        return std::to_string(r);
      default:
        return "x";
    }
  };
  for (const null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    std::vector<std::string> want(4);
    for (std::size_t c = 0; c < 4; ++c) {
      std::vector<std::uint32_t> ids(rows);
      std::unordered_map<std::string, std::uint32_t> seen;
      for (std::size_t r = 0; r < rows; ++r) {
        std::string v = value(c, r);
        if (v.empty())
          v = nulls == null_rule::equal ? std::string(1, '\0')
                                        : '\0' + std::to_string(r);
        ids[r] = seen.emplace(v, static_cast<std::uint32_t>(seen.size()))
                     .first->second;
      }
      want[c] = pattern(ids);
    }
    for (const unsigned threads : {0U, 1U, 4U}) {  // 0: cell by cell
      SCOPED_TRACE(threads);
      fdkeys::table_builder builder(4, nulls, kPlenty);
      fdkeys::row_batch batch(4);
      for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
          const std::string v = value(c, r);
          if (threads == 0) {
            ASSERT_TRUE(v.empty() ? builder.add_null(c) : builder.add(c, v));
          } else if (v.empty()) {
            batch.add_null(c);
          } else {
            batch.add(c, v);
          }
        }
        if (threads != 0 && (batch.rows() == 16384 || r + 1 == rows)) {
          std::size_t failed_row = 0;
          ASSERT_TRUE(builder.add(batch, failed_row, threads));
          batch.clear();
        }
      }
      const fdkeys::encoded_table t = builder.finish();
      ASSERT_EQ(t.rows, rows);
      for (std::size_t c = 0; c < 4; ++c)
        EXPECT_EQ(pattern(t.columns[c]), want[c]) << c;
    }
  }
}

TEST(CsvReader, UnreadableFile) {
  const csv_outcome missing = fdkeys::read_csv_file(
      "/nonexistent/t.csv", {}, null_rule::equal, kPlenty, nullptr);
  EXPECT_EQ(shape(missing),
            "status 2: cannot read /nonexistent/t.csv: No such file or "
            "directory");
  // On Linux a directory can be opened for reading and the error comes only with the first read,
  // so this takes another path than the missing file but must end in the same form of message.
  const csv_outcome directory = fdkeys::read_csv_file(
      FDKEYS_TEST_DIR, {}, null_rule::equal, kPlenty, nullptr);
  EXPECT_EQ(shape(directory), std::string("status 2: cannot read ") +
                                  FDKEYS_TEST_DIR + ": Is a directory");
}

TEST(Utf8, AcceptsEveryLengthAndRefusesBeyondTheRange) {
  // One character of each length, from one byte to four.
  EXPECT_TRUE(fdkeys::is_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
  // The length is given because the literal holds a zero byte: without it the string would end
  // after "nul" and the test would miss the point.
  EXPECT_TRUE(fdkeys::is_utf8(std::string("nul\0byte", 8)));
  // The last valid sequence is F4 8F BF BF, so a second byte of 90 is the first value beyond it.
  EXPECT_FALSE(fdkeys::is_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  // These bytes would stand for U+07FF, which fits in two bytes; three-byte forms start at E0 A0
  // 80.
  EXPECT_FALSE(fdkeys::is_utf8("\xE0\x9F\xBF"));      // overlong 3-byte
  EXPECT_FALSE(fdkeys::is_utf8("\xF0\x9F\x98"));      // cut short
}

}  // namespace
