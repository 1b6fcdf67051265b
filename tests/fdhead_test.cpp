// fdhead_test.cpp - The four typed sets: what they share, their orders, and
// the storage that sets of sets share with the sets they were copied from.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/fdssetio.h"
#include "test_util.h"

namespace {

// Runs one set of tests over four typed sets, then checks conversions, orders and shared storage
// on particular types. Tests name elements by small integers: instance turns an index into an
// element, TypedSet builds sets from indices and reads them back, so the same expectations serve
// each element type. Handles copied or assigned share one counted record, and an insertion through
// one shows in the others, while the operators return fresh storage; much of the file pins that
// difference through record_of, get_refcount and element addresses. Several ownership checks rely
// on a sanitizer run to report a leak or a use after free.
std::string name(int i) {  // ascending in i: A..Z, then A0.., all ASCII
  if (i < 26) return std::string(1, static_cast<char>('A' + i));
  return "Z" + std::to_string(i);
}

// For each instance: its element type, the i-th element in ascending order,
// and its own set comparison and set copy.
template <class S>
struct instance;

// setcmp and setcpy here work on whole sets of this type; the comparison for its elements comes
// from element_traits instead.
template <>
struct instance<attribute_set> {
  using E = attribute;
  // Index 0 gives A and index 26 gives Z26, which sorts after Z because Z is its prefix. The
  // temporary string lives until the end of the full expression, long enough for the constructor
  // to read it.
  static E make(int i) { return attribute(name(i).c_str()); }
  static constexpr COMPARISON setcmp = attribute_setcmp;
  static constexpr COPY setcpy = attribute_setcpy;
};

template <>
struct instance<attribute_set_set> {
  using E = attribute_set;
  // A one-name set, so the order of two elements is the order of their names.
  static E make(int i) { return aset({name(i).c_str()}); }
  static constexpr COMPARISON setcmp = attribute_set_setcmp;
  static constexpr COPY setcpy = attribute_set_setcpy;
};

template <>
struct instance<func_dep_set> {
  using E = func_dep;
  // The right side is the same for every index, which leaves the left side to decide the order.
  static E make(int i) { return fd({name(i).c_str()}, {"X"}); }
  static constexpr COMPARISON setcmp = func_dep_setcmp;
  static constexpr COPY setcpy = func_dep_setcpy;
};

template <>
struct instance<func_dep_set_set> {
  using E = func_dep_set;
  static E make(int i) {
    func_dep_set s;
    func_dep d = fd({name(i).c_str()}, {"X"});
    // Stores a copy, so d may go out of scope while the returned set keeps its element.
    s.add_to_set(&d);
    return s;
  }
  static constexpr COMPARISON setcmp = func_dep_set_setcmp;
  static constexpr COPY setcpy = func_dep_set_setcpy;
};

template <class S>
class TypedSet : public ::testing::Test {
 protected:
  using element_type = typename instance<S>::E;
  // Orders the elements, not the sets; expect_valid_chain and indices use it.
  static constexpr COMPARISON cmp = element_traits<element_type>::cmp;

  static S of(const std::vector<int>& indices) {
    S s;
    for (int i : indices) {
      element_type e = instance<S>::make(i);
      // The set keeps its own copy, so e can be destroyed at the end of each round.
      s.add_to_set(&e);
    }
    // The local handle is gone once the caller has its set, so a set built here starts with a
    // count of 1. The refcount checks below depend on that.
    return s;
  }

  // Returns the addresses of the stored elements, not copies, so tests can check identity as well
  // as value. They stay usable while the storage of s lives and its elements stay in place.
  static std::vector<element_type*> items(const S& s) {
    std::vector<element_type*> out;
    typed_set_iterator<element_type> it(s);
    for (element_type* p = it(); p != nullptr; p = it()) out.push_back(p);
    return out;
  }

  // The indices of the elements, or -1 for an element no index makes.
  static std::vector<int> indices(const S& s) {
    std::vector<int> out;
    for (element_type* p : items(s)) {
      int found = -1;
      // Tries indices 0 to 39 and stops at the first match; the tests that use this build elements
      // from 0 to 5.
      for (int i = 0; i < 40 && found < 0; ++i) {
        element_type e = instance<S>::make(i);
        if (cmp(p, &e) == 0) found = i;
      }
      out.push_back(found);
    }
    return out;
  }

  // Compares addresses, so equal elements pass as long as each set has its own object. For sets of
  // sets this concerns the stored handles, which may still share the storage they refer to.
  static void expect_no_shared_item(const S& result, const S& operand) {
    for (element_type* r : items(result)) {
      for (element_type* x : items(operand)) EXPECT_NE(r, x) << "item shared";
    }
  }
};

using instances = ::testing::Types<attribute_set, attribute_set_set,
                                   func_dep_set, func_dep_set_set>;
// Each TYPED_TEST below runs once for each of the four types, with the set type as TypeParam. The
// fixture is a dependent base there, so its members need this-> or TestFixture::.
TYPED_TEST_SUITE(TypedSet, instances);

TYPED_TEST(TypedSet, DefaultIsEmptyStorageOfItsOwn) {
  TypeParam s;
  TypeParam t;
  EXPECT_EQ(s.cardinality(), 0);
  EXPECT_EQ(s.get_refcount(), 1);
  // Two empty sets must not share a record, or an insertion into one would show in the other.
  EXPECT_NE(record_of(s), record_of(t));
  typed_set_iterator<typename TestFixture::element_type> it(s);
  EXPECT_EQ(it(), nullptr);
}

TYPED_TEST(TypedSet, AddToSetStoresSortedCopiesAndDropsDuplicates) {
  using E = typename TestFixture::element_type;
  TypeParam s;
  E two = instance<TypeParam>::make(2);
  E zero = instance<TypeParam>::make(0);
  E one = instance<TypeParam>::make(1);
  E zero_again = instance<TypeParam>::make(0);
  // Five insertions leave three elements: zero_again is an equal value at another address, and the
  // last one repeats the very same pointer.
  for (E* e : {&two, &zero, &one, &zero_again, &two}) s.add_to_set(e);
  EXPECT_EQ(this->indices(s), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(s.cardinality(), 3);
  expect_valid_chain(s, TestFixture::cmp);
  for (E* stored : this->items(s)) {
    for (E* mine : {&two, &zero, &one, &zero_again}) EXPECT_NE(stored, mine);
  }
}

TYPED_TEST(TypedSet, IteratorHandsOutElementsInOrderThenNull) {
  using E = typename TestFixture::element_type;
  TypeParam s = this->of({3, 1, 2});
  typed_set_iterator<E> it;
  it.initialise(s);
  std::vector<E*> seen;
  for (E* p = it(); p != nullptr; p = it()) seen.push_back(p);
  EXPECT_EQ(seen, this->items(s));
  // Calling past the end stays at null; initialise is what starts the walk again.
  EXPECT_EQ(it(), nullptr);
  it.initialise(s);
  EXPECT_EQ(it(), seen.front());
}

TYPED_TEST(TypedSet, CopiesShareAndSeeInsertionsButSumsDoNot) {
  using E = typename TestFixture::element_type;
  TypeParam s = this->of({1});
  TypeParam copied(s);
  TypeParam assigned;
  assigned = s;
  const TypeParam empty;
  // Adding or removing nothing must still build new storage. Handing back the operand's own record
  // would let the insertions below leak from one set into the other.
  TypeParam sum = s + empty;
  TypeParam sum_left = empty + s;
  TypeParam rest = s - empty;
  // s, copied and assigned hold the one record; the three results do not count towards it.
  EXPECT_EQ(s.get_refcount(), 3);
  EXPECT_EQ(sum.get_refcount(), 1);

  E e = instance<TypeParam>::make(5);
  s.add_to_set(&e);
  EXPECT_EQ(this->indices(copied), (std::vector<int>{1, 5}));
  EXPECT_EQ(this->indices(assigned), (std::vector<int>{1, 5}));
  for (const TypeParam* independent : {&sum, &sum_left, &rest}) {
    EXPECT_EQ(this->indices(*independent), (std::vector<int>{1}));
  }
  E f = instance<TypeParam>::make(0);
  // The reverse direction: an insertion into the sum must not reach s.
  sum.add_to_set(&f);
  EXPECT_EQ(this->indices(s), (std::vector<int>{1, 5}));
}

TYPED_TEST(TypedSet, AssignmentWithinOneStorageChangesNoCount) {
  TypeParam s = this->of({1, 2});
  TypeParam& alias = s;
  // Self-assignment on a count of 1: releasing the old share before taking the new one would free
  // the very storage being assigned.
  s = alias;
  EXPECT_EQ(s.get_refcount(), 1);
  TypeParam t(s);
  t = s;
  // Two different handles on one record, so comparing handle addresses alone would not recognise
  // this case.
  s = t;
  EXPECT_EQ(s.get_refcount(), 2);
  EXPECT_EQ(this->indices(t), (std::vector<int>{1, 2}));
}

TYPED_TEST(TypedSet, AssignmentDropsTheLastShareOfTheOldStorage) {
  TypeParam s = this->of({1, 2});
  TypeParam keep(s);
  TypeParam t = this->of({3});
  // s leaves the record it shared with keep, so keep is now its sole owner and t's record has two
  // handles.
  s = t;
  EXPECT_EQ(keep.get_refcount(), 1);
  EXPECT_EQ(t.get_refcount(), 2);
  keep = t;  // the old storage goes with its items; lsan checks that
  EXPECT_EQ(t.get_refcount(), 3);
  EXPECT_EQ(this->indices(s), (std::vector<int>{3}));
}

// The left and right lists may be unsorted, since the sets are built by insertion; the three
// result lists must be ascending, as indices reads them from the set. For {0,1,2} and {1,3} the
// sum is {0,1,2,3}, the rest {0,2} and the common part {1}.
struct operator_case {
  std::vector<int> left;
  std::vector<int> right;
  std::vector<int> sum;
  std::vector<int> rest;
  std::vector<int> common;
  int included;  // left <= right
  int equal;
  const char* why;
};

const operator_case operator_cases[] = {
    {{}, {}, {}, {}, {}, 1, 1, "both empty"},
    {{}, {1}, {1}, {}, {}, 1, 0, "empty left"},
    {{1, 2}, {}, {1, 2}, {1, 2}, {}, 0, 0, "empty right"},
    {{0, 1, 2}, {1, 3}, {0, 1, 2, 3}, {0, 2}, {1}, 0, 0, "overlap"},
    {{1, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {}, {1, 3}, 1, 0, "inside"},
    {{2, 1}, {1, 2}, {1, 2}, {}, {1, 2}, 1, 1, "same, other order"},
};

TYPED_TEST(TypedSet, OperatorsReturnFreshStorageAndLeaveOperandsAlone) {
  for (const operator_case& c : operator_cases) {
    SCOPED_TRACE(c.why);
    const TypeParam a = this->of(c.left);
    const TypeParam b = this->of(c.right);
    // Addresses taken before the operators run, so the checks at the end catch elements that were
    // replaced by equal ones.
    const auto a_items = this->items(a);
    const auto b_items = this->items(b);
    const TypeParam sum = a + b;
    const TypeParam rest = a - b;
    const TypeParam common = a * b;
    EXPECT_EQ(this->indices(sum), c.sum);
    EXPECT_EQ(this->indices(rest), c.rest);
    EXPECT_EQ(this->indices(common), c.common);
    EXPECT_EQ(a <= b, c.included);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
    // The strict form means included and not equal: {1,3} < {0,1,2,3} gives 1, while two equal
    // sets give 0 although <= gives 1.
    EXPECT_EQ(a < b, c.included == 1 && c.equal == 0 ? 1 : 0);
    for (const TypeParam* r : {&sum, &rest, &common}) {
      EXPECT_EQ(r->get_refcount(), 1);
      expect_valid_chain(*r, TestFixture::cmp);
      this->expect_no_shared_item(*r, a);
      this->expect_no_shared_item(*r, b);
    }
    EXPECT_EQ(a.get_refcount(), 1);
    EXPECT_EQ(b.get_refcount(), 1);
    EXPECT_EQ(this->items(a), a_items);
    EXPECT_EQ(this->items(b), b_items);
  }
}

TYPED_TEST(TypedSet, OneSetOnBothSides) {
  const TypeParam x = this->of({0, 1, 2});
  // Both operands walk the same chain, and each element ties with itself, so the union has three
  // elements and not six.
  const TypeParam sum = x + x;
  const TypeParam rest = x - x;
  EXPECT_EQ(this->indices(sum), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rest.cardinality(), 0);
  EXPECT_EQ(x <= x, 1);
  EXPECT_EQ(x == x, 1);
  EXPECT_EQ(x < x, 0);
  EXPECT_EQ(x.get_refcount(), 1);
  this->expect_no_shared_item(sum, x);
}

TYPED_TEST(TypedSet, NamedSingletonHoldsItsOwnCopy) {
  using E = typename TestFixture::element_type;
  // Held by pointer so that the source can be destroyed while the singleton is still in use.
  auto e = std::make_unique<E>(instance<TypeParam>::make(1));
  const TypeParam one(*e);
  EXPECT_EQ(one.cardinality(), 1);
  EXPECT_NE(this->items(one).front(), e.get());
  e.reset();  // asan: the singleton must not refer to it
  // The singleton serves as right operand of both operators after its source is gone, and must
  // come out unchanged.
  const TypeParam base = this->of({0, 1, 2});
  const TypeParam rest = base - one;
  const TypeParam sum = this->of({0}) + one;
  EXPECT_EQ(this->indices(rest), (std::vector<int>{0, 2}));
  EXPECT_EQ(this->indices(sum), (std::vector<int>{0, 1}));
  EXPECT_EQ(this->indices(one), (std::vector<int>{1}));
}

TYPED_TEST(TypedSet, SetCopySharesStorageAndSetComparisonOrders) {
  TypeParam s = this->of({0, 1});
  // setcpy returns an untyped pointer to a new handle that the caller owns. Deleting it must give
  // back one share, which the count of 1 after the reset shows.
  std::unique_ptr<TypeParam> c(
      static_cast<TypeParam*>(instance<TypeParam>::setcpy(&s)));
  EXPECT_EQ(record_of(*c), record_of(s));
  EXPECT_EQ(s.get_refcount(), 2);
  c.reset();
  EXPECT_EQ(s.get_refcount(), 1);

  struct order {
    std::vector<int> first, second;
    const char* why;
  };
  // Sets compare element by element and the one that runs out first is smaller. For {0,2} and {1},
  // 0 against 1 settles it before length matters.
  const order orders[] = {
      {{}, {0}, "the empty set first"},
      {{0}, {0, 1}, "a proper prefix first"},
      {{0, 2}, {1}, "first elements decide, size does not"},
  };
  const COMPARISON setcmp = instance<TypeParam>::setcmp;
  for (const order& o : orders) {
    SCOPED_TRACE(o.why);
    TypeParam x = this->of(o.first);
    TypeParam y = this->of(o.second);
    EXPECT_LT(setcmp(&x, &y), 0);
    EXPECT_GT(setcmp(&y, &x), 0);
  }
  // Inserted in the opposite order, yet it compares equal to s, since elements are stored sorted.
  TypeParam again = this->of({1, 0});
  EXPECT_EQ(setcmp(&s, &again), 0);
}

TYPED_TEST(TypedSet, SwapAndMoveLeaveValidHandles) {
  TypeParam a = this->of({0});
  TypeParam b = this->of({1, 2});
  const shead* ra = record_of(a);
  const shead* rb = record_of(b);
  // The handles trade records and nothing is copied. A temporary handle left holding a share would
  // push one of the counts above 1.
  std::swap(a, b);
  EXPECT_EQ(record_of(a), rb);
  EXPECT_EQ(record_of(b), ra);
  EXPECT_EQ(a.get_refcount(), 1);
  EXPECT_EQ(b.get_refcount(), 1);
  EXPECT_EQ(this->indices(a), (std::vector<int>{1, 2}));

  TypeParam moved(std::move(a));
  TypeParam target;
  target = std::move(b);
  // a held {1,2} and b held {0} after the swap, so these are the contents that move on.
  EXPECT_EQ(this->indices(moved), (std::vector<int>{1, 2}));
  EXPECT_EQ(this->indices(target), (std::vector<int>{0}));
  // A moved-from handle is still a handle: it can be used and destroyed.
  EXPECT_GE(a.cardinality(), 0);
  // What a moved-from handle contains is left open; the check asks just that it still answers.
  EXPECT_GE(b.cardinality(), 0);
}

// ---- No typed set turns into another by accident ----

template <class From, class To>
constexpr bool converts = std::is_convertible_v<From, To>;

// is_convertible covers implicit conversion alone, so a type with an explicit constructor still
// counts as not converting. These checks fail at compile time, before a test runs.
static_assert(!converts<func_dep_set, attribute_set>);
static_assert(!converts<attribute_set, func_dep_set>);
static_assert(!converts<attribute_set_set, attribute_set>);
static_assert(!converts<attribute_set, attribute_set_set>,
              "the singleton is explicit");
static_assert(!converts<func_dep_set, func_dep_set_set>,
              "the singleton is explicit");
static_assert(!converts<func_dep_set_set, func_dep_set>);
static_assert(!converts<attribute_set_set, func_dep_set_set>);
static_assert(!converts<func_dep_set_set, attribute_set_set>);
static_assert(!converts<attribute, attribute_set>, "explicit singleton");
static_assert(!converts<func_dep, func_dep_set>, "explicit singleton");
static_assert(!converts<set, attribute_set>, "a generic set must be adopted");
static_assert(!converts<set, func_dep_set>);
// Library functions such as setcpy pass elements as void*, so an implicit conversion from it would
// let a stray pointer silently become a set.
static_assert(!converts<void*, set>, "a pointer is no singleton");
static_assert(!converts<const char*, attribute>);
static_assert(converts<attribute_set, set> && converts<func_dep_set, set>,
              "every typed set is a set");

// An iterator over a temporary would walk freed storage.
static_assert(!std::is_constructible_v<attribute_set_iterator, attribute_set>,
              "no iterator over a temporary");
// A named set must still be accepted, or the check above would also hold for an iterator that
// takes no set at all.
static_assert(
    std::is_constructible_v<attribute_set_iterator, const attribute_set&>);
static_assert(!std::is_constructible_v<set_iterator, set>);

// ---- Orders ----

struct set_order_case {
  std::vector<const char*> first;
  std::vector<const char*> second;
  const char* why;
};

// Takes a vector, so table rows of differing length can be turned into sets; each attribute is
// copied on insertion and may die with its round.
attribute_set aset_of(const std::vector<const char*>& names) {
  attribute_set s;
  for (const char* n : names) {
    attribute a(n);
    s.add_to_set(&a);
  }
  return s;
}

// Both directions are tested for each row, so a comparison that returned one fixed sign would
// fail.
TEST(AttributeSetOrder, FirstSortsBeforeSecond) {
  const set_order_case cases[] = {
      {{}, {"A"}, "the empty set runs out first"},
      {{}, {"0"}, "also before the smallest name"},
      {{"A"}, {"A", "B"}, "equal first elements, then the first runs out"},
      {{"A", "B"}, {"A", "C"}, "B before C"},
      {{"A", "C"}, {"B"}, "A before B; size plays no part"},
      {{"A", "B", "C"}, {"A", "C"}, "B before C"},
      {{"A", "Z"}, {"B"}, "A before B"},
      {{"Z"}, {"a"}, "attribute order inside"},
      {{"B10"}, {"B2"}, "byte order inside"},
  };
  for (const set_order_case& c : cases) {
    SCOPED_TRACE(c.why);
    attribute_set x = aset_of(c.first);
    attribute_set y = aset_of(c.second);
    EXPECT_LT(attribute_setcmp(&x, &y), 0);
    EXPECT_GT(attribute_setcmp(&y, &x), 0);
  }
}

TEST(AttributeSetOrder, KeysAreStoredInSetOrder) {
  attribute_set_set keys;
  // Six insertions but five keys, since {A,C} appears twice. The empty set is an ordinary member
  // and sorts first.
  const std::vector<std::vector<const char*>> inserted = {
      {"B"}, {"A", "C"}, {"A"}, {}, {"A", "B", "C"}, {"A", "C"}};
  for (const auto& names : inserted) {
    attribute_set k = aset_of(names);
    keys.add_to_set(&k);
  }
  EXPECT_EQ(written(keys), "{}\n{A}\n{A,B,C}\n{A,C}\n{B}");
  expect_valid_chain(keys, attribute_setcmp);
}

TEST(AttributeSetOrder, SetsOfSetsCompareByTheirSets) {
  attribute_set_set first;
  attribute_set_set second;
  attribute_set ac = aset({"A", "C"});
  attribute_set b = aset({"B"});
  first.add_to_set(&ac);
  second.add_to_set(&b);
  EXPECT_LT(attribute_set_setcmp(&first, &second), 0) << "{A,C} before {B}";
  // ac sorts ahead of {B} although it is inserted later, which is what makes first a prefix of
  // second.
  second.add_to_set(&ac);  // second is now {{A,C},{B}}: first is a prefix
  EXPECT_LT(attribute_set_setcmp(&first, &second), 0);
  attribute_set_set none;
  EXPECT_LT(attribute_set_setcmp(&none, &first), 0);
}

// ---- The typed algebra on attribute sets ----

struct aset_case {
  std::vector<const char*> x;
  std::vector<const char*> y;
  const char* sum;
  const char* rest;
  int included;
  int equal;
  const char* why;
};

TEST(AttributeSet, OperatorsOnNames) {
  // Operands are taken in the order written, so rest and included are not symmetric: {A,D} -
  // {A,B,C} leaves {D}, while B and C play no part in it.
  const aset_case cases[] = {
      {{"A", "B"}, {}, "{A,B}", "{A,B}", 0, 0, "X + {} and X - {}"},
      {{}, {"A", "B"}, "{A,B}", "{}", 1, 0, "{} + X, {} - X, {} <= X"},
      {{"A", "B"}, {"B", "A"}, "{A,B}", "{}", 1, 1, "built in two orders"},
      {{"A", "B", "C"}, {"A", "B"}, "{A,B,C}", "{C}", 0, 0, "more elements"},
      {{"A", "D"}, {"A", "B", "C"}, "{A,B,C,D}", "{D}", 0, 0, "D missing"},
      {{"A", "C"}, {"A", "B", "C"}, "{A,B,C}", "{}", 1, 0, "included"},
      {{"A"}, {"A", "B"}, "{A,B}", "{}", 1, 0, "{A} == {A,B} is 0"},
      {{"a"}, {"A"}, "{A,a}", "{a}", 0, 0, "case is significant"},
  };
  for (const aset_case& c : cases) {
    SCOPED_TRACE(c.why);
    const attribute_set x = aset_of(c.x);
    const attribute_set y = aset_of(c.y);
    EXPECT_EQ(written(x + y), c.sum);
    EXPECT_EQ(written(x - y), c.rest);
    EXPECT_EQ(x <= y, c.included);
    EXPECT_EQ(x == y, c.equal);
  }
}

TEST(AttributeSet, InsertionOrderDoesNotMatter) {
  EXPECT_EQ(written(aset({"Z", "A", "M"})), "{A,M,Z}");
  EXPECT_EQ(written(aset({"A", "A"})), "{A}");
}

TEST(AttributeSet, UnionCopiesTheLeftElementOnTies) {
  // Equal attributes are indistinguishable, so the tie shows in sets of
  // sets: the stored handle shares the storage of the left operand's set.
  attribute_set k1 = aset({"A"});
  attribute_set k2 = aset({"A"});
  attribute_set_set left;
  attribute_set_set right;
  left.add_to_set(&k1);
  right.add_to_set(&k2);
  attribute_set_set sum = left + right;
  attribute_set_set_iterator it(sum);
  EXPECT_EQ(record_of(*it()), record_of(k1));
  // With the operands swapped the tie must go the other way, which rules out a choice made by
  // address or age.
  attribute_set_set sum2 = right + left;
  it.initialise(sum2);
  EXPECT_EQ(record_of(*it()), record_of(k2));
}

// ---- Sets of sets share storage with their sources ----

TEST(SetOfSets, StoredSetSharesTheStorageOfItsSource) {
  attribute_set_set k;
  attribute_set key = aset({"A"});
  k.add_to_set(&key);
  EXPECT_EQ(key.get_refcount(), 2) << "the stored handle shares it";
  k.add_to_set(&key);
  EXPECT_EQ(key.get_refcount(), 2) << "the dropped duplicate kept a share";
  EXPECT_EQ(k.cardinality(), 1);

  attribute b("B");
  // This reaches into k because both handles refer to one record. With a single element the order
  // of k cannot be upset; with several, such a change could leave them out of order.
  key.add_to_set(&b);
  EXPECT_EQ(written(k), "{A,B}") << "insertion into the source shows";
  // Assignment moves key to another record and drops its share, leaving the stored handle as the
  // owner of {A,B}.
  key = aset({"C"});
  EXPECT_EQ(written(k), "{A,B}") << "assignment to the source does not";

  // The sum gives k's element a new handle, but that handle refers to the same inner record, so
  // fresh storage is one level deep.
  attribute_set_set copy = k + attribute_set_set();
  attribute_set_set_iterator it(copy);
  attribute_set* stored = it();
  attribute_set_set_iterator orig(k);
  EXPECT_NE(stored, orig()) << "a new handle";
  EXPECT_EQ(record_of(*stored), record_of(*attribute_set_set_iterator(k)()));
  // key no longer counts here, since it was assigned to {C} above.
  EXPECT_EQ(stored->get_refcount(), 2) << "k's element and the copy's";
}

TEST(SetOfSets, StoredSetOutlivesItsSource) {
  attribute_set_set k;
  {
    attribute_set key = aset({"A", "B"});
    // The count is 2 until the end of the block, then 1: the stored handle takes over as sole
    // owner.
    k.add_to_set(&key);
  }  // asan: the stored handle keeps the storage
  EXPECT_EQ(written(k), "{A,B}");
  func_dep_set_set families;
  {
    func_dep_set f = fdset("{A}->{B}.");
    families.add_to_set(&f);
  }
  EXPECT_EQ(written(families), "{A} -> {B}");
}

// ---- Nothing leaks: large nested values built and dropped ----

TEST(NestedSets, BuildAndDropLargeValues) {
  attribute_set universe;
  for (int i = 0; i < 300; ++i) {
    attribute a(name(i).c_str());
    universe.add_to_set(&a);
  }
  attribute_set_set keys;
  func_dep_set deps;
  func_dep_set_set families;
  for (int i = 0; i < 300; ++i) {
    // The indices wrap, so i = 299 gives names 299, 0 and 4. Each i yields a different set of
    // three, hence the 300 keys expected below.
    attribute_set key = aset({name(i).c_str(), name((i + 1) % 300).c_str(),
                              name((i + 5) % 300).c_str()});
    keys.add_to_set(&key);
    keys.add_to_set(&key);  // the duplicate copy must be dropped cleanly
    const attribute_set one(attribute(name(i).c_str()));
    // All attributes but the i-th, 299 of them, which makes the right sides large.
    const attribute_set rest = universe - one;
    func_dep d(key, rest);
    // A stored set must not change under the set that holds it, so deps
    // only ever takes fresh storage.
    func_dep_set grown = deps + func_dep_set(d);
    // d is in grown already, so this copy has to be discarded and deps gains one member per round.
    grown.add_to_set(&d);
    deps = grown;
    // True for 0, 10, up to 290, so 30 families are stored, holding 1, 11, up to 291 dependencies.
    if (i % 10 == 0) {
      // The stored handle shares the storage of deps. The next round builds a new sum and assigns
      // it to deps, so the stored family keeps its size.
      families.add_to_set(&deps);
      // The same family again, now as a singleton in a union: the count stays the same, but the
      // outer set is rebuilt and its old storage released.
      families = families + func_dep_set_set(deps);
    }
  }
  EXPECT_EQ(keys.cardinality(), 300);
  EXPECT_EQ(deps.cardinality(), 300);
  EXPECT_EQ(families.cardinality(), 30);
  attribute_set_set keys2 =
      keys - attribute_set_set(*attribute_set_set_iterator(keys)());
  EXPECT_EQ(keys2.cardinality(), 299);
  func_dep_set_set more = families + families;
  more = more - families;
  EXPECT_EQ(more.cardinality(), 0);
  // more is empty by now, so this compares families with a rebuilt copy of itself.
  EXPECT_EQ(families <= families + more, 1);
  // Releases these two by assignment, while keys2 and families still share inner storage with
  // them; the rest goes at the end of the scope.
  keys = attribute_set_set();
  deps = func_dep_set();
}  // lsan: every storage, record, handle and text is gone by now

}  // namespace
