// dependency_check.cpp - Rows numbered by group of X, then by group of X and
// A, in one pass a column; the groups that break X -> A read off the counts.

#include "discovery/dependency_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace fdkeys {
namespace {

// Turns a written dependency into column indices and then measures it against an encoded table.
// parse_check locates the arrow, has split_names cut each side and resolves the names into
// requests. check_dependency takes one such request and refines row ids with pair_up, first over
// the left columns and then once more with the right one. Comparison works on codes throughout;
// text_of fetches texts only for the groups reported. Because ids follow first appearance, the
// later passes get their output order without sorting groups.
constexpr std::uint64_t kFree = std::numeric_limits<std::uint64_t>::max();

// Numbers pairs (id, code) densely in the order of their first row, so
// that numbering group by column after column keeps first-seen order.
class pair_numbers {
 public:
  // The table never grows, so EXPECTED must bound the distinct pairs. At least twice that many
  // slots keeps it half empty at worst, so a probe always reaches a free slot. The size stays a
  // power of two for the mask in number().
  explicit pair_numbers(std::size_t expected) {
    std::size_t size = 1024;
    while (size < 2 * expected) size *= 2;
    keys_.assign(size, kFree);
    ids_.assign(size, 0);
  }
  std::uint32_t number(std::uint32_t id, std::uint32_t code) {
    // Id in the high half and code in the low half, so different pairs never share a key.
    const std::uint64_t key = std::uint64_t{id} << 32 | code;
    std::uint64_t h = key * 0x9E3779B97F4A7C15ULL;
    const std::size_t mask = keys_.size() - 1;
    // Linear probing from the product's higher bits, which are better mixed than its lowest ones;
    // the mask wraps the walk round.
    for (std::size_t i = static_cast<std::size_t>(h >> 20) & mask;;
         i = (i + 1) & mask) {
      if (keys_[i] == key) return ids_[i];
      if (keys_[i] == kFree) {
        keys_[i] = key;
        ids_[i] = next_;
        return next_++;
      }
    }
  }
  [[nodiscard]] std::uint32_t size() const { return next_; }

 private:
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> ids_;
  std::uint32_t next_ = 0;
};

// Ids of IDS paired with CODES, in place.
std::uint32_t pair_up(std::vector<std::uint32_t>& ids,
                      const std::vector<std::uint32_t>& codes) {
  // Rows bound the number of distinct pairs. Ids 0,0,1 with codes 5,7,5 become 0,1,2 and the
  // result is 3.
  pair_numbers numbers(ids.size());
  for (std::size_t r = 0; r < ids.size(); ++r)
    ids[r] = numbers.number(ids[r], codes[r]);
  return numbers.size();
}

cell_text text_of(const std::vector<column_values>& values, std::size_t column,
                  std::uint32_t code) {
  // A column without loaded values reads as NULL too, rather than being indexed out of range.
  if (column >= values.size() || values[column].is_null(code))
    return std::nullopt;
  return values[column].texts[code];
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The names of one side: comma separated, each maybe double-quoted.
bool split_names(const std::string& side, std::vector<std::string>& out,
                 std::string& why) {
  std::string text = trimmed(side);
  if (!text.empty() && text.front() == '{') {
    if (text.back() != '}') {
      why = "a set opened by '{' is not closed";
      return false;
    }
    // "{}" leaves an empty text here, which counts as a side with no names, not as an error.
    text = trimmed(text.substr(1, text.size() - 2));
  }
  if (text.empty()) return true;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string name;
    if (i < text.size() && text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) {
          why = "a quoted name is not closed";
          return false;
        }
        if (text[i] == '"') {
          // A doubled quote stands for one quote inside the name; a single one ends it.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += text[i++];
      }
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    } else {
      const std::size_t comma = text.find(',', i);
      name = trimmed(text.substr(
          i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma == std::string::npos ? text.size() : comma;
      // Also catches a trailing comma: after "a," the loop comes round with nothing left to read.
      if (name.empty()) {
        why = "a name is missing";
        return false;
      }
    }
    out.push_back(name);
    if (i >= text.size()) return true;
    if (text[i] != ',') {
      why = "a ',' was expected after the name '" + name + "'";
      return false;
    }
    ++i;
  }
}

}  // namespace

// Requests are appended to OUT, which is not cleared. An unknown right name fails only when
// reached, so requests for the names before it may already be there.
bool parse_check(const std::string& text, const std::vector<std::string>& names,
                 const std::vector<std::string>& notation,
                 std::vector<check_request>& out, std::string& why) {
  // The arrow outside quotes.
  std::size_t arrow = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // A doubled quote flips the flag twice, leaving it as it was, so quoted names may contain
    // "->".
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text[i] == '-' && text[i + 1] == '>') {
      arrow = i;
      break;
    }
  }
  if (arrow == std::string::npos) {
    why = "no '->' between the left and the right side";
    return false;
  }
  std::vector<std::string> left, right;
  if (!split_names(text.substr(0, arrow), left, why) ||
      !split_names(text.substr(arrow + 2), right, why)) {
    return false;
  }
  if (right.empty()) {
    why = "the right side names no column";
    return false;
  }
  const auto column_of = [&](const std::string& name, std::size_t& column) {
    // The table's own names win over the notation, and the first match wins within a list.
    for (const std::vector<std::string>* list : {&names, &notation}) {
      const auto found = std::find(list->begin(), list->end(), name);
      if (found != list->end()) {
        column = static_cast<std::size_t>(found - list->begin());
        return true;
      }
    }
    why = "the table has no column '" + name + "'";
    return false;
  };
  check_request request;
  request.text = text;
  for (const std::string& name : left) {
    std::size_t c = 0;
    if (!column_of(name, c)) return false;
    request.lhs.push_back(c);
  }
  // Order and repeats on the left do not change the groups: columns 2,0,2 become 0,2.
  std::sort(request.lhs.begin(), request.lhs.end());
  request.lhs.erase(std::unique(request.lhs.begin(), request.lhs.end()),
                    request.lhs.end());
  for (const std::string& name : right) {
    if (!column_of(name, request.rhs)) return false;
    out.push_back(request);
  }
  return true;
}

check_result check_dependency(const encoded_table& table,
                              const std::vector<column_values>& values,
                              const check_request& request) {
  check_result out;
  out.request = request;
  out.rows = table.rows;
  const std::size_t n = table.rows;
  std::vector<std::uint32_t> group(n, 0);
  // With an empty left side all rows stay in group 0, so the check asks whether the right column
  // is constant. An empty table has no groups.
  std::uint32_t groups = n > 0 ? 1 : 0;
  for (std::size_t c : request.lhs) groups = pair_up(group, table.columns[c]);
  // A copy, since pair_up overwrites its ids and the group of each row is needed again below.
  std::vector<std::uint32_t> pair = group;
  const std::uint32_t pairs = pair_up(pair, table.columns[request.rhs]);

  // Per pair its group, count and first row; per group its total, its
  // largest count and its number of values.
  std::vector<std::uint32_t> pair_group(pairs), pair_count(pairs, 0),
      pair_first(pairs);
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t p = pair[r];
    if (pair_count[p]++ == 0) {
      pair_group[p] = group[r];
      pair_first[p] = static_cast<std::uint32_t>(r);
    }
  }
  std::vector<std::uint32_t> total(groups, 0), largest(groups, 0),
      kinds(groups, 0), first(groups, 0);
  for (std::uint32_t p = 0; p < pairs; ++p) {
    const std::uint32_t g = pair_group[p];
    // Pairs are numbered by first row, so the first pair met of a group also holds the group's
    // first row.
    if (kinds[g]++ == 0) first[g] = pair_first[p];
    total[g] += pair_count[p];
    largest[g] = std::max(largest[g], pair_count[p]);
  }
  std::vector<std::uint32_t> shown(groups, 0);  // index + 1 in out.groups
  for (std::uint32_t g = 0; g < groups; ++g) {
    // Keeping the most frequent value costs the rest: counts 3, 1 and 1 give 5 - 3 = 2. A group
    // with one value adds 0.
    out.rows_to_remove += total[g] - largest[g];
    if (kinds[g] < 2) continue;
    breaking_group b;
    for (std::size_t c : request.lhs)
      b.lhs_values.push_back(text_of(values, c, table.columns[c][first[g]]));
    out.groups.push_back(std::move(b));
    // Stored plus one so that 0 can mean the group does not break the dependency.
    shown[g] = static_cast<std::uint32_t>(out.groups.size());
  }
  // Pairs in order of their first row: each group's values in that order.
  std::vector<std::uint32_t> place(pairs, 0);
  for (std::uint32_t p = 0; p < pairs; ++p) {
    const std::uint32_t g = pair_group[p];
    if (shown[g] == 0) continue;
    std::vector<value_rows>& list = out.groups[shown[g] - 1].rhs_values;
    // Remembers where the pair sits in its group's list, so the row pass below finds it directly.
    place[p] = static_cast<std::uint32_t>(list.size());
    value_rows v;
    v.value =
        text_of(values, request.rhs, table.columns[request.rhs][pair_first[p]]);
    v.count = pair_count[p];
    list.push_back(std::move(v));
  }
  // Rows come in ascending order, so each value keeps its earliest row numbers. This must precede
  // the sort, which would make the positions in place stale.
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t g = group[r];
    if (shown[g] == 0) continue;
    value_rows& v = out.groups[shown[g] - 1].rhs_values[place[pair[r]]];
    if (v.rows.size() < check_rows_shown) v.rows.push_back(r + 1);
  }
  for (breaking_group& b : out.groups) {
    // Stability keeps values of equal count in first-seen order.
    std::stable_sort(b.rhs_values.begin(), b.rhs_values.end(),
                     [](const value_rows& x, const value_rows& y) {
                       return x.count > y.count;
                     });
  }
  return out;
}

}  // namespace fdkeys
