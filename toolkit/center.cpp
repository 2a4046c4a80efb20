#include "toolkit/center.h"

namespace cv3 {

void Center(Machine& m, std::string_view text, int row) {
  constexpr int kWidth = Screen::kColumns;
  int column = (kWidth - static_cast<int>(text.size())) / 2 + 1;
  if (static_cast<int>(text.size()) > kWidth) {
    // The suite never centres a text wider than the screen. Such a text starts
    // in column 1 and is cut at column 80, so it neither wraps onto the next
    // row nor scrolls the screen from the last one.
    column = 1;
    text = text.substr(0, kWidth);
  }
  m.console.Locate(row, column, 0);
  m.console.PrintText(text);
}

}  // namespace cv3
