// attribut_test.cpp - Attributes: owned name texts, the byte-wise order and
// the element copy the sets use.

#include <memory>
#include <string>

#include "test_util.h"

namespace {

struct order_case {
  const char* first;
  const char* second;
  const char* why;
};

// Each row goes from smaller to larger. "10" precedes "9" because the byte 0x31 is below 0x39.
// With signed char \xe9 would be negative and sort before "z", so that row fails unless bytes are
// compared as unsigned.
constexpr order_case attribute_order[] = {
    {"A", "B", "first byte"},
    {"AB", "B", "first byte decides, length does not"},
    {"A", "AB", "proper prefix"},
    {"Z", "a", "upper case before lower case"},
    {"9", "A", "digits before letters"},
    {"10", "9", "byte order, not numeric value"},
    {"B10", "B2", "1 before 2"},
    {"", "0", "the empty name before every other"},
    {"z", "\xe9", "bytes compare unsigned: 0xE9 after every ASCII byte"},
    {"Emp", "EmpNo", "prefix of a longer name"},
};

// Checks both directions and all the operators on each pair, so that exactly one of less, equal
// and greater holds; a sorted set relies on that.
TEST(AttributeOrder, FirstSortsBeforeSecond) {
  for (const order_case& c : attribute_order) {
    SCOPED_TRACE(c.why);
    attribute x;
    attribute y;
    x = c.first;
    y = c.second;
    EXPECT_LT(attributecmp(&x, &y), 0);
    EXPECT_GT(attributecmp(&y, &x), 0);
    EXPECT_EQ(y > x, 1);
    EXPECT_EQ(x > y, 0);
    EXPECT_EQ(x == y, 0);
  }
}

TEST(AttributeOrder, EqualTextsAreOneAttribute) {
  attribute x;
  attribute y;
  x = "EmpNo";
  y = "EmpNo";
  EXPECT_EQ(attributecmp(&x, &y), 0);
  EXPECT_EQ(x == y, 1);
  EXPECT_EQ(x > y, 0);
  attribute lower;
  lower = "empno";
  EXPECT_NE(attributecmp(&x, &lower), 0) << "case is significant";
}

// An attribute that was never given a text hands out "" and not a null pointer, and sorts together
// with one that was assigned "".
TEST(AttributeOrder, NoTextComparesAsTheEmptyName) {
  attribute none;
  attribute empty;
  empty = "";
  attribute a;
  a = "A";
  EXPECT_STREQ(none.get_contents(), "");
  EXPECT_EQ(attributecmp(&none, &empty), 0);
  EXPECT_LT(attributecmp(&none, &a), 0);
}

TEST(Attribute, ReplacingTheTextKeepsOnlyTheLast) {
  attribute a;
  a = "First";
  a = "Second";
  a = "X";
  EXPECT_STREQ(a.get_contents(), "X");
}

TEST(Attribute, AssigningItsOwnTextIsSafe) {
  attribute a;
  a = "Name";
  // Works only if the new text is copied before the old one is released.
  a = a.get_contents();  // the source is the text being replaced
  EXPECT_STREQ(a.get_contents(), "Name");
  // Going through a reference picks the assignment from another attribute, where source and target
  // are one object, as opposed to the assignment from a text above.
  attribute& same = a;
  a = same;
  EXPECT_STREQ(a.get_contents(), "Name");
}

// The text crosses the size the allocator pools (80 characters and the NUL)
// in both directions; each replacement must free what it allocated.
TEST(Attribute, TextsOfEveryLengthReplaceEachOther) {
  // 80 characters and the NUL make 81 bytes, the last pooled size; 81 characters need 82. The
  // steps 80 to 81 and 80 to 1000 go up across that border, 500 to 3 and 1000 to 0 come back down,
  // and 81 to 500 stays above it.
  const std::size_t lengths[] = {0, 1, 79, 80, 81, 500, 3, 80, 1000, 0};
  attribute a;
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    const std::string text(n, 'Q');
    a = text.c_str();
    EXPECT_EQ(std::string(a.get_contents()), text);
    // Lives for one round only, so a text of each length is also allocated by the copy constructor
    // and freed by the destructor.
    attribute copy(a);
    EXPECT_EQ(std::string(copy.get_contents()), text);
  }
}

TEST(Attribute, CopiesOwnTheirText) {
  attribute a;
  a = "Dept";
  attribute b(a);
  attribute c;
  c = "Other";
  c = a;
  // Compares the pointers, not the characters: the texts are equal but must lie in separate
  // storage, or both destructors would free the same block.
  EXPECT_NE(b.get_contents(), a.get_contents()) << "copy shares the text";
  EXPECT_NE(c.get_contents(), a.get_contents());
  // A copy that shared its text would show the change here.
  a = "Changed";
  EXPECT_STREQ(b.get_contents(), "Dept");
  EXPECT_STREQ(c.get_contents(), "Dept");

  attribute named("Given");
  EXPECT_STREQ(named.get_contents(), "Given");
  attribute none;
  // Copying must cope with a source that has no text to duplicate.
  attribute none_copy(none);
  EXPECT_STREQ(none_copy.get_contents(), "");
}

TEST(Attribute, ElementCopyIsADeepCopyThatOutlivesItsSource) {
  auto source = std::make_unique<attribute>();
  *source = "Salary";
  // The element copy is handed over through a general pointer, so it is cast back, and the caller
  // owns it; the unique_ptr deletes it.
  std::unique_ptr<attribute> copy(
      static_cast<attribute*>(attributecpy(source.get())));
  EXPECT_NE(copy.get(), source.get());
  EXPECT_NE(copy->get_contents(), source->get_contents());
  EXPECT_EQ(attributecmp(copy.get(), source.get()), 0);
  source.reset();  // asan: the copy must not read the freed text
  EXPECT_STREQ(copy->get_contents(), "Salary");
}

// The cut to 80 characters belongs to the name reader. The attribute itself stores whatever length
// it is given, so code that sets names directly must not count on a limit.
TEST(Attribute, NamesHaveNoLengthLimitHere) {
  const std::string text(100000, 'n');
  attribute a;
  a = text.c_str();
  EXPECT_EQ(std::string(a.get_contents()), text);
}

}  // namespace
