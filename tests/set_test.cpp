// set_test.cpp - The generic set on its own: storage, sharing, sorted
// insertion, the iterator and the algebra, over a small item type of the
// test's own. The generic layer never frees an item, so the test owns them.

#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Items compare by key only; the tag tells equal items apart, so a result
// shows which operand an item was copied from.
struct item {
  int key;
  int tag;
};

// Each item sits behind its own unique_ptr, so when the vector grows only the pointers move. The
// item addresses that itemcpy handed to a set stay valid until the vector is cleared.
std::vector<std::unique_ptr<item>>& owned() {  // every copy cpy made
  static std::vector<std::unique_ptr<item>> items;
  return items;
}
// Both counters have namespace scope and so carry over from test to test; SetUp clears them.
// Building a set with make also counts, so a test that measures one call must reset the counter or
// note its value after its sets are built.
int comparisons = 0;
int copies = 0;

// The raw key difference, so a test can tell a passed-on value from -1/+1.
int itemcmp(void* x, void* y) {
  ++comparisons;
  return static_cast<const item*>(x)->key - static_cast<const item*>(y)->key;
}

// The raw pointer returned is what the set stores, while ownership stays in owned(). A copy made
// for an item that the set then drops as a duplicate also stays there until the vector is cleared.
void* itemcpy(void* x) {
  ++copies;
  owned().push_back(std::make_unique<item>(*static_cast<const item*>(x)));
  return owned().back().get();
}

// Opens the protected workers. A handle of this type shares the record of
// the set it is made from, so insert_itself changes that set's storage.
struct workers : set {
  explicit workers(const set& s) : set(s) {}
  // No itemcpy is passed, so the chain holds e itself and the caller must keep that item alive and
  // in place. The worker gets the address of the head link as well as the record, because an
  // insertion may change either.
  void insert_itself(void* e) {
    add_element_to_set(&sptr->head, e, itemcmp, sptr);
  }
  using set::compare_set;
  using set::match_set;
  using set::merge_set;
  using set::subtract_set;
  using set::test_subset;
};

class SetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comparisons = 0;
    copies = 0;
  }
  // TearDown runs once the test body has returned, when the sets local to it are destroyed.
  // Clearing earlier, with a set still in use, would leave its nodes pointing at freed items.
  void TearDown() override { owned().clear(); }  // after every handle went
};

// The keys may come in any order and may repeat, since each one goes through the sorted insertion.
// The local item can be reused per key because the set stores the copy. The local handle is gone
// once the caller has the result, so a fresh set starts with a refcount of 1.
set make(const std::vector<int>& keys, int tag = 0) {
  set s;
  for (int k : keys) {
    item e{k, tag};
    s.add_to_set(&e, itemcmp, itemcpy);
  }
  return s;
}

// Returns item addresses, so comparing two of these vectors tests identity, where keys_of tests
// only values. The walk ends at the first null, so a null item in a set would hide those behind
// it.
std::vector<const void*> items_of(const set& s) {
  std::vector<const void*> out;
  set_iterator it(s);
  for (void* p = it(); p != nullptr; p = it()) out.push_back(p);
  return out;
}

std::vector<int> keys_of(const set& s) {
  std::vector<int> out;
  for (const void* p : items_of(s))
    out.push_back(static_cast<const item*>(p)->key);
  return out;
}

std::vector<int> tags_of(const set& s) {
  std::vector<int> out;
  for (const void* p : items_of(s))
    out.push_back(static_cast<const item*>(p)->tag);
  return out;
}

// What an algebra operation must leave exactly as it was.
struct snapshot {
  // Kept only to compare addresses. It is no handle, so a snapshot does not raise the refcount it
  // records.
  const shead* record;
  int count;
  int refcount;
  std::vector<const void*> items;

  explicit snapshot(const set& s)
      : record(record_of(s)),
        count(s.cardinality()),
        refcount(s.get_refcount()),
        items(items_of(s)) {}
  // The refcount is part of the check, so the set must have as many handles now as when the
  // snapshot was taken. A handle added in between, even a legitimate one, calls for a new
  // snapshot.
  void expect_same(const set& s) const {
    EXPECT_EQ(record_of(s), record);
    EXPECT_EQ(s.cardinality(), count);
    EXPECT_EQ(s.get_refcount(), refcount);
    EXPECT_EQ(items_of(s), items);
    expect_valid_chain(s, itemcmp);
  }
};

// A result is new storage of fresh copies: nothing shared with an operand.
void expect_fresh_result(const set& result, const set& a, const set& b) {
  // A count of 1 means that result is the only handle on its record. This and the two record
  // checks still say something when the result is empty and the item loops below do nothing.
  EXPECT_EQ(result.get_refcount(), 1);
  EXPECT_NE(record_of(result), record_of(a));
  EXPECT_NE(record_of(result), record_of(b));
  expect_valid_chain(result, itemcmp);
  // Compares every result item with every operand item, so the cost grows with the product of the
  // sizes: meant for small sets. The two operands may be the same set.
  for (const void* r : items_of(result)) {
    for (const void* x : items_of(a)) EXPECT_NE(r, x) << "item shared";
    for (const void* x : items_of(b)) EXPECT_NE(r, x) << "item shared";
  }
}

// ---- Storage and sorted insertion ----

TEST_F(SetTest, NewSetIsAnEmptyRecordOfItsOwn) {
  set s;
  const shead* r = record_of(s);
  EXPECT_EQ(r->head, nullptr);
  EXPECT_EQ(r->last, nullptr);
  EXPECT_EQ(r->element_count, 0);
  EXPECT_EQ(r->refcount, 1);
  // s is still alive here, so its record's address cannot have been reused for t; different
  // addresses therefore mean two records at the same time.
  set t;
  EXPECT_NE(record_of(t), r);
}

TEST_F(SetTest, SingletonRefersToTheItemItself) {
  item e{7, 0};
  set s(&e);
  const shead* r = record_of(s);
  ASSERT_NE(r->head, nullptr);
  EXPECT_EQ(r->head, r->last);
  EXPECT_EQ(r->head->next, nullptr);
  EXPECT_EQ(r->head->contents, &e);
  EXPECT_EQ(r->element_count, 1);
  EXPECT_EQ(r->refcount, 1);
  EXPECT_EQ(copies, 0);
}

struct insertion_case {
  std::vector<int> inserted;
  std::vector<int> stored;
  const char* why;
};

TEST_F(SetTest, SortedInsertionKeepsOneAscendingChain) {
  const insertion_case cases[] = {
      {{}, {}, "nothing inserted"},
      {{5}, {5}, "into an empty set"},
      {{3, 1, 2}, {1, 2, 3}, "any order in, ascending out"},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, "ascending: each goes to the end"},
      {{4, 3, 2, 1}, {1, 2, 3, 4}, "descending: each goes to the front"},
      {{2, 2, 1, 2, 1}, {1, 2}, "duplicates are dropped"},
      {{10, 30, 20, 40, 0}, {0, 10, 20, 30, 40}, "middle, end and front"},
      {{-5, 5, 0}, {-5, 0, 5}, "negative keys order by the sign of cmp"},
  };
  for (const insertion_case& c : cases) {
    SCOPED_TRACE(c.why);
    // For {2, 2, 1, 2, 1}: the first 2 enters the empty set, the second is dropped, 1 goes in
    // front, and the last two find their equals. That leaves {1, 2} with a count of 2.
    set s = make(c.inserted);
    EXPECT_EQ(keys_of(s), c.stored);
    EXPECT_EQ(s.cardinality(), static_cast<int>(c.stored.size()));
    expect_valid_chain(s, itemcmp);
  }
}

TEST_F(SetTest, InsertionIntoAnEmptySetMakesHeadAndLastTheNewNode) {
  set s;
  item e{4, 0};
  s.add_to_set(&e, itemcmp, itemcpy);
  const shead* r = record_of(s);
  ASSERT_NE(r->head, nullptr);
  EXPECT_EQ(r->head, r->last);
  EXPECT_EQ(r->element_count, 1);
}

TEST_F(SetTest, InsertionMovesHeadOrLastOnlyAtTheirEnd) {
  set s = make({20, 40});
  // Insertion changes the record in place, so r stays valid throughout the test and shows the new
  // head and last after each step.
  const shead* r = record_of(s);
  const element* first = r->head;
  const element* final = r->last;

  item middle{30, 0};
  s.add_to_set(&middle, itemcmp, itemcpy);
  EXPECT_EQ(r->head, first) << "middle insertion moved head";
  EXPECT_EQ(r->last, final) << "middle insertion moved last";

  item smallest{10, 0};
  s.add_to_set(&smallest, itemcmp, itemcpy);
  EXPECT_NE(r->head, first);
  EXPECT_EQ(static_cast<const item*>(r->head->contents)->key, 10);
  // The old first node must be linked behind the new one, not rebuilt: a walk that already rests
  // on it depends on that.
  EXPECT_EQ(r->head->next, first);
  EXPECT_EQ(r->last, final) << "a new first item moved last";

  item largest{50, 0};
  s.add_to_set(&largest, itemcmp, itemcpy);
  EXPECT_NE(r->last, final);
  EXPECT_EQ(static_cast<const item*>(r->last->contents)->key, 50);
  EXPECT_EQ(final->next, r->last);
  EXPECT_EQ(keys_of(s), (std::vector<int>{10, 20, 30, 40, 50}));
  expect_valid_chain(s, itemcmp);
}

TEST_F(SetTest, AddToSetStoresACopyNeverTheCallersItem) {
  set s;
  item e{1, 0};
  s.add_to_set(&e, itemcmp, itemcpy);
  EXPECT_EQ(copies, 1);
  ASSERT_EQ(items_of(s).size(), 1u);
  EXPECT_NE(items_of(s)[0], &e);
  EXPECT_EQ(items_of(s)[0], owned().back().get());
}

TEST_F(SetTest, DuplicateLeavesChainCountAndLastUnchanged) {
  const int keys[] = {10, 20, 30};  // first, middle and last position
  for (int k : keys) {
    SCOPED_TRACE(k);
    set s = make({10, 20, 30}, 1);
    const shead* r = record_of(s);
    const std::vector<const void*> before = items_of(s);
    const element* final = r->last;
    // Taken after make, which has already made three copies for this round, so the check below
    // sees only the copy of the duplicate.
    const int copies_before = copies;
    item dup{k, 2};
    s.add_to_set(&dup, itemcmp, itemcpy);
    EXPECT_EQ(copies, copies_before + 1) << "the copy comes before the search";
    EXPECT_EQ(items_of(s), before) << "the existing item stays";
    EXPECT_EQ(r->element_count, 3);
    EXPECT_EQ(r->last, final);
    EXPECT_EQ(tags_of(s), (std::vector<int>{1, 1, 1}));
  }
}

TEST_F(SetTest, SortedInsertionWorkerStoresTheItemItself) {
  set s;
  item b{2, 0};
  item a{1, 0};
  item a2{1, 9};
  // w is a second handle on the record of s, so what it inserts shows up in s. The chain becomes
  // {b}, then {a, b}; a2 has the key of a and is dropped, which the item addresses prove.
  workers w(s);
  w.insert_itself(&b);
  w.insert_itself(&a);
  w.insert_itself(&a2);
  EXPECT_EQ(items_of(s), (std::vector<const void*>{&a, &b}));
  EXPECT_EQ(copies, 0);
  expect_valid_chain(s, itemcmp);
}

TEST_F(SetTest, AddToEndAppendsWithoutComparingOrCopying) {
  item a{1, 0};
  item b{2, 0};
  set s;
  s.add_to_end_of_set(&a);
  EXPECT_EQ(record_of(s)->head, record_of(s)->last);
  // Nothing is compared, so nothing is sorted either: the caller must append in ascending order
  // without duplicates, or the chain breaks the order that the other operations rely on.
  s.add_to_end_of_set(&b);
  EXPECT_EQ(items_of(s), (std::vector<const void*>{&a, &b}));
  // This has to come before expect_valid_chain, which is handed itemcmp and could raise the count.
  EXPECT_EQ(comparisons, 0);
  EXPECT_EQ(copies, 0);
  expect_valid_chain(s, itemcmp);
}

// ---- Sharing and reference counts ----

TEST_F(SetTest, CopySharesTheRecordAndSeesInsertionsBothWays) {
  set s = make({1});
  set t(s);
  EXPECT_EQ(record_of(t), record_of(s));
  EXPECT_EQ(s.get_refcount(), 2);
  item two{2, 0};
  t.add_to_set(&two, itemcmp, itemcpy);
  item three{3, 0};
  s.add_to_set(&three, itemcmp, itemcpy);
  EXPECT_EQ(keys_of(s), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(keys_of(t), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.cardinality(), 3);
  EXPECT_EQ(t.cardinality(), 3);
}

TEST_F(SetTest, AssignmentMovesTheShareFromOneRecordToTheOther) {
  set a = make({1});
  // Keeps the old record alive when a leaves it, so its count can still be read. The assignment
  // takes that record from 2 to 1 and the record of b from 1 to 2.
  set keep_a(a);
  set b = make({2});
  ASSERT_EQ(a.get_refcount(), 2);
  a = b;
  EXPECT_EQ(record_of(a), record_of(b));
  EXPECT_EQ(b.get_refcount(), 2);
  EXPECT_EQ(keep_a.get_refcount(), 1);
  EXPECT_EQ(keys_of(keep_a), (std::vector<int>{1}));
  EXPECT_EQ(keys_of(a), (std::vector<int>{2}));
}

TEST_F(SetTest, AssigningWithinOneRecordChangesNoCount) {
  set s = make({1, 2});
  set& alias = s;
  // The count is 1 here, so an assignment that gave up the old share before taking the new one
  // would free the record it is about to keep.
  s = alias;
  EXPECT_EQ(s.get_refcount(), 1);
  EXPECT_EQ(keys_of(s), (std::vector<int>{1, 2}));
  set t(s);
  t = s;
  s = t;
  EXPECT_EQ(s.get_refcount(), 2);
  EXPECT_EQ(record_of(s), record_of(t));
}

TEST_F(SetTest, RecordOutlivesAllButItsLastHandle) {
  set* first = new set(make({1, 2}));
  set second(*first);
  // The temporary from make died at the end of its statement, so the two handles left are *first
  // and second.
  EXPECT_EQ(second.get_refcount(), 2);
  delete first;
  EXPECT_EQ(second.get_refcount(), 1);
  EXPECT_EQ(keys_of(second), (std::vector<int>{1, 2}));  // asan: still alive
}

TEST_F(SetTest, ReleasingTheRecordLeavesTheItemsAlone) {
  item a{1, 0};
  item b{2, 0};
  {
    set s;
    s.add_to_end_of_set(&a);
    s.add_to_end_of_set(&b);
    set other;
    s = other;  // the only handle leaves: the nodes go, not the items
  }
  { set s(&a); }
  EXPECT_EQ(a.key, 1);
  EXPECT_EQ(b.key, 2);  // asan would report a free of an item the test owns
}

// ---- The iterator ----

TEST_F(SetTest, IteratorHandsOutEachItemOnceInOrderThenNullForEver) {
  set s = make({3, 1, 2});
  set_iterator it(s);
  // items_of walks with an iterator of its own, so it has not moved yet.
  const std::vector<const void*> stored = items_of(s);
  EXPECT_EQ(it(), stored[0]);
  EXPECT_EQ(it(), stored[1]);
  EXPECT_EQ(it(), stored[2]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(it(), nullptr);
}

TEST_F(SetTest, IteratorOverAnEmptySetStaysNullAfterInsertions) {
  set s;
  set_iterator it(s);
  EXPECT_EQ(it(), nullptr);
  item e{1, 0};
  s.add_to_set(&e, itemcmp, itemcpy);
  EXPECT_EQ(it(), nullptr);
  set_iterator fresh(s);  // made after the insertion, it sees the item
  EXPECT_NE(fresh(), nullptr);
}

TEST_F(SetTest, UnboundIteratorHandsOutNull) {
  set_iterator it;
  EXPECT_EQ(it(), nullptr);
}

TEST_F(SetTest, InitialiseRestartsTheWalk) {
  set s = make({1, 2, 3});
  set t = make({7});
  set_iterator it(s);
  it();
  it();
  it.initialise(s);
  EXPECT_EQ(static_cast<const item*>(it())->key, 1);
  // Binding to another set drops the position in s. The null that follows shows the walk ended
  // with t, and the next initialise shows that a finished iterator can be used again.
  it.initialise(t);
  EXPECT_EQ(static_cast<const item*>(it())->key, 7);
  EXPECT_EQ(it(), nullptr);
  it.initialise(s);
  EXPECT_EQ(static_cast<const item*>(it())->key, 1);
}

TEST_F(SetTest, IteratorFollowsTheLiveChain) {
  set s = make({10, 30});
  set_iterator it(s);
  EXPECT_EQ(static_cast<const item*>(it())->key, 10);
  // The cursor now rests on 30, the node it hands out next: 5 and 20 land
  // before it and are not handed out, 35 and 40 land after it and are.
  const int inserted[] = {5, 20, 40, 35};
  for (int k : inserted) {
    item e{k, 0};
    s.add_to_set(&e, itemcmp, itemcpy);
  }
  std::vector<int> rest;
  for (void* p = it(); p != nullptr; p = it()) {
    rest.push_back(static_cast<const item*>(p)->key);
  }
  EXPECT_EQ(rest, (std::vector<int>{30, 35, 40}));
}

// ---- The algebra ----

struct comparison_case {
  std::vector<int> left;
  std::vector<int> right;
  int expected;  // exact: the item comparison's value or the prefix rule's
  const char* why;
};

TEST_F(SetTest, ComparisonIsLexicographicAndPassesTheItemValueOn) {
  const comparison_case cases[] = {
      {{}, {}, 0, "both empty"},
      {{}, {10}, -1, "the empty set is a prefix of every set"},
      {{10}, {}, 1, "and every set extends it"},
      {{10}, {10, 20}, -1, "proper prefix first"},
      {{10, 20}, {10}, 1, "longer after its prefix"},
      {{10, 30}, {20}, -10, "first difference decides, size does not"},
      {{40}, {10, 20}, 30, "a shorter set can sort after"},
      {{10, 20, 30}, {10, 20, 70}, -40, "value at the first unequal pair"},
      {{10, 20, 30}, {10, 20, 30}, 0, "equal items in two records"},
  };
  for (const comparison_case& c : cases) {
    SCOPED_TRACE(c.why);
    set a = make(c.left);
    set b = make(c.right);
    // For {10, 20, 30} against {10, 20, 70} the first two pairs give 0 and the third gives 30 - 70
    // = -40, which must come back as it is. Only when one chain runs out first is the answer a
    // plain -1 or 1.
    EXPECT_EQ(a.set_comparison(b, itemcmp), c.expected);
    EXPECT_EQ(a.set_equality(b, itemcmp), c.expected == 0 ? 1 : 0);
    EXPECT_EQ(workers::compare_set(a.get_head(), b.get_head(), itemcmp),
              c.expected);
  }
}

struct algebra_case {
  std::vector<int> left;
  std::vector<int> right;
  std::vector<int> both;    // union
  std::vector<int> common;  // intersection
  std::vector<int> rest;    // left minus right
  const char* why;
};

// The three result lists must be written in ascending order, since they are compared with the
// chain item by item. In the mixed row 2 and 7 are on both sides, so the union has 4 + 4 - 2 = 6
// items.
const algebra_case algebra_cases[] = {
    {{}, {}, {}, {}, {}, "both empty"},
    {{}, {1, 2}, {1, 2}, {}, {}, "empty left"},
    {{1, 2}, {}, {1, 2}, {}, {1, 2}, "empty right"},
    {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {}, "equal, two records"},
    {{1, 3, 5}, {2, 4, 6}, {1, 2, 3, 4, 5, 6}, {}, {1, 3, 5}, "interleaved"},
    {{1, 2}, {3, 4}, {1, 2, 3, 4}, {}, {1, 2}, "left wholly first"},
    {{3, 4}, {1, 2}, {1, 2, 3, 4}, {}, {3, 4}, "right wholly first"},
    {{1, 2, 3, 4}, {2, 3}, {1, 2, 3, 4}, {2, 3}, {1, 4}, "right inside"},
    {{2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3}, {}, "left inside"},
    {{1, 2, 5, 7}, {2, 3, 7, 9}, {1, 2, 3, 5, 7, 9}, {2, 7}, {1, 5}, "mixed"},
};

// Left operand items carry tag 1, right ones tag 2.
std::vector<int> expected_tags(const std::vector<int>& result,
                               const std::vector<int>& left) {
  // A key found in both operands counts as left. For the mixed union {1, 2, 3, 5, 7, 9} with left
  // {1, 2, 5, 7} the tags are {1, 1, 2, 1, 1, 2}; for an intersection they are all 1.
  std::vector<int> tags;
  for (int k : result) {
    bool in_left = false;
    for (int l : left) in_left = in_left || l == k;
    tags.push_back(in_left ? 1 : 2);
  }
  return tags;
}

TEST_F(SetTest, UnionIntersectionDifferenceBuildFreshSets) {
  for (const algebra_case& c : algebra_cases) {
    SCOPED_TRACE(c.why);
    set a = make(c.left, 1);
    set b = make(c.right, 2);
    const snapshot sa(a);
    const snapshot sb(b);

    set both = a.set_union(b, itemcmp, itemcpy);
    EXPECT_EQ(keys_of(both), c.both);
    EXPECT_EQ(tags_of(both), expected_tags(c.both, c.left))
        << "on ties the left operand's item is copied";
    expect_fresh_result(both, a, b);

    set common = a.set_intersection(b, itemcmp, itemcpy);
    EXPECT_EQ(keys_of(common), c.common);
    EXPECT_EQ(tags_of(common), expected_tags(c.common, c.left));
    expect_fresh_result(common, a, b);

    set rest = a.set_difference(b, itemcmp, itemcpy);
    EXPECT_EQ(keys_of(rest), c.rest);
    expect_fresh_result(rest, a, b);

    // The three results are still alive here, so one that held on to an operand's record would
    // show up as a higher refcount.
    sa.expect_same(a);
    sb.expect_same(b);
  }
}

TEST_F(SetTest, WorkersAcceptEmptyChains) {
  set a = make({1, 2});
  EXPECT_EQ(
      keys_of(workers::merge_set(nullptr, a.get_head(), itemcmp, itemcpy)),
      (std::vector<int>{1, 2}));
  EXPECT_EQ(
      workers::match_set(a.get_head(), nullptr, itemcmp, itemcpy).cardinality(),
      0);
  EXPECT_EQ(workers::subtract_set(nullptr, a.get_head(), itemcmp, itemcpy)
                .cardinality(),
            0);
  EXPECT_EQ(workers::compare_set(nullptr, nullptr, itemcmp), 0);
  EXPECT_EQ(workers::test_subset(nullptr, nullptr, itemcmp), 1);
  // The larger chain is the first argument: this asks whether the empty set lies in a, and the
  // next line whether a lies in the empty set.
  EXPECT_EQ(workers::test_subset(a.get_head(), nullptr, itemcmp), 1);
  EXPECT_EQ(workers::test_subset(nullptr, a.get_head(), itemcmp), 0);
}

TEST_F(SetTest, OneOperandTwiceOrOneRecordUnderTwoHandles) {
  const std::vector<int> contents[] = {{}, {1}, {1, 2, 3}};
  for (const std::vector<int>& keys : contents) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    set x = make(keys);
    const snapshot alone(x);
    {
      set u = x.set_union(x, itemcmp, itemcpy);
      set i = x.set_intersection(x, itemcmp, itemcpy);
      set d = x.set_difference(x, itemcmp, itemcpy);
      EXPECT_EQ(keys_of(u), keys) << "one copy of each item";
      EXPECT_EQ(keys_of(i), keys);
      EXPECT_EQ(d.cardinality(), 0);
      expect_fresh_result(u, x, x);
      expect_fresh_result(i, x, x);
      expect_fresh_result(d, x, x);
      EXPECT_EQ(x.set_comparison(x, itemcmp), 0);
      EXPECT_EQ(x.set_equality(x, itemcmp), 1);
      EXPECT_EQ(x.subset(x, itemcmp), 1);
      EXPECT_EQ(x.proper_subset(x, itemcmp), 0);
      alone.expect_same(x);
    }
    // The second handle raises the refcount to 2, so the first snapshot no longer fits and a new
    // one is taken.
    set y(x);
    const snapshot shared(x);
    ASSERT_EQ(shared.refcount, 2);
    {
      set u = x.set_union(y, itemcmp, itemcpy);
      set d = y.set_difference(x, itemcmp, itemcpy);
      EXPECT_EQ(keys_of(u), keys);
      EXPECT_EQ(d.cardinality(), 0);
      expect_fresh_result(u, x, y);
      EXPECT_EQ(x.set_equality(y, itemcmp), 1);
      EXPECT_EQ(y.subset(x, itemcmp), 1);
      EXPECT_EQ(y.proper_subset(x, itemcmp), 0);
    }
    shared.expect_same(x);
    shared.expect_same(y);
  }
}

struct inclusion_case {
  std::vector<int> small;  // this
  std::vector<int> large;  // s
  int subset;
  int proper;
  const char* why;
};

TEST_F(SetTest, SubsetAndProperSubset) {
  const inclusion_case cases[] = {
      {{}, {}, 1, 0, "empty in empty, not properly"},
      {{}, {1, 2}, 1, 1, "empty in every set"},
      {{1, 2}, {1, 2}, 1, 0, "equal sets, two records"},
      {{1, 3}, {1, 2, 3}, 1, 1, "gap in the larger set"},
      {{2}, {1, 2, 3}, 1, 1, "middle item"},
      {{1, 2, 3}, {1, 2}, 0, 0, "more items than s"},
      {{1, 2}, {1, 3, 4}, 0, 0, "meets 3 where 2 should be"},
      {{1, 4}, {1, 2, 3}, 0, 0, "s runs out first"},
      {{0}, {1, 2}, 0, 0, "smaller than everything in s"},
      {{5, 6}, {1, 2}, 0, 0, "equal sizes, disjoint"},
  };
  for (const inclusion_case& c : cases) {
    SCOPED_TRACE(c.why);
    set a = make(c.small);
    set b = make(c.large);
    // In {1, 2} against {1, 3, 4} the 1s match, then 2 meets 3. As the chains ascend, no later
    // item can equal 2, so the answer is 0 without reading 4.
    EXPECT_EQ(a.subset(b, itemcmp), c.subset);
    EXPECT_EQ(a.proper_subset(b, itemcmp), c.proper);
    // The worker takes the larger chain first.
    EXPECT_EQ(workers::test_subset(b.get_head(), a.get_head(), itemcmp),
              c.subset);
  }
}

TEST_F(SetTest, HasMember) {
  set empty;
  item probe{1, 0};
  EXPECT_EQ(empty.has_member(&probe, itemcmp), 0);
  set s = make({10, 20, 30});
  const std::pair<int, int> cases[] = {{10, 1}, {20, 1}, {30, 1},
                                       {5, 0},  {15, 0}, {35, 0}};
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    item e{key, 0};
    // The misses cover the three places a search can fail: 5 before the first item, 15 in a gap,
    // and 35 past the end of the chain.
    EXPECT_EQ(s.has_member(&e, itemcmp), expected);
  }
}

// The count checks and the early exits keep each walk as short as the
// answer allows.
TEST_F(SetTest, WalksStopAsSoonAsTheAnswerIsKnown) {
  std::vector<int> many;
  for (int i = 1; i <= 100; ++i) many.push_back(i);
  set big = make(many);
  set small = make({1, 2});
  // Its only key, 0, lies below the first item of big, which is 1, as does the probe's. One
  // comparison is then enough to settle both the set comparison and has_member.
  set two = make({0});
  item probe{0, 0};

  struct count_case {
    // A plain function pointer, so the lambdas cannot capture and get the sets and the probe as
    // arguments.
    int (*run)(const set&, const set&, const set&, item*);
    int most;
    const char* why;
  };
  const count_case cases[] = {
      {[](const set& b, const set& s, const set&, item*) {
         return b.subset(s, itemcmp);
       },
       0, "subset rejects a larger set by count"},
      {[](const set&, const set& s, const set&, item*) {
         return s.proper_subset(s, itemcmp);
       },
       0, "proper subset rejects equal counts"},
      {[](const set& b, const set&, const set&, item* p) {
         return b.has_member(p, itemcmp);
       },
       1, "has_member stops at the first larger item"},
      {[](const set& b, const set&, const set& t, item*) {
         return t.set_comparison(b, itemcmp);
       },
       1, "comparison stops at the first unequal pair"},
      {[](const set& b, const set&, const set&, item*) {
         // make runs inside the measured call, but inserting into an empty set has nothing to
         // compare with. The one comparison allowed is 1 against the 1 in big, which uses up the
         // left chain.
         set d = set(make({1})).set_difference(b, itemcmp, itemcpy);
         return d.cardinality();
       },
       1, "difference stops with its first chain"},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.why);
    comparisons = 0;
    c.run(big, small, two, &probe);
    EXPECT_LE(comparisons, c.most);
  }
  comparisons = 0;
  set u = big.set_union(big, itemcmp, itemcpy);
  // Each comparison of a merge moves past at least one item, so two chains of 100 items need at
  // most 100 + 100.
  EXPECT_LE(comparisons, 200) << "one pass over both chains";
}

// ---- Large chains: every walk must be a loop ----

TEST_F(SetTest, MillionItemsInsertWalkCombineAndReleaseWithoutDeepStacks) {
  constexpr int n = 1000000;
  // Sized once and never resized, because the three sets store addresses inside it. Declared
  // before them, it is also destroyed after them.
  std::vector<item> pool(n);
  for (int i = 0; i < n; ++i) pool[static_cast<std::size_t>(i)] = {i, 0};

  set appended;
  // The loop variable must be a reference: with a copy, every node would point at the same
  // temporary item.
  for (item& e : pool) appended.add_to_end_of_set(&e);
  set ascending;
  workers asc(ascending);
  // Each item belongs after all the earlier ones. Searching from the head each time would take
  // about n * n / 2 = 5 * 10^11 comparisons, so this loop is practical only if the insertion can
  // reach the end without a full walk.
  for (item& e : pool) asc.insert_itself(&e);
  set descending;
  workers desc(descending);
  // The test reads i before the decrement and the body sees it after, so i runs from n - 1 down to
  // 0. Each item is then the smallest so far and goes to the front.
  for (int i = n; i-- > 0;)
    desc.insert_itself(&pool[static_cast<std::size_t>(i)]);

  for (const set* s : {&appended, &ascending, &descending}) {
    EXPECT_EQ(s->cardinality(), n);
    expect_valid_chain(*s, itemcmp);
    set_iterator it(*s);
    int expected = 0;
    bool in_order = true;
    for (void* p = it(); p != nullptr; p = it()) {
      // After the first mismatch the && skips the increment, so expected stops there and its final
      // value tells how far the order held.
      in_order = in_order && static_cast<const item*>(p)->key == expected++;
    }
    EXPECT_TRUE(in_order);
    EXPECT_EQ(expected, n);
  }

  EXPECT_EQ(appended.set_comparison(descending, itemcmp), 0);
  EXPECT_EQ(appended.subset(ascending, itemcmp), 1);
  item last{n - 1, 0};
  EXPECT_EQ(appended.has_member(&last, itemcmp), 1);
  {
    set both = appended.set_union(descending, itemcmp, itemcpy);
    EXPECT_EQ(both.cardinality(), n);
    set rest = appended.set_difference(ascending, itemcmp, itemcpy);
    EXPECT_EQ(rest.cardinality(), 0);
  }  // a million-node chain released here, node by node
  // Frees the copies made for the union, whose set is already gone. The three sets still alive
  // point into pool, not into these copies.
  owned().clear();
}

}  // namespace
