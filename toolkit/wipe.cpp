#include "toolkit/wipe.h"

#include <algorithm>
#include <string>

namespace cv3 {

void Wipe(Machine& m, int top, int bottom, int left, int right, int background) {
  // Only the background: the foreground of the text that follows is kept.
  m.console.SetColor(std::nullopt, background);
  const std::string blanks(static_cast<std::size_t>(std::max(0, right - left - 1)), ' ');
  for (int r = top + 1; r <= bottom - 1; ++r) {
    m.console.Locate(r, left + 1, 0);
    m.console.PrintText(blanks);
  }
}

}  // namespace cv3
