// notation_warnings.cpp - The reader retraced, step for step, over a string.
//
// Each function below mirrors one of the library's readers (the dependency
// set, a braced set, a name); the comments name the turn that warrants a
// warning. The end-of-input rules are the reader's: a name cut short by the
// end is kept, but nothing after it can complete, so the set is incomplete.

#include "notation_warnings.h"

#include <algorithm>

#include "notation_chars.h"

namespace fdkeys {

namespace {

constexpr auto max_name_length =
    static_cast<std::size_t>(kMaxNameLength);  // the library's cut

enum class set_context { first, right_side, next_dependency };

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
    const auto line = std::upper_bound(line_starts_.begin(),
                                       line_starts_.end(), at) -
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
      if (ch == '.') return;  // the closing full stop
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
    for (;;) {
      if (!get(ch)) return false;
      if (ch == '}') return true;
      putback();
      std::string name;
      if (!read_name(name)) return false;
      if (record_) names.push_back(std::move(name));
    }
  }

  void warn_right_side(std::size_t full_stop) {
    if (full_stop != std::string_view::npos) {
      warn(full_stop,
           "'.' between the two sides of a dependency is ignored: the reader "
           "still looks for the right side");
    }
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
    bool skipped_brace = false;
    std::size_t full_stop = std::string_view::npos;
    for (;;) {
      if (!get(ch)) return false;
      if (is_name_char(ch)) break;
      if (ch == '}') skipped_brace = true;
      if (ch == '.' && full_stop == std::string_view::npos) full_stop = last_;
    }
    if (skipped_brace) {
      warn(separator, quoted_byte(text_[separator]) +
                          " just before '}': the '}' is skipped and the "
                          "names after it join this set");
    } else if (full_stop != std::string_view::npos) {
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
      do {
        if (!get(ch)) return false;
      } while (ch != ',' && ch != '}');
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
