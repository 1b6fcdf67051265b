// notation_reader.cpp - Letters and names: tokens, dependencies, braces text.
//
// One tokenizer and one parser serve both notations: a word is a run of
// letters (non-ASCII ones too), digits, '_' and '-', or any name in double
// quotes ("Order Date", a '"' inside doubled); '#' starts a comment that
// runs to the end of its line. The letters notation then asks each word to
// be capitals only and splits it into letters, the names notation maps each
// name to a notation name by the engine's rule, keeping the name as written
// for the report.

#include "analysis/notation_reader.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "analysis/notation_chars.h"
#include "analysis/notation_warnings.h"
#include "engine/notation_names.h"
#include "library/program.h"  // is_control_byte

namespace fdkeys {

namespace {

// A word as the one-line notices show it: at most 80 characters (the
// library's cut of a name), then "...".
std::string shortened_word(std::string_view word) {
  constexpr std::size_t kShown = 80;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kShown) return std::string(word.substr(0, i)) + "...";
  }
  return std::string(word);
}

constexpr std::string_view kRightArrow = "\xE2\x86\x92";  // U+2192
constexpr std::string_view kEmptySet = "\xE2\x88\x85";    // U+2205

enum class token_kind { word, arrow, comma, empty };

// Views into the input (10^6 dependencies make about 10^7 tokens): only a
// quoted name with a doubled '"' keeps its own copy, in the tokens' store.
struct token {
  token(token_kind k, std::size_t position, std::string_view bytes,
        std::string_view word = {}, bool in_quotes = false)
      : kind(k), at(position), text(bytes), name(word), quoted(in_quotes) {}
  token_kind kind;
  std::size_t at;  // byte offset of its first byte
  std::string_view text;
  std::string_view name;  // a word: the name it stands for, quotes undone
  bool quoted = false;    // a word written in double quotes
};

struct token_list {
  std::vector<token> tokens;  // the statement being read
  std::vector<token> columns;
  std::deque<std::string> unquoted;  // names whose quotes held a '"'
};

constexpr std::string_view kColumnsComment = "# columns:";

// Where reading stopped and why; the position is a byte offset.
struct read_error {
  std::size_t at;
  std::string message;
};

bool starts_with(std::string_view text, std::size_t at, std::string_view s) {
  return text.substr(at, s.size()) == s;
}

bool is_arrow_at(std::string_view text, std::size_t at) {
  return starts_with(text, at, "->") || starts_with(text, at, "=>") ||
         starts_with(text, at, kRightArrow);
}

std::size_t arrow_length(std::string_view text, std::size_t at) {
  return starts_with(text, at, kRightArrow) ? kRightArrow.size() : 2;
}

bool is_word_byte(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= '0' && c <= '9') || c == '_') {
    return true;
  }
  if (c >= 0x80) {
    return !starts_with(text, at, kRightArrow) &&
           !starts_with(text, at, kEmptySet);
  }
  return c == '-' && !starts_with(text, at, "->");
}

bool is_capitals(std::string_view word) {
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The tokens up to the closing '.' or the end, handed to `end_statement`
// a statement (the tokens between line breaks or ';') at a time; an error
// for a byte no notation reads there.
// `columns` receives the names of a "# columns:" line, which gives the
// order of a table's columns.
template <class EndStatement>
std::optional<read_error> tokenize(std::string_view text, token_list& list,
                                   EndStatement& end_statement) {
  std::vector<token>& tokens = list.tokens;
  std::vector<token>& columns = list.columns;
  const auto statement_ends = [&] {
    end_statement(tokens);
    tokens.clear();
  };
  std::size_t i = 0;
  std::vector<token>* out = &tokens;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      out = &tokens;
      statement_ends();
      ++i;
    } else if (c == '#' && out == &tokens) {
      if (starts_with(text, i, kColumnsComment) && columns.empty()) {
        out = &columns;
        i += kColumnsComment.size();
      } else {
        while (i < text.size() && text[i] != '\n') ++i;
      }
    } else if (c == '"') {
      const std::size_t start = i;
      bool doubled = false;
      for (++i;; ++i) {
        if (i >= text.size()) {
          return read_error{start,
                            "a name in double quotes needs its closing '\"'"};
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (is_control_byte(byte)) {
          return read_error{i, quoted_byte(text[i]) +
                                   " in a name: a quoted name holds no "
                                   "control character"};
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            doubled = true;
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
      if (i - start == 2) {
        return read_error{start, "\"\" is an empty name"};
      }
      std::string_view name = text.substr(start + 1, i - start - 2);
      if (doubled) {
        std::string& undone = list.unquoted.emplace_back();
        for (std::size_t k = 0; k < name.size(); ++k) {
          undone += name[k];
          if (name[k] == '"') ++k;
        }
        name = undone;
      }
      out->push_back(
          {token_kind::word, start, text.substr(start, i - start), name, true});
    } else if (is_blank(c)) {
      ++i;
    } else if (is_arrow_at(text, i)) {
      const std::size_t length = arrow_length(text, i);
      out->push_back({token_kind::arrow, i, text.substr(i, length)});
      i += length;
    } else if (starts_with(text, i, kEmptySet)) {
      tokens.push_back({token_kind::empty, i, text.substr(i, 3)});
      i += kEmptySet.size();
    } else if (c == '{') {
      std::size_t close = i + 1;
      while (close < text.size() && is_blank(text[close]) &&
             text[close] != '\n') {
        ++close;
      }
      if (close >= text.size() || text[close] != '}') {
        return read_error{
            i,
            "'{' starts a set in braces: here sets are written without "
            "them (A,B -> C), the empty set as {} or \xE2\x88\x85; "
            "write every set in braces ({A,B} -> {C}) or none"};
      }
      tokens.push_back({token_kind::empty, i, text.substr(i, close + 1 - i)});
      i = close + 1;
    } else if (c == ',') {
      out->push_back({token_kind::comma, i, text.substr(i, 1)});
      ++i;
    } else if (c == ';') {
      statement_ends();
      ++i;
    } else if (c == '.') {
      for (std::size_t rest = i + 1; rest < text.size(); ++rest) {
        if (!is_blank(text[rest])) {
          return read_error{rest,
                            "text after the closing '.': the '.' ends the "
                            "dependencies (separate them with ';', ',' or a "
                            "line break)"};
        }
      }
      statement_ends();
      return std::nullopt;
    } else if (is_word_byte(text, i)) {
      const std::size_t start = i;
      while (i < text.size() && is_word_byte(text, i)) ++i;
      const std::string_view word = text.substr(start, i - start);
      out->push_back({token_kind::word, start, word, word});
    } else {
      return read_error{
          i, quoted_byte(c) +
                 " is not part of a dependency: expected a name, ',', '->', "
                 "';', a line break or the closing '.'"};
    }
  }
  statement_ends();
  return std::nullopt;
}

// The words of every side, one after another, so that a side is a range
// of them and 10^6 dependencies make no 2*10^6 vectors.
using word_list = std::vector<token>;

struct side {
  std::size_t first = 0;  // [first, last) in the word list; empty: the
  std::size_t last = 0;   // empty set
  std::size_t at = 0;     // where it starts, for messages
  std::size_t size() const { return last - first; }
};

struct parsed_dependency {
  side lhs;
  side rhs;
};

struct parsed_text {
  word_list words;
  std::vector<parsed_dependency> dependencies;
};

// A side's words, for range-for.
struct side_words {
  const token* first;
  const token* last;
  const token* begin() const { return first; }
  const token* end() const { return last; }
};

side_words words_of(const parsed_text& parsed, const side& s) {
  const token* base = parsed.words.data();
  return {base + s.first, base + s.last};
}

// Tokens [first, last) of one side: words apart by commas or blanks, or
// the empty set alone.
std::optional<read_error> read_side(const std::vector<const token*>& tokens,
                                    std::size_t first, std::size_t last,
                                    std::size_t arrow_at, bool left,
                                    word_list& words, side& out) {
  if (first == last) {
    return read_error{arrow_at,
                      left ? "missing left side before the arrow (write the "
                             "empty set as {} or \xE2\x88\x85)"
                           : "missing right side after the arrow (write the "
                             "empty set as {} or \xE2\x88\x85)"};
  }
  out.at = tokens[first]->at;
  out.first = out.last = words.size();
  if (tokens[first]->kind == token_kind::empty) {
    if (last - first == 1) return std::nullopt;
    return read_error{tokens[first + 1]->at,
                      "the empty set stands alone on its side of the arrow"};
  }
  bool want_word = true;
  for (std::size_t i = first; i < last; ++i) {
    const token& t = *tokens[i];
    if (t.kind == token_kind::word) {
      words.push_back(t);
      ++out.last;
      want_word = false;
    } else if (t.kind == token_kind::comma && !want_word) {
      want_word = true;
    } else if (t.kind == token_kind::comma) {
      return read_error{t.at, "',' where a name was expected"};
    } else {
      return read_error{t.at,
                        "the empty set stands alone on its side of the arrow"};
    }
  }
  if (want_word) {
    return read_error{tokens[last - 1]->at, "',' where a name was expected"};
  }
  return std::nullopt;
}

// One statement (the tokens between line breaks or ';'): one dependency,
// or several apart by a single ',' each.
std::optional<read_error> read_statement(
    const std::vector<const token*>& tokens, std::vector<std::size_t>& arrows,
    parsed_text& out) {
  arrows.clear();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i]->kind == token_kind::arrow) arrows.push_back(i);
  }
  if (arrows.empty()) {
    return read_error{tokens.front()->at,
                      "expected '->' between the two sides of a dependency "
                      "(A,B -> C)"};
  }
  std::size_t left_first = 0;
  for (std::size_t k = 0; k < arrows.size(); ++k) {
    std::size_t right_last = tokens.size();
    std::size_t next_left = tokens.size();
    if (k + 1 < arrows.size()) {
      std::vector<std::size_t> commas;
      for (std::size_t i = arrows[k] + 1; i < arrows[k + 1]; ++i) {
        if (tokens[i]->kind == token_kind::comma) commas.push_back(i);
      }
      if (commas.empty()) {
        return read_error{tokens[arrows[k + 1]]->at,
                          "a second arrow in one dependency: separate "
                          "dependencies with ';', ',' or a line break"};
      }
      if (commas.size() > 1) {
        return read_error{tokens[commas.front()]->at,
                          "',' is ambiguous here: it may end the dependency "
                          "or go on with its right side; separate "
                          "dependencies with ';' or a line break"};
      }
      right_last = commas.front();
      next_left = commas.front() + 1;
    } else if (tokens.back()->kind == token_kind::comma &&
               tokens.size() - 1 > arrows[k] + 1) {
      right_last = tokens.size() - 1;  // "A -> B," before a line break
    }
    parsed_dependency d;
    if (auto e = read_side(tokens, left_first, arrows[k], tokens[arrows[k]]->at,
                           true, out.words, d.lhs)) {
      return e;
    }
    if (auto e = read_side(tokens, arrows[k] + 1, right_last,
                           tokens[arrows[k]]->at, false, out.words, d.rhs)) {
      return e;
    }
    out.dependencies.push_back(d);
    left_first = next_left;
  }
  return std::nullopt;
}

// Reads each statement as the tokenizer ends it, up to the first error.
struct statement_reader {
  explicit statement_reader(parsed_text& parsed) : out(parsed) {}
  void operator()(const std::vector<token>& tokens) {
    if (error || tokens.empty()) return;
    statement.clear();
    for (const token& t : tokens) statement.push_back(&t);
    error = read_statement(statement, arrows, out);
  }
  parsed_text& out;
  std::optional<read_error> error;
  std::vector<const token*> statement;
  std::vector<std::size_t> arrows;
};

// The same outside quoted names and comments: a '{' there starts no set.
// Only a text holding a '"' or a '#' can tell the two apart, so every
// other text is read as it always was.
bool has_braced_set_outside_names(std::string_view text) {
  if (text.find_first_of("\"#") == std::string_view::npos) {
    return has_braced_set(text);
  }
  std::string outside(text);
  bool quoted = false;
  bool comment = false;
  for (char& c : outside) {
    if (comment) {
      if (c == '\n')
        comment = false;
      else
        c = ' ';
    } else if (quoted) {
      if (c == '"') quoted = false;
      c = ' ';
    } else if (c == '"') {
      quoted = true;
      c = ' ';
    } else if (c == '#') {
      comment = true;
      c = ' ';
    }
  }
  return has_braced_set(outside);
}

// An arrow with a name written right beside it, outside braces: the
// dependency there is not in braces.
std::optional<std::size_t> unbraced_arrow(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_arrow_at(text, i)) continue;
    std::size_t before = i;
    while (before > 0 && is_blank(text[before - 1])) --before;
    std::size_t after = i + arrow_length(text, i);
    while (after < text.size() && is_blank(text[after])) ++after;
    if ((before > 0 && is_word_byte(text, before - 1)) ||
        (after < text.size() && is_word_byte(text, after))) {
      return i;
    }
  }
  return std::nullopt;
}

bool has_arrow(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_arrow_at(text, i)) return true;
  }
  return false;
}

// Whether the braces reader reads the text to its closing '.'. Without a
// '{' it looks for a set to the end and fails, unless the text opens with
// that '.'; only a text with braces is worth its whole scan.
bool braces_reader_completes(std::string_view text) {
  if (text.find('{') != std::string_view::npos) {
    return scan_notation(text).complete;
  }
  for (const char c : text) {
    if (!is_blank(c)) return c == '.';
  }
  return false;
}

class position_finder {
 public:
  explicit position_finder(std::string_view text) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') line_starts_.push_back(i + 1);
    }
  }
  void place(std::size_t at, notation_reading& reading) const {
    const auto line =
        std::upper_bound(line_starts_.begin(), line_starts_.end(), at) -
        line_starts_.begin();
    reading.line = static_cast<std::size_t>(line);
    reading.column = at - line_starts_[reading.line - 1] + 1;
  }

 private:
  std::vector<std::size_t> line_starts_;
};

notation_reading failed(std::string_view text, notation_kind kind,
                        const read_error& e) {
  notation_reading reading;
  reading.kind = kind;
  reading.ok = false;
  reading.error = e.message;
  position_finder(text).place(e.at, reading);
  return reading;
}

std::string braced(const std::vector<std::string>& names) {
  std::string out = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += shortened_word(names[i]);
  }
  return out + "}";
}

// The words of a side as attribute names under `name_of`.
template <class NameOf>
std::vector<std::string> side_names(const parsed_text& parsed, const side& s,
                                    NameOf name_of) {
  std::vector<std::string> names;
  for (const token& word : words_of(parsed, s)) {
    for (std::string& name : name_of(word.name)) names.push_back(name);
  }
  return names;
}

template <class NameOf>
std::string braces_text(const parsed_text& parsed, NameOf name_of) {
  std::string out;
  for (const parsed_dependency& d : parsed.dependencies) {
    out += braced(side_names(parsed, d.lhs, name_of));
    out += " -> ";
    out += braced(side_names(parsed, d.rhs, name_of));
    out += '\n';
  }
  return out + ".\n";
}

notation_reading read_letters(std::string_view text,
                              const parsed_text& parsed) {
  for (const token& word : parsed.words) {
    for (std::size_t i = 0; i < word.text.size(); ++i) {
      const char c = word.text[i];
      if (c >= 'A' && c <= 'Z') continue;
      const std::string what =
          c >= 'a' && c <= 'z' ? "lowercase " + quoted_byte(c)
                               : quoted_byte(c) + " is not a capital letter";
      return failed(
          text, notation_kind::letters,
          {word.at + i, what + ": in the letters notation each attribute is "
                               "one capital letter (AB is {A,B}); for names "
                               "use --notation names"});
    }
  }
  const auto letters = [](std::string_view word) {
    std::vector<std::string> names;
    for (char c : word) names.emplace_back(1, c);
    return names;
  };
  notation_reading reading;
  reading.kind = notation_kind::letters;
  reading.braces_text = braces_text(parsed, letters);
  std::string example = "AB is {A,B}";
  // The first side of two letters or more, as typed and as read.
  for (const parsed_dependency& d : parsed.dependencies) {
    bool found = false;
    for (const side* s : {&d.lhs, &d.rhs}) {
      const std::vector<std::string> names = side_names(parsed, *s, letters);
      if (names.size() < 2) continue;
      std::string typed;
      for (const std::string& n : names) typed += shortened_word(n);
      example = typed + " is " + braced(names);
      found = true;
      break;
    }
    if (found) break;
  }
  reading.summary = "read as single-letter attributes: " + example;
  return reading;
}

notation_reading read_names(std::string_view text, const parsed_text& parsed,
                            const std::vector<token>& columns) {
  // Each name is looked up once, where it is written; from then on it is
  // its number, in the order of the source: a "# columns:" line first.
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(1024);
  std::vector<std::string> source_order;
  const auto meet = [&](std::string_view name) {
    const auto found = index.emplace(name, source_order.size());
    if (found.second) source_order.emplace_back(name);
    return found.first->second;
  };
  // A "# columns:" line names the table's order; only names that the
  // dependencies use become attributes.
  for (const token& t : columns) {
    if (t.kind == token_kind::word) meet(t.name);
  }
  std::vector<std::uint32_t> number(parsed.words.size());
  for (std::size_t k = 0; k < parsed.words.size(); ++k) {
    number[k] = static_cast<std::uint32_t>(meet(parsed.words[k].name));
  }
  std::vector<bool> used(source_order.size(), columns.empty());
  for (const std::uint32_t n : number) used[n] = true;
  // Words that are notation names already go first, so that they keep
  // their names and a clash numbers the word that changed anyway.
  std::vector<std::size_t> order(source_order.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return is_notation_name(source_order[i]);
  });
  std::vector<std::string> originals;
  originals.reserve(order.size());
  for (const std::size_t i : order) originals.push_back(source_order[i]);
  const std::vector<std::string> mapped = notation_names(originals);
  std::vector<std::string> names(source_order.size());
  for (std::size_t i = 0; i < order.size(); ++i) names[order[i]] = mapped[i];
  notation_reading reading;
  reading.kind = notation_kind::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!used[i]) continue;
    reading.as_written.push_back({names[i], source_order[i]});
    if (names[i] != source_order[i])
      reading.renamed.push_back({names[i], source_order[i]});
  }
  std::vector<std::string> shown(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (used[i]) shown[i] = shortened_word(names[i]);
  }
  std::string& out = reading.braces_text;
  out.reserve(text.size() + text.size() / 4 + 16);
  const auto write_side = [&](const side& s) {
    out += '{';
    for (std::size_t k = s.first; k < s.last; ++k) {
      if (k > s.first) out += ',';
      out += shown[number[k]];
    }
    out += '}';
  };
  for (const parsed_dependency& d : parsed.dependencies) {
    write_side(d.lhs);
    out += " -> ";
    write_side(d.rhs);
    out += '\n';
  }
  out += ".\n";
  // Names the braces reader reads as they are (letters and digits, at most
  // 80) need no second reading.
  reading.has_lists = true;
  std::vector<std::uint32_t> list_id(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!used[i]) continue;
    if (!is_notation_name(names[i])) reading.has_lists = false;
    list_id[i] = static_cast<std::uint32_t>(reading.lists.names.size());
    reading.lists.names.push_back(names[i]);
  }
  if (reading.has_lists) {
    dependency_lists& lists = reading.lists;
    lists.ids.reserve(number.size());
    for (const std::uint32_t n : number) lists.ids.push_back(list_id[n]);
    lists.ends.reserve(2 * parsed.dependencies.size());
    for (const parsed_dependency& d : parsed.dependencies) {
      lists.ends.push_back(d.lhs.last);
      lists.ends.push_back(d.rhs.last);
    }
  } else {
    reading.lists = {};
  }
  reading.summary = "read as names separated by commas or blanks";
  for (const parsed_dependency& d : parsed.dependencies) {
    bool found = false;
    for (const side* s : {&d.lhs, &d.rhs}) {
      if (s->size() < 2) continue;
      std::string typed;
      for (const token& word : words_of(parsed, *s)) {
        typed += typed.empty() ? "" : ", ";
        typed += shortened_word(word.text);
      }
      std::vector<std::string> written;
      for (const token& word : words_of(parsed, *s)) {
        const std::string name(word.name);
        written.push_back(is_notation_name(name) ? name
                                                 : names_notation_text(name));
      }
      reading.summary += ": " + typed + " is " + braced(written);
      found = true;
      break;
    }
    if (found) break;
  }
  return reading;
}

}  // namespace

const char* notation_word(notation_kind kind) {
  switch (kind) {
    case notation_kind::braces:
      return "braces";
    case notation_kind::letters:
      return "letters";
    case notation_kind::names:
      return "names";
  }
  return "braces";
}

notation_reading read_notation(std::string_view text, std::string_view choice) {
  if (choice == "braces") return {};
  const bool automatic = choice != "letters" && choice != "names";
  if (automatic) {
    // Every text the braces reader reads today is read so still.
    // Every text the braces reader reads to its '.' is braces, whatever
    // else it holds; otherwise a '{' only inside quoted names or comments
    // starts no set.
    const bool braces_read = braces_reader_completes(text);
    if (has_braced_set(text) &&
        (braces_read || has_braced_set_outside_names(text))) {
      notation_reading reading;
      if (!braces_read) {
        // Read as ever (it ends early); the mixed notation is said in a
        // warning beside that error.
        if (const auto arrow = unbraced_arrow(text)) {
          position_finder(text).place(*arrow, reading);
          reading.hint =
              "mixed notations: a dependency without braces beside sets in "
              "braces; write every set in braces ({A,B} -> {C}) or none "
              "(A,B -> C)";
        }
      }
      return reading;
    }
    if (!has_arrow(text) || braces_read) return {};
  }
  token_list list;
  parsed_text parsed;
  const notation_kind asked =
      choice == "letters" ? notation_kind::letters : notation_kind::names;
  statement_reader reader(parsed);
  if (auto e = tokenize(text, list, reader)) return failed(text, asked, *e);
  const std::vector<token>& columns = list.columns;
  for (const token& t : columns) {
    if (t.kind != token_kind::word && t.kind != token_kind::comma) {
      return failed(text, asked,
                    {t.at,
                     "a \"# columns:\" line holds names apart by "
                     "commas"});
    }
  }
  if (reader.error) return failed(text, asked, *reader.error);
  // Read to the end, every word is on a side.
  bool capitals = true;
  for (const token& t : parsed.words) {
    if (t.quoted || !is_capitals(t.text)) capitals = false;
  }
  // A table's "# columns:" line marks names, whatever their letters.
  if (!columns.empty()) capitals = false;
  if (choice == "letters" || (automatic && capitals)) {
    return read_letters(text, parsed);
  }
  return read_names(text, parsed, columns);
}

notation_reading read_notation_named(
    std::string_view text, notation_kind kind,
    const std::function<std::string(std::string_view)>& name_of) {
  if (kind == notation_kind::braces || has_braced_set(text)) return {};
  token_list list;  // a second set's column order changes nothing
  parsed_text parsed;
  statement_reader reader(parsed);
  if (auto e = tokenize(text, list, reader)) return failed(text, kind, *e);
  if (reader.error) return failed(text, kind, *reader.error);
  if (kind == notation_kind::letters) return read_letters(text, parsed);
  notation_reading reading;
  reading.kind = notation_kind::names;
  reading.braces_text = braces_text(parsed, [&](std::string_view word) {
    return std::vector<std::string>{name_of(word)};
  });
  return reading;
}

std::string renaming_line(const std::vector<renamed_attribute>& renamed,
                          std::size_t shown) {
  if (renamed.empty()) return "";
  std::string out = "names in the braces notation: ";
  for (std::size_t i = 0; i < renamed.size() && i < shown; ++i) {
    if (i > 0) out += ", ";
    out += shortened_word(renamed[i].original) + " is " +
           shortened_word(renamed[i].name);
  }
  if (renamed.size() > shown) {
    out += " and " + std::to_string(renamed.size() - shown) + " more";
  }
  return out;
}

}  // namespace fdkeys
