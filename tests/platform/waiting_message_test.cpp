// The message of a window too small for the screen: it fits whatever the
// window, and says as much as fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal.h"

namespace cv3 {
namespace {

TEST(WaitingMessage, FitsTheWindowAndNamesBothSizesAndTheWayOut) {
  struct Case {
    int columns, rows;
    std::vector<std::string> said;  // each on the screen somewhere
  } cases[] = {
      {80,
       24,
       {"Corvane III needs a window of 80 columns by 25 rows.", "This one is 80 by 24.", "Esc"}},
      {70, 25, {"80 columns by 25 rows", "This one is 70 by 25.", "press Esc to leave."}},
      {20, 5, {"80 x 25", "20 x 5", "Esc"}},
      {12, 3, {"80x25", "12x3", "Esc leaves."}},
      {8, 1, {"80x25"}},
      {3, 2, {"80x", "25"}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const std::vector<std::string> lines = WaitingMessage("Corvane III", 80, 25, c.columns, c.rows);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(static_cast<int>(lines.size()), c.rows);
    std::string all;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), c.columns) << line;
      EXPECT_FALSE(line.empty());
      all += line + "\n";
    }
    for (const std::string& text : c.said) {
      bool found = false;
      for (const std::string& line : lines) found = found || line.find(text) != std::string::npos;
      EXPECT_TRUE(found) << text << " in\n" << all;
    }
  }
}

}  // namespace
}  // namespace cv3
