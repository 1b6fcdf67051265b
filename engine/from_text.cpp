// from_text.cpp - The library's reader retraced over a string, collecting
// into flat arrays; one sort puts the dependencies into set order.

#include "from_text.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "attrio.h"  // is_name_char, kMaxNameLength: the reader's own

namespace fdkeys {
namespace {

// The white space that formatted extraction skips in the classic locale.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

constexpr auto kMaxName = static_cast<std::size_t>(kMaxNameLength);

// One dependency's sides in the flat id array: [lhs_begin, lhs_end) and
// [rhs_begin, rhs_end).
struct dependency_span {
  std::size_t lhs_begin, lhs_end, rhs_begin, rhs_end;
};

class braces_reader {
 public:
  explicit braces_reader(std::string_view text) : text_(text) {}

  // The library's dependency-set loop: '.' where a dependency could begin
  // ends the set, anything else starts one.
  bool read() {
    for (;;) {
      char ch = 0;
      if (!get(ch)) return false;
      if (ch == '.') return true;
      putback();
      dependency_span d{};
      d.lhs_begin = ids_.size();
      if (!read_set()) return false;
      d.lhs_end = d.rhs_begin = ids_.size();
      if (!read_set()) return false;
      d.rhs_end = ids_.size();
      spans_.push_back(d);
    }
  }

  std::vector<std::string>& names() { return names_; }
  std::vector<std::uint32_t>& ids() { return ids_; }
  std::vector<dependency_span>& spans() { return spans_; }
  std::string& notices() { return notices_; }

 private:
  // `is >> ch`: skips white space, then one character, or fails for good.
  bool get(char& ch) {
    while (position_ < text_.size() && is_blank(text_[position_])) {
      ++position_;
    }
    if (position_ >= text_.size()) return false;
    last_ = position_;
    ch = text_[position_++];
    return true;
  }
  void putback() { position_ = last_; }

  // Skips to '{', then reads names up to '}'.
  bool read_set() {
    char ch = 0;
    do {
      if (!get(ch)) return false;
    } while (ch != '{');
    for (;;) {
      if (!get(ch)) return false;
      if (ch == '}') return true;
      putback();
      if (!read_name()) return false;
      ids_.push_back(intern());
    }
  }

  // A name into name_. At the end of the input a name already begun is
  // kept (the next read fails anyway); the end inside a cut name's discarded
  // stretch loses it.
  bool read_name() {
    char ch = 0;
    do {
      if (!get(ch)) return false;
    } while (!is_name_char(ch));
    name_.assign(1, ch);
    for (;;) {
      if (!get(ch)) return true;
      if (name_.size() < kMaxName && is_name_char(ch)) {
        name_ += ch;
      } else {
        break;
      }
    }
    if (name_.size() == kMaxName && ch != ',' && ch != '}') {
      notices_ += "Token truncated to ";
      notices_ += name_;
      notices_ += '\n';
      do {
        if (!get(ch)) return false;
      } while (ch != ',' && ch != '}');
    }
    putback();
    return true;
  }

  // The id of name_, by first appearance.
  std::uint32_t intern() {
    const auto found = index_.find(name_);
    if (found != index_.end()) return found->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    index_.emplace(name_, id);
    names_.push_back(name_);
    return id;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t last_ = 0;  // where the last character read stood
  std::string name_;
  std::unordered_map<std::string, std::uint32_t> index_;
  std::vector<std::string> names_;  // by first appearance
  std::vector<std::uint32_t> ids_;
  std::vector<dependency_span> spans_;
  std::string notices_;
};

// The set order on sorted id lists: pairwise, a proper prefix first.
int compare_sides(const std::uint32_t* x, const std::uint32_t* x_end,
                  const std::uint32_t* y, const std::uint32_t* y_end) {
  for (; x != x_end && y != y_end; ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  if (x == x_end) return y == y_end ? 0 : -1;
  return 1;
}

// The schema of the dependencies read: `read_names` by first appearance,
// `ids` into them.
schema schema_of(const std::vector<std::string>& read_names,
                 std::vector<std::uint32_t>& ids,
                 std::vector<dependency_span>& spans,
                 const std::vector<std::string>& extra_attributes) {
  std::vector<std::string> names = extra_attributes;
  names.insert(names.end(), read_names.begin(), read_names.end());
  schema s(std::move(names));
  // Ids by first appearance to the schema's ids, which follow name order.
  std::vector<std::uint32_t> id_of(read_names.size());
  for (std::size_t i = 0; i < id_of.size(); ++i) {
    id_of[i] = *s.find(read_names[i]);
  }
  for (std::uint32_t& id : ids) id = id_of[id];

  // Each side as the library's attribute set holds it: sorted, each once.
  auto unique_side = [&](std::size_t begin, std::size_t& end) {
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(begin),
              ids.begin() + static_cast<std::ptrdiff_t>(end));
    end = static_cast<std::size_t>(
        std::unique(ids.begin() + static_cast<std::ptrdiff_t>(begin),
                    ids.begin() + static_cast<std::ptrdiff_t>(end)) -
        ids.begin());
  };
  for (dependency_span& d : spans) {
    unique_side(d.lhs_begin, d.lhs_end);
    unique_side(d.rhs_begin, d.rhs_end);
  }
  const std::uint32_t* const base = ids.data();
  auto compare = [base](const dependency_span& x, const dependency_span& y) {
    const int left = compare_sides(base + x.lhs_begin, base + x.lhs_end,
                                   base + y.lhs_begin, base + y.lhs_end);
    if (left != 0) return left;
    return compare_sides(base + x.rhs_begin, base + x.rhs_end,
                         base + y.rhs_begin, base + y.rhs_end);
  };
  const auto before = [&](const dependency_span& x, const dependency_span& y) {
    return compare(x, y) < 0;
  };
  // A program's own output comes in set order already: one pass tells.
  if (!std::is_sorted(spans.begin(), spans.end(), before)) {
    std::sort(spans.begin(), spans.end(), before);
  }
  spans.erase(
      std::unique(spans.begin(), spans.end(),
                  [&](const dependency_span& x, const dependency_span& y) {
                    return compare(x, y) == 0;
                  }),
      spans.end());

  s.reserve_dependencies(spans.size());
  for (const dependency_span& d : spans) {
    attribute_set lhs = s.empty_set();
    attribute_set rhs = s.empty_set();
    for (std::size_t i = d.lhs_begin; i < d.lhs_end; ++i) lhs.insert(ids[i]);
    for (std::size_t i = d.rhs_begin; i < d.rhs_end; ++i) rhs.insert(ids[i]);
    s.add_dependency(std::move(lhs), std::move(rhs));
  }
  return s;
}

}  // namespace

text_reading schema_from_text(
    std::string_view text, const std::vector<std::string>& extra_attributes) {
  text_reading out;
  braces_reader reader(text);
  out.complete = reader.read();
  out.notices = std::move(reader.notices());
  if (!out.complete) return out;
  out.relation =
      schema_of(reader.names(), reader.ids(), reader.spans(), extra_attributes);
  return out;
}

schema schema_from_lists(dependency_lists lists) {
  std::vector<dependency_span> spans(lists.ends.size() / 2);
  std::size_t begin = 0;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    spans[k] = {begin, lists.ends[2 * k], lists.ends[2 * k],
                lists.ends[2 * k + 1]};
    begin = lists.ends[2 * k + 1];
  }
  return schema_of(lists.names, lists.ids, spans, {});
}

schema with_attributes(const schema& s,
                       const std::vector<std::string>& extra_attributes) {
  std::vector<std::string> names = extra_attributes;
  names.insert(names.end(), s.names().begin(), s.names().end());
  schema out(std::move(names));
  // Both name lists are sorted: the new ids keep the old ones' order, and
  // with it the set order of the dependencies.
  std::vector<attribute_id> id_of(s.attribute_count());
  for (std::size_t i = 0; i < id_of.size(); ++i) {
    id_of[i] = *out.find(s.name(static_cast<attribute_id>(i)));
  }
  out.reserve_dependencies(s.dependencies().size());
  for (const dependency& d : s.dependencies()) {
    attribute_set lhs = out.empty_set();
    attribute_set rhs = out.empty_set();
    for (attribute_id a = d.lhs.first(); a != attribute_set::npos;
         a = d.lhs.next(a)) {
      lhs.insert(id_of[a]);
    }
    for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
         a = d.rhs.next(a)) {
      rhs.insert(id_of[a]);
    }
    out.add_dependency(std::move(lhs), std::move(rhs));
  }
  return out;
}

}  // namespace fdkeys
