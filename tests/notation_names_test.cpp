// The one rule from outside names to notation names.

#include "engine/notation_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fdkeys {
namespace {

TEST(NotationNames, EachNameByTheRule) {
  const struct {
    std::vector<std::string> originals;
    std::vector<std::string> names;
  } cases[] = {
      {{"EmpNo", "name", "10"}, {"EmpNo", "name", "10"}},  // kept
      {{"emp_no", "order-id", "order no"}, {"EmpNo", "OrderId", "OrderNo"}},
      {{"Gr\xC3\xB6\xC3\x9F"
        "e",
        "caf\xC3\xA9"},
       {"Groesse", "Cafe"}},
      {{"A", "\xC3\x84"}, {"A", "Ae"}},
      {{"???", "x", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"C1", "x", "C3"}},
      {{"emp_no", "EmpNo", "emp-no", "EmpNo2"},
       {"EmpNo", "EmpNo2", "EmpNo3", "EmpNo22"}},
      {{"a\xFF"
        "b"},
       {"AB"}},  // a malformed byte separates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notation_names(c.originals), c.names);
  }
}

TEST(NotationNames, LongNamesAreCutAndStayDistinct) {
  const std::string long_name(90, 'a');
  const std::vector<std::string> names =
      notation_names({long_name + "_x", long_name + "_y"});
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "A" + std::string(79, 'a'));
  // Both names cut to the same 80 characters, so the number replaces the last letter: 1 + 78 + 1
  // is still 80.
  EXPECT_EQ(names[1], "A" + std::string(78, 'a') + "2");
  for (const std::string& name : names) EXPECT_TRUE(is_notation_name(name));
}

}  // namespace
}  // namespace fdkeys
