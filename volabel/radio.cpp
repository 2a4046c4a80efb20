#include "volabel/radio.h"

#include <string>

#include "services/valddriv.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"

namespace cv3 {

void ShowDriveChooser(Machine& m) {
  Console& c = m.console;
  DrawBox(m, 12, 10, 17, 70, 6, kTextForeground, kWorkBackground, "");
  UseTextColors(m);
  Center(m, "Available Drives", 11);
  Center(m, "Press The Corresponding Letter", 19);
  for (int i = 0; i < 6; ++i)
    DrawBox(m, 13, 12 + 10 * i, 15, 18 + 10 * i, 8, kTextForeground, kWorkBackground, "");
  // Only six boxes: a seventh drive and beyond are not shown, but their
  // letters still pick them.
  const std::string available = ValidDrives(m);
  for (int i = 1; i <= 6; ++i) {
    c.Locate(14, 5 + 10 * i);
    c.PrintLine(available.size() >= static_cast<std::size_t>(i) ? available.substr(i - 1, 1) : "");
  }
}

}  // namespace cv3
