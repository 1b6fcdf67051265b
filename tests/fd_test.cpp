// fd_test.cpp - Dependencies: records and shared sides, the dependency order
// and equality, and sets of dependencies.

#include <memory>
#include <utility>
#include <vector>

#include "library/fdio.h"
#include "library/fdssetio.h"
#include "test_util.h"

namespace {

// Returns the set's own element pointers, not copies, so comparing two of these vectors compares
// identity: equal vectors mean the very same attribute objects.
std::vector<const attribute*> attributes_of(const attribute_set& s) {
  std::vector<const attribute*> out;
  attribute_set_iterator it(s);
  for (const attribute* a = it(); a != nullptr; a = it()) out.push_back(a);
  return out;
}

// The pointers lead to the records stored in the set, in stored order, and are usable only while
// the set keeps them.
std::vector<func_dep*> members(const func_dep_set& s) {
  std::vector<func_dep*> out;
  func_dep_set_iterator it(s);
  for (func_dep* d = it(); d != nullptr; d = it()) out.push_back(d);
  return out;
}

// ---- Records and sides ----

TEST(FuncDep, DefaultHasTwoEmptySidesOfTheirOwn) {
  func_dep d;
  EXPECT_EQ(d.lhs().cardinality(), 0);
  EXPECT_EQ(d.rhs().cardinality(), 0);
  // Equal in value but separate in storage: if the two empty sides shared a record, inserting into
  // one would fill the other as well.
  EXPECT_NE(record_of(d.lhs()), record_of(d.rhs()));
  EXPECT_EQ(d.lhs().get_refcount(), 1);
  func_dep e;
  EXPECT_NE(&d.lhs(), &e.lhs()) << "every dependency has its own record";
  EXPECT_EQ(func_depcmp(&d, &e), 0);
  EXPECT_EQ(d == e, 1);
}

TEST(FuncDep, SidesShareTheStorageOfTheGivenSets) {
  attribute_set left = aset({"A"});
  attribute_set right = aset({"B"});
  func_dep d(left, right);
  EXPECT_EQ(record_of(d.lhs()), record_of(left));
  EXPECT_EQ(record_of(d.rhs()), record_of(right));
  // Two holders: the local set and the dependency's side.
  EXPECT_EQ(left.get_refcount(), 2);
  EXPECT_EQ(written(d), "{A} -> {B}");
}

TEST(FuncDep, CopiesMakeANewRecordOnTheSameSides) {
  const func_dep d = fd({"A", "B"}, {"C"});
  const func_dep copied(d);
  // The element copy lives on the heap and belongs to the caller; the unique_ptr lets the test
  // release it early and watch the count fall.
  std::unique_ptr<func_dep> element(
      static_cast<func_dep*>(func_depcpy(const_cast<func_dep*>(&d))));
  // The cast gives both list entries one pointer type, which a braced list in a range-for needs.
  for (const func_dep* c :
       {&copied, static_cast<const func_dep*>(element.get())}) {
    EXPECT_NE(&c->lhs(), &d.lhs()) << "a record of its own";
    EXPECT_EQ(record_of(c->lhs()), record_of(d.lhs()));
    EXPECT_EQ(record_of(c->rhs()), record_of(d.rhs()));
    EXPECT_EQ(attributes_of(c->lhs()), attributes_of(d.lhs()))
        << "no attribute copied";
    EXPECT_EQ(*c == d, 1);
  }
  // One count each for d, copied and element; resetting element takes it to 2.
  EXPECT_EQ(d.lhs().get_refcount(), 3);
  element.reset();
  EXPECT_EQ(d.lhs().get_refcount(), 2);
  EXPECT_EQ(written(d), "{A,B} -> {C}");
}

TEST(FuncDep, AssignmentWritesIntoTheTargetsOwnRecord) {
  func_dep d1 = fd({"A"}, {"B"});
  func_dep d2 = fd({"X"}, {"Y"});
  // A second handle on the old left side keeps it alive past the assignment, so that its count can
  // be seen to fall from 2 to 1.
  const attribute_set old_left = d2.lhs();
  // The address of the side inside d2's record. If assignment swapped in another record, this
  // address would no longer match.
  attribute_set* const record_side = &d2.lhs();
  ASSERT_EQ(old_left.get_refcount(), 2);

  d2 = d1;
  EXPECT_EQ(&d2.lhs(), record_side) << "the target keeps its record";
  EXPECT_EQ(record_of(d2.lhs()), record_of(d1.lhs()));
  EXPECT_EQ(record_of(d2.rhs()), record_of(d1.rhs()));
  EXPECT_EQ(old_left.get_refcount(), 1) << "the old side was let go";

  // Assigning to a side points only d1's record at other storage. Inserting, further down, changes
  // the storage itself, which d2 still shares, so Z shows up in both.
  d1.rhs() = aset({"C"});
  EXPECT_EQ(written(d2), "{A} -> {B}") << "assigning a side is private";
  attribute z("Z");
  d1.lhs().add_to_set(&z);
  EXPECT_EQ(written(d2), "{A,Z} -> {B}") << "inserting into a side is shared";
  EXPECT_EQ(written(d1), "{A,Z} -> {C}");
}

TEST(FuncDep, SelfAssignmentKeepsEverything) {
  func_dep d = fd({"A"}, {"B"});
  const shead* left = record_of(d.lhs());
  func_dep& alias = d;
  // The sides have one holder here. An assignment that released the old side before taking the new
  // one would bring the count to 0 and free what it is about to copy.
  d = alias;
  EXPECT_EQ(record_of(d.lhs()), left);
  EXPECT_EQ(d.lhs().get_refcount(), 1);
  EXPECT_EQ(written(d), "{A} -> {B}");
}

TEST(FuncDep, SidesAreReachedNotCopied) {
  func_dep d = fd({"A"}, {"B"});
  // Shares both sides with d, so it would change too if assigning to d.lhs() overwrote the shared
  // storage instead of replacing the handle.
  const func_dep before(d);
  d.lhs() = aset({"Q"});
  EXPECT_EQ(written(d), "{Q} -> {B}");
  EXPECT_EQ(written(before), "{A} -> {B}");
  d.assign(aset({"L"}), aset({"R"}));
  EXPECT_EQ(written(d), "{L} -> {R}");
}

TEST(FuncDep, SwapExchangesSidesAndKeepsRecords) {
  func_dep a = fd({"A"}, {"B"});
  func_dep b = fd({"C"}, {});
  attribute_set* const a_side = &a.lhs();
  // The contents trade places while each record stays at its address, so a pointer to a side taken
  // earlier now shows the other dependency's left side.
  std::swap(a, b);
  EXPECT_EQ(&a.lhs(), a_side);
  EXPECT_EQ(written(a), "{C} -> {}");
  EXPECT_EQ(written(b), "{A} -> {B}");
  func_dep moved(std::move(a));
  EXPECT_EQ(written(moved), "{C} -> {}");
}

// ---- Order and equality ----

struct fd_order_case {
  // Must sort strictly before second; equal pairs do not belong in this table.
  func_dep first;
  func_dep second;
  const char* why;
};

TEST(FuncDepOrder, FirstSortsBeforeSecond) {
  const fd_order_case cases[] = {
      {fd({"A"}, {"B"}), fd({"A"}, {"C"}), "equal left sides; B before C"},
      {fd({"A"}, {"B", "C"}), fd({"A"}, {"C"}), "right sides: B before C"},
      {fd({"A"}, {"B"}), fd({"A"}, {"B", "C"}), "right side {B} runs out"},
      {fd({"A", "B"}, {"C"}), fd({"B"}, {"A"}), "left {A,B} before {B}"},
      {fd({}, {"A"}), fd({"A"}, {}), "the empty left side first"},
      {fd({"A"}, {"Z"}), fd({"A", "B"}, {"A"}), "left side first, then right"},
      {fd({}, {}), fd({}, {"A"}), "all empty first"},
  };
  for (const fd_order_case& c : cases) {
    SCOPED_TRACE(c.why);
    func_dep x(c.first);
    func_dep y(c.second);
    EXPECT_LT(func_depcmp(&x, &y), 0);
    // The reversed call must change sign, or an ordered insert could place the same pair
    // differently depending on which one came first.
    EXPECT_GT(func_depcmp(&y, &x), 0);
    EXPECT_EQ(x == y, 0);
  }
}

TEST(FuncDepOrder, EqualExactlyWhenBothSidesAre) {
  func_dep x = fd({"A", "B"}, {"C"});
  // The names are given in another order, but a side is a set, so the two dependencies are equal.
  func_dep y = fd({"B", "A"}, {"C"});
  EXPECT_EQ(func_depcmp(&x, &y), 0);
  EXPECT_EQ(x == y, 1);
  func_dep z = fd({"A", "B"}, {"C", "D"});
  EXPECT_EQ(x == z, 0);
}

// ---- Sets of dependencies ----

TEST(FuncDepSet, StoresInDependencyOrder) {
  func_dep_set s;
  // The loop variable is a copy, because elements of a braced list are const and add_to_set is
  // given a pointer to a modifiable object.
  for (func_dep d : {fd({"B"}, {"A"}), fd({"A"}, {"C"}), fd({"A"}, {"B"})}) {
    s.add_to_set(&d);
  }
  EXPECT_EQ(written(s), "{A} -> {B}\n{A} -> {C}\n{B} -> {A}");
  expect_valid_chain(s, func_depcmp);
}

TEST(FuncDepSet, EqualDependenciesAreStoredOnceRightSidesNeverMerge) {
  func_dep_set s;
  // Four inserts, three stored: only the repeated {A} -> {B} is dropped. {A} -> {B,C} stays beside
  // {A} -> {B} and {A} -> {C}, although those two together say the same.
  for (func_dep d : {fd({"A"}, {"C"}), fd({"A"}, {"B"}), fd({"A"}, {"B", "C"}),
                     fd({"A"}, {"B"})}) {
    s.add_to_set(&d);
  }
  EXPECT_EQ(s.cardinality(), 3);
  EXPECT_EQ(written(s), "{A} -> {B}\n{A} -> {B,C}\n{A} -> {C}");
}

TEST(FuncDepSet, AddToSetStoresANewRecordOnTheSameSides) {
  func_dep_set s;
  func_dep d = fd({"A"}, {"B"});
  s.add_to_set(&d);
  func_dep* stored = members(s).front();
  EXPECT_NE(stored, &d);
  EXPECT_EQ(record_of(stored->lhs()), record_of(d.lhs()));
  EXPECT_EQ(record_of(stored->rhs()), record_of(d.rhs()));

  attribute c("C");
  d.rhs().add_to_set(&c);
  EXPECT_EQ(written(s), "{A} -> {B,C}") << "shared side";
  d.rhs() = aset({"Q"});
  EXPECT_EQ(written(s), "{A} -> {B,C}") << "side of d's record only";

  // Equal to the stored dependency as it reads now, after C arrived through the shared side, so
  // nothing is added.
  func_dep again = fd({"A"}, {"B", "C"});
  s.add_to_set(&again);
  EXPECT_EQ(s.cardinality(), 1);
  EXPECT_EQ(again.lhs().get_refcount(), 1) << "the dropped copy let go";
}

TEST(FuncDepSet, EqualityAndOrderOfWholeSets) {
  const func_dep_set x = fdset("{A}->{B}, {B}->{C}, {C}->{A}.");
  const func_dep_set y = fdset("{C}->{A}, {A}->{B}, {B}->{C}.");
  EXPECT_EQ(x == y, 1);
  EXPECT_EQ(func_dep_setcmp(const_cast<func_dep_set*>(&x),
                            const_cast<func_dep_set*>(&y)),
            0);
  func_dep_set smaller = fdset("{A}->{B}.");
  func_dep_set other = fdset("{A}->{C}.");
  func_dep_set empty;
  EXPECT_EQ(smaller == x, 0);
  EXPECT_LT(func_dep_setcmp(&smaller, const_cast<func_dep_set*>(&x)), 0)
      << "a prefix first";
  // Sets compare element by element: the first elements already decide, although x has three
  // dependencies and other has one.
  EXPECT_LT(func_dep_setcmp(const_cast<func_dep_set*>(&x), &other), 0)
      << "{A}->{B} before {A}->{C}, size plays no part";
  EXPECT_LT(func_dep_setcmp(&empty, &smaller), 0);
}

TEST(FuncDepSet, UnionWithASingletonAndLeftWinsOnTies) {
  const func_dep_set s = fdset("{A}->{B}, {B}->{C}.");
  // Built separately from s, so its equal {B} -> {C} has storage of its own and the record shows
  // which operand the union copied from.
  const func_dep held = fd({"B"}, {"C"});
  const func_dep_set same = s + func_dep_set(held);
  EXPECT_EQ(same == s, 1);
  EXPECT_EQ(same.cardinality(), 2);

  // The stored {B}->{C} was copied from s, not from the singleton.
  func_dep* from_s = members(s).back();
  func_dep* in_sum = members(same).back();
  EXPECT_NE(in_sum, from_s);
  EXPECT_EQ(record_of(in_sum->lhs()), record_of(from_s->lhs()));
  EXPECT_NE(record_of(in_sum->lhs()), record_of(held.lhs()));

  const func_dep_set more = s + func_dep_set(fd({"A"}, {"C"}));
  EXPECT_EQ(written(more), "{A} -> {B}\n{A} -> {C}\n{B} -> {C}");
  EXPECT_EQ(written(more - s), "{A} -> {C}");
  EXPECT_EQ(s <= more, 1);
  EXPECT_EQ(more <= s, 0);
}

TEST(FuncDepSet, NamedSingletonOutlivesItsDependency) {
  // On the heap so that it can be destroyed before the singleton made from it is used.
  auto d = std::make_unique<func_dep>(fd({"A"}, {"B"}));
  const func_dep_set one(*d);
  d.reset();  // asan: the singleton holds its own copy
  const func_dep_set s = fdset("{A}->{B}, {C}->{D}.");
  EXPECT_EQ(written(s - one), "{C} -> {D}");
  EXPECT_EQ(written(one), "{A} -> {B}");
}

TEST(FuncDepSetSet, HoldsSetsInSetOrder) {
  func_dep_set_set family;
  // The second and fourth texts are the same set in different order, so three remain. {A}->{B}
  // comes before the set it is a prefix of, and {B}->{A} comes last.
  for (const char* text : {"{B}->{A}.", "{A}->{B}, {B}->{C}.", "{A}->{B}.",
                           "{B}->{C}, {A}->{B}."}) {
    func_dep_set s = fdset(text);
    family.add_to_set(&s);
  }
  EXPECT_EQ(family.cardinality(), 3);
  EXPECT_EQ(written(family),
            "{A} -> {B}\n\n{A} -> {B}\n{B} -> {C}\n\n{B} -> {A}");
  expect_valid_chain(family, func_dep_setcmp);
}

}  // namespace
