#include "platform/pc/fixedtext.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace cv3 {
namespace {

// The tables' texts must read back byte for byte as the string_views they
// replace: code page bytes, a text that fills the room, an empty one, and a
// literal with a NUL, which a string_view made from it ends at.
TEST(FixedText, ReadsAsTheStringViewOfItsLiteral) {
  static constexpr FixedText<8> kTexts[] = {"3\xAB in.", "exactly8", "", "ab\0cd"};
  constexpr std::string_view kViews[] = {"3\xAB in.", "exactly8", "", "ab\0cd"};
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const std::string_view got = kTexts[i];
    EXPECT_EQ(got, kViews[i]);
    EXPECT_EQ(got.size(), kViews[i].size());
    EXPECT_EQ(kTexts[i].empty(), kViews[i].empty());
  }
  static constexpr std::string_view kConstant = "from a constant";
  static constexpr FixedText<kConstant.size()> kFromView = kConstant;
  EXPECT_TRUE(kFromView == kConstant);
  EXPECT_TRUE(std::string("exactly8") == kTexts[1]);
  EXPECT_FALSE(kTexts[1] == "exactly");
  std::ostringstream out;
  out << kTexts[0] << '|' << kTexts[2] << '|';
  EXPECT_EQ(out.str(), "3\xAB in.||");
}

TEST(FixedList, HoldsItsItemsInOrder) {
  struct Row {
    FixedText<5> name;
    int value;
  };
  static constexpr Row kTwo[] = {{"one", 1}, {"two", 2}};
  static constexpr FixedList<Row, 4> kList = kTwo;
  ASSERT_EQ(kList.size(), 2u);
  int sum = 0;
  for (const Row& row : kList) sum += row.value;
  EXPECT_EQ(sum, 3);
  const std::span<const Row> span = kList;
  ASSERT_EQ(span.size(), 2u);
  EXPECT_EQ(std::string_view(span[1].name), "two");
  EXPECT_EQ(&span[0], &kList[0]);
}

}  // namespace
}  // namespace cv3
