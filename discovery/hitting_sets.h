// hitting_sets.h - Every minimal set of columns that meets each of a list of
// column sets (the minimal hitting sets, or transversals, of a hypergraph),
// by depth-first search with the minimality test at every step.
//
// A node is a set S and the columns CAND it may still take. Each member of S
// must keep a critical edge, one that meets S in that member alone, or no
// superset of S is minimal; so a branch whose new column takes the last
// critical edge of another member is cut at once. An edge S misses is picked
// (the one with the fewest columns still open) and each of its open columns
// starts a child; the i-th child may not take the columns of later children,
// so every minimal hitting set is reached once. Edges are held as lists of
// indices: each column meets most edges of a dependency search (an edge is
// the complement of an agree set), so the list of missed edges shrinks fast
// with the depth and the deep nodes, which are most, cost little.

#ifndef FDKEYS_FDDISCOVER_HITTING_SETS_H_
#define FDKEYS_FDDISCOVER_HITTING_SETS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "discovery/column_bits.h"

namespace fdkeys {

/// An allocator whose resize() leaves new elements of a trivial type as
/// they were: a list sized before it is written is not zeroed first.
template <class T>
struct uninitialised_allocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = uninitialised_allocator<U>;
  };
  uninitialised_allocator() = default;
  template <class U>
  explicit uninitialised_allocator(const uninitialised_allocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <std::size_t WORDS>
class hitting_sets {
  using bits = column_bits<WORDS>;

 public:
  /// EDGES stays the caller's and must outlive the enumeration.
  explicit hitting_sets(const std::vector<bits>& edges) : edges_(&edges) {}

  /// Later calls are about EDGES (the same terms); the lists of the search
  /// before stay allocated, so a thread's searches reuse them.
  void use(const std::vector<bits>& edges) { edges_ = &edges; }

  /// The children of the search's root for COLUMNS: 0 when no set hits
  /// the edges, 1 for the root itself when there are none; the subtrees
  /// of enumerate(..., child) are disjoint, so they may run apart.
  [[nodiscard]] std::size_t root_children(const bits& columns) const {
    if (edges_->empty()) return 1;
    return pick(columns, nullptr).count();
  }

  /// Calls found(S) for every minimal hitting set S inside COLUMNS of at
  /// most LIMIT columns (0: any size) in the subtree of the root's child
  /// CHILD (all of them when CHILD is SIZE_MAX); true when some larger one
  /// may have been left out. STOP() is asked now and then; true ends the
  /// search.
  template <class Found, class Stop>
  bool enumerate(const bits& columns, std::size_t limit, const Found& found,
                 const Stop& stop, std::size_t child = SIZE_MAX) {
    limit_ = limit;
    cut_ = false;
    stopped_ = false;
    only_child_ = child;
    members_.clear();
    // Pointers into levels_ are held down the recursion: no growth in it.
    if (levels_.size() < columns.count() + 2)
      levels_.resize(columns.count() + 2);
    level& root = levels_[0];
    root.critical.clear();
    root.missed.resize(edges_->size());
    for (std::size_t e = 0; e < edges_->size(); ++e)
      root.missed[e] = static_cast<std::uint32_t>(e);
    expand(0, columns, found, stop);
    return cut_;
  }

  [[nodiscard]] bool stopped() const { return stopped_; }
  [[nodiscard]] std::size_t nodes() const { return nodes_; }

 private:
  // Lists of edge indices that grow without zeroing: take() sizes a list
  // for all it may keep before it writes it.
  using edge_list =
      std::vector<std::uint32_t, uninitialised_allocator<std::uint32_t>>;

  struct level {
    edge_list missed;  // edges S does not meet
    // critical[k]: the edges meeting S in members_[k] alone
    std::vector<edge_list> critical;
  };

  template <class Found, class Stop>
  void expand(std::size_t depth, bits open, const Found& found,
              const Stop& stop) {
    if (stopped_) return;
    if ((++nodes_ & 0xfff) == 0 && stop()) {
      stopped_ = true;
      return;
    }
    const level& here = levels_[depth];
    if (here.missed.empty()) {
      bits s;
      for (std::size_t m : members_) s.set(m);
      found(s);
      return;
    }
    if (limit_ != 0 && members_.size() >= limit_) {
      cut_ = true;
      return;
    }
    const bits branch = pick(open, depth == 0 ? nullptr : &here.missed);
    if (branch.none()) return;
    for (std::size_t w = 0; w < WORDS; ++w) open.word[w] &= ~branch.word[w];
    std::size_t index = 0;
    branch.for_each([&](std::size_t v) {
      if (stopped_) return;
      const bool mine =
          depth != 0 || only_child_ == SIZE_MAX || index == only_child_;
      ++index;
      if (mine && take(depth, v)) {
        members_.push_back(v);
        expand(depth + 1, open, found, stop);
        members_.pop_back();
      }
      open.set(v);
    });
  }

  // Of the edges MISSED (null: every edge), the one with the fewest columns
  // in OPEN, as those columns: the node's children.
  bits pick(const bits& open, const edge_list* missed) const {
    std::size_t best = 0, best_count = SIZE_MAX;
    const std::size_t count_of =
        missed != nullptr ? missed->size() : edges_->size();
    for (std::size_t k = 0; k < count_of; ++k) {
      const std::size_t e = missed != nullptr ? (*missed)[k] : k;
      std::size_t count = 0;
      for (std::size_t w = 0; w < WORDS; ++w)
        count += static_cast<std::size_t>(
            __builtin_popcountll((*edges_)[e].word[w] & open.word[w]));
      if (count < best_count) {
        best_count = count;
        best = e;
        if (count <= 1) break;
      }
    }
    bits branch;
    for (std::size_t w = 0; w < WORDS; ++w)
      branch.word[w] = (*edges_)[best].word[w] & open.word[w];
    return branch;
  }

  // Fills the next level for S + V; false when a member of S loses its
  // last critical edge. The lists are split without a branch per edge:
  // whether V meets an edge is as good as random, and the mispredicted
  // branches were most of the enumeration's time. Each list is sized for
  // all it may take, written at its count, and cut to it.
  bool take(std::size_t depth, std::size_t v) {
    const level& here = levels_[depth];
    level& next = levels_[depth + 1];
    const std::size_t word = v / 64;
    const unsigned shift = static_cast<unsigned>(v % 64);
    const bits* const edges = edges_->data();
    const auto meets = [&](std::uint32_t e) {
      return static_cast<std::size_t>((edges[e].word[word] >> shift) & 1U);
    };
    next.critical.resize(members_.size() + 1);
    for (std::size_t k = 0; k < members_.size(); ++k) {
      const edge_list& in = here.critical[k];
      edge_list& out = next.critical[k];
      out.resize(in.size());
      std::uint32_t* const into = out.data();
      std::size_t kept = 0;
      for (const std::uint32_t e : in) {
        into[kept] = e;
        kept += 1 - meets(e);
      }
      out.resize(kept);
      if (kept == 0) return false;
    }
    edge_list& mine = next.critical[members_.size()];
    const std::size_t size = here.missed.size();
    mine.resize(size);
    next.missed.resize(size);
    std::uint32_t* const hit = mine.data();
    std::uint32_t* const missed = next.missed.data();
    std::size_t hits = 0, misses = 0;
    for (const std::uint32_t e : here.missed) {
      const std::size_t m = meets(e);
      hit[hits] = e;
      missed[misses] = e;
      hits += m;
      misses += 1 - m;
    }
    mine.resize(hits);
    next.missed.resize(misses);
    return true;
  }

  const std::vector<bits>* edges_;
  std::size_t limit_ = 0;
  std::size_t only_child_ = SIZE_MAX;
  bool cut_ = false;
  bool stopped_ = false;
  std::size_t nodes_ = 0;
  std::vector<std::size_t> members_;
  std::vector<level> levels_;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_HITTING_SETS_H_
