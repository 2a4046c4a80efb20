/*
 * Table-driven checks of DateText: what it writes for a month-day-year text in each style, and
 * which inputs make it leave the caller's string as it was.
 */
#include "services/util.h"

#include <gtest/gtest.h>

#include <string>

namespace cv3 {
namespace {

TEST(DateText, WritesTheDateInEitherStyle) {
  struct Case {
    const char* date;
    std::int16_t style;
    const char* expected;
  };
  const Case cases[] = {
      {"01-05-1992", 2, "January 05 1992"},
      {"01-05-1992", 1, "05 Jan 1992"},
      {"01-05-1992", 0, "January 05 1992"},  // any style but 1 is the long one
      {"01-05-1992", -1, "January 05 1992"},
      {"12-31-2024", 1, "31 Dec 2024"},
      {"09-30-2024", 2, "September 30 2024"},
      {"02-01-0999", 1, "01 Feb  999"},        // the year right-aligned in five
      {"11-07-19920", 2, "November 07 9920"},  // the year is the last four
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // Starts non-empty, so the comparison also shows that the old content is replaced and not
    // added to.
    std::string result = "unchanged";
    DateText(c.date, result, c.style);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(DateText, LeavesTheResultAloneForAShortTextOrABadMonth) {
  for (const char* date :
       {"01-05-199", "", "13-05-1992", "00-05-1992", "xx-05-1992", "01-05-9E99"}) {
    SCOPED_TRACE(date);
    for (std::int16_t style : {1, 2}) {
      // Set afresh for each style, so a write made in one style can't hide behind the other.
      std::string result = "Sunday's text";
      DateText(date, result, style);
      EXPECT_EQ(result, "Sunday's text");
    }
  }
}

}  // namespace
}  // namespace cv3
