#include "toolkit/center.h"

namespace cv3 {

// The suite never centres a text wider than the screen. Such a text starts
// in column 1 and is cut at column 80, so it neither wraps onto the next row
// nor scrolls the screen from the last one.
int CenterColumn(std::size_t length) {
  constexpr auto kWidth = static_cast<std::size_t>(Screen::kColumns);
  return length > kWidth ? 1 : static_cast<int>(kWidth - length) / 2 + 1;
}

void Center(Machine& m, std::string_view text, int row) {
  const int column = CenterColumn(text.size());
  text = text.substr(0, Screen::kColumns);
  m.console.Locate(row, column, 0);
  m.console.PrintText(text);
}

void CenterShown(Machine& m, std::string_view text, int row) {
  const int column = CenterColumn(text.size());
  text = text.substr(0, Screen::kColumns);
  m.console.Locate(row, column, 0);
  m.console.ShowText(text);
}

}  // namespace cv3
