// notation_warnings.cpp - The reader retraced, step for step, over a string.
//
// Each function below mirrors one of the library's readers (the dependency
// set, a braced set, a name); the comments name the turn that warrants a
// warning. The end-of-input rules are the reader's: a name cut short by the
// end is kept, but nothing after it can complete, so the set is incomplete.

#include "analysis/notation_warnings.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/notation_chars.h"

namespace fdkeys {

namespace {

constexpr auto max_name_length =
    static_cast<std::size_t>(kMaxNameLength);  // the library's cut

enum class set_context { first, right_side, next_dependency };

// A word for a message on one line: UTF-8 letters as they are, any other
// byte from 0x80 up as \xNN.
std::string shown_word(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    const auto lead = static_cast<unsigned char>(word[i]);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    bool valid = length > 0 && i + length <= word.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(word[i + k]) & 0xC0) == 0x80;
    }
    // No C1 controls (U+0080 to U+009F) and no line or paragraph separator.
    if (valid && length == 2 && lead == 0xC2 &&
        static_cast<unsigned char>(word[i + 1]) < 0xA0) {
      valid = false;
    }
    if (valid && length == 3 && word.substr(i, 2) == "\xE2\x80" &&
        (word[i + 2] == '\xA8' || word[i + 2] == '\xA9')) {
      valid = false;
    }
    if (valid && (lead < 0xC2 || lead > 0xF4) && length > 1) valid = false;
    if (is_blank(word[i])) {
      if (out.empty() || out.back() != ' ') out += ' ';
      ++i;
    } else if (valid) {
      out.append(word.substr(i, length));
      i += length;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", lead);
      out += buffer;
      ++i;
    }
  }
  return out;
}

class reader_trace {
 public:
  reader_trace(std::string_view text, bool record)
      : text_(text), record_(record) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\n') line_starts_.push_back(i + 1);
    }
  }

  notation_scan run() {
    read_dependency_set();
    // A set's words are looked at when the set ends: back in text order.
    std::stable_sort(result_.warnings.begin(), result_.warnings.end(),
                     [](const notation_warning& x, const notation_warning& y) {
                       return x.line != y.line ? x.line < y.line
                                               : x.column < y.column;
                     });
    return std::move(result_);
  }

 private:
  // `is >> ch`: skips white space, then one character, or fails for good.
  bool get(char& ch) {
    while (position_ < text_.size() && is_blank(text_[position_])) {
      if (text_[position_] == '\n') crossed_line_ = true;
      ++position_;
    }
    if (position_ >= text_.size()) return false;
    last_ = position_;
    ch = text_[position_++];
    return true;
  }
  void putback() { position_ = last_; }

  void warn(std::size_t at, std::string message) {
    const auto line =
        std::upper_bound(line_starts_.begin(), line_starts_.end(), at) -
        line_starts_.begin();
    const std::size_t start = line_starts_[static_cast<std::size_t>(line - 1)];
    result_.warnings.push_back(
        {static_cast<std::size_t>(line), at - start + 1, std::move(message)});
  }

  void read_dependency_set() {
    set_context context = set_context::first;
    for (;;) {
      char ch = 0;
      if (!get(ch)) {
        result_.complete = false;
        return;
      }
      if (ch == '.') {  // the closing full stop: the reader stops here
        warn_text_after_end();
        return;
      }
      putback();
      scanned_dependency d;
      if (!read_set(context, d.lhs) ||
          !read_set(set_context::right_side, d.rhs)) {
        result_.complete = false;
        return;
      }
      if (record_) result_.dependencies.push_back(std::move(d));
      context = set_context::next_dependency;
    }
  }

  // Skips to '{', then reads names up to '}'.
  bool read_set(set_context context, std::vector<std::string>& names) {
    bool name_on_line = false;  // first set: prose on the line of its '{'
    std::size_t word = std::string_view::npos;
    std::size_t full_stop = std::string_view::npos;
    bool first_char = true;
    char ch = 0;
    for (;;) {
      crossed_line_ = false;
      if (!get(ch)) {
        // The search for a set ran into the end: a full stop on the way
        // was not the closing one.
        if (context == set_context::next_dependency) {
          warn_between_dependencies(word, full_stop, true);
        } else if (context == set_context::right_side) {
          warn_right_side(full_stop);
        }
        return false;
      }
      if (ch == '{') break;
      if (crossed_line_) name_on_line = false;
      if (is_name_char(ch)) {
        name_on_line = true;
        if (first_char) word = last_;
      }
      if (ch == '.' && full_stop == std::string_view::npos) full_stop = last_;
      first_char = false;
    }
    if (crossed_line_) name_on_line = false;
    switch (context) {
      case set_context::first:
        if (name_on_line) {
          warn(last_,
               "'{' in the text before the first set: the first set starts "
               "here");
        }
        break;
      case set_context::right_side:
        warn_right_side(full_stop);
        break;
      case set_context::next_dependency:
        warn_between_dependencies(word, full_stop, false);
        break;
    }
    const std::size_t open = last_;
    for (;;) {
      if (!get(ch)) {
        warn_split_names(open + 1, text_.size());
        return false;
      }
      if (ch == '}') {
        warn_split_names(open + 1, last_);
        return true;
      }
      putback();
      std::string name;
      if (!read_name(name)) {
        warn_split_names(open + 1, text_.size());
        return false;
      }
      if (record_) names.push_back(std::move(name));
    }
  }

  // A word as typed: name characters with the characters that people
  // write inside names ('_', '-', '\'', '.', the bytes of non-ASCII
  // letters), and the white space between them, which the reader skips
  // (so "Emp No" is one name). The reader keeps the runs of name
  // characters.
  static bool is_word_byte(char c) {
    return is_name_char(c) || c == '_' || c == '-' || c == '\'' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
  }
  std::size_t word_start(std::size_t at) const {
    for (std::size_t i = at; i > 0;) {
      --i;
      if (is_word_byte(text_[i])) {
        at = i;
      } else if (!is_blank(text_[i])) {
        break;
      }
    }
    return at;
  }
  std::size_t word_end(std::size_t at) const {
    for (std::size_t i = at; i < text_.size(); ++i) {
      if (is_word_byte(text_[i])) {
        at = i + 1;
      } else if (!is_blank(text_[i])) {
        break;
      }
    }
    return at;
  }
  std::vector<std::string> name_runs(std::size_t begin, std::size_t end) const {
    std::vector<std::string> runs;
    bool in_run = false;
    for (std::size_t i = begin; i < end; ++i) {
      const char c = text_[i];
      if (is_blank(c)) continue;  // neither ends nor breaks a run
      if (!is_name_char(c)) {
        in_run = false;
        continue;
      }
      if (!in_run) runs.emplace_back();
      runs.back() += c;
      in_run = true;
    }
    return runs;
  }

  // Each word of the set [begin, end) that the reader splits, or whose
  // non-ASCII letters it drops.
  void warn_split_names(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
      if (!is_word_byte(text_[i])) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      i = std::min(word_end(i), end);
      const std::string_view word = text_.substr(start, i - start);
      // Name characters alone (nearly every word) make one name as typed.
      if (std::all_of(word.begin(), word.end(), is_name_char)) continue;
      const auto runs = name_runs(start, i);
      const bool non_ascii = std::any_of(word.begin(), word.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
      });
      const std::string quoted = "'" + shown_word(word) + "'";
      const bool cut = std::any_of(
          runs.begin(), runs.end(),
          [](const auto& run) { return run.size() >= max_name_length; });
      const bool unread = std::any_of(
          skipped_.begin(), skipped_.end(),
          [&](const auto& r) { return start < r.second && i > r.first; });
      if (cut || unread) {  // the cut's warning speaks
        continue;
      } else if (runs.size() >= 2) {
        static const char* const counts[] = {"two",   "three", "four",
                                             "five",  "six",   "seven",
                                             "eight", "nine",  "ten"};
        std::string parts;
        for (std::size_t k = 0; k < runs.size(); ++k) {
          parts += k == 0 ? "" : k + 1 == runs.size() ? " and " : ", ";
          parts += runs[k];
        }
        warn(start, quoted + " is read as " +
                        (runs.size() <= 10 ? counts[runs.size() - 2]
                                           : std::to_string(runs.size())) +
                        " attributes, " + parts +
                        ": only ASCII letters and digits make a name");
      } else if (runs.size() == 1 && non_ascii) {
        warn(start, quoted + " is read as the one attribute " + runs[0] +
                        ": non-ASCII letters separate names");
      } else if (runs.empty() && non_ascii && !before_brace(i)) {
        warn(start, quoted +
                        " is read as no attribute: non-ASCII letters "
                        "separate names");
      }
    }
  }
  // Only blanks between at and a '}' (the '}' just-before warning speaks
  // of that word).
  bool before_brace(std::size_t at) const {
    while (at < text_.size() && is_blank(text_[at])) ++at;
    return at < text_.size() && text_[at] == '}';
  }

  // A separator the set loop put back at `separator`, then a '}' skipped at
  // `brace`. A non-ASCII letter just before the '}' is named itself.
  void warn_skipped_brace(std::size_t separator, std::size_t brace) {
    std::size_t before = brace;
    while (before > separator && is_blank(text_[before - 1])) --before;
    if (before > separator &&
        static_cast<unsigned char>(text_[before - 1]) >= 0x80) {
      std::size_t start = before - 1;
      while (start > separator &&
             static_cast<unsigned char>(text_[start - 1]) >= 0x80) {
        --start;
      }
      warn(start, "'" + shown_word(text_.substr(start, before - start)) +
                      "' just before '}': non-ASCII bytes separate names, so "
                      "the '}' is skipped and the names after it join this "
                      "set");
      return;
    }
    warn(separator, quoted_byte(text_[separator]) +
                        " just before '}': the '}' is skipped and the names "
                        "after it join this set");
  }

  void warn_right_side(std::size_t full_stop) {
    if (full_stop != std::string_view::npos) {
      warn(full_stop,
           "'.' between the two sides of a dependency is ignored: the reader "
           "still looks for the right side");
    }
  }

  // The reader never looks past the closing '.': a second paragraph of
  // dependencies there is lost without a word.
  void warn_text_after_end() {
    std::size_t at = position_;
    while (at < text_.size() && is_blank(text_[at])) ++at;
    if (at < text_.size()) warn(at, "text after the final '.' is ignored");
  }

  // After a complete dependency the reader wanted '.' or another set. A word
  // there, followed by a full stop or the end, reads as a sentence that was
  // meant to close the set.
  void warn_between_dependencies(std::size_t word, std::size_t full_stop,
                                 bool at_end) {
    if (word != std::string_view::npos &&
        (full_stop != std::string_view::npos || at_end)) {
      std::size_t end = word;
      while (end < text_.size() && end - word < max_name_length &&
             is_name_char(text_[end])) {
        ++end;
      }
      warn(word, "'" + std::string(text_.substr(word, end - word)) +
                     "' after the last dependency, where the closing '.' was "
                     "expected: the reader goes on looking for a dependency");
    } else if (full_stop != std::string_view::npos) {
      warn(full_stop,
           "'.' is ignored: the closing full stop must come right after the "
           "last dependency");
    }
  }

  bool read_name(std::string& name) {
    char ch = 0;
    const std::size_t separator = position_;  // what the set loop put back
    std::size_t full_stop = std::string_view::npos;
    std::size_t brace = std::string_view::npos;
    for (;;) {
      if (!get(ch)) {
        // The set ran into the end past a skipped '}': that is the trap.
        if (brace != std::string_view::npos)
          warn_skipped_brace(separator, brace);
        return false;
      }
      if (is_name_char(ch)) break;
      if (ch == '}' && brace == std::string_view::npos) brace = last_;
      if (ch == '.' && full_stop == std::string_view::npos) full_stop = last_;
    }
    if (brace != std::string_view::npos) {
      warn_skipped_brace(separator, brace);
    } else if (full_stop != std::string_view::npos &&
               name_runs(word_start(full_stop), word_end(full_stop)).size() <
                   2) {
      // (A '.' inside a word is said with the word's split.)
      warn(full_stop, "'.' inside a set is ignored: it only separates names");
    }

    const std::size_t start = last_;
    name.assign(1, ch);
    for (;;) {
      if (!get(ch)) return true;  // the end keeps a name already begun
      if (name.size() < max_name_length && is_name_char(ch)) {
        name += ch;
      } else {
        break;
      }
    }
    if (name.size() == max_name_length && ch != ',' && ch != '}') {
      warn(start,
           "name cut at 80 characters: the text after it up to the next ',' "
           "or '}' is skipped");
      const std::size_t from = last_;
      do {
        if (!get(ch)) {
          skipped_.push_back({from, text_.size()});
          return false;
        }
      } while (ch != ',' && ch != '}');
      skipped_.push_back({from, last_});
    }
    putback();
    return true;
  }

  std::string_view text_;
  bool record_;
  std::vector<std::size_t> line_starts_;
  std::size_t position_ = 0;
  std::size_t last_ = 0;  // where the last character read stood
  bool crossed_line_ = false;
  // What a cut name's discard skipped, [from, to): no word there is read.
  std::vector<std::pair<std::size_t, std::size_t>> skipped_;
  notation_scan result_;
};

}  // namespace

notation_scan scan_notation(std::string_view text, bool record_dependencies) {
  return reader_trace(text, record_dependencies).run();
}

std::string warning_line(const std::string& source,
                         const notation_warning& warning) {
  return source + ":" + std::to_string(warning.line) + ":" +
         std::to_string(warning.column) + ": warning: " + warning.message;
}

}  // namespace fdkeys
