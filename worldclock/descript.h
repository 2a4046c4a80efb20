// The city descriptions: a text file per city in the suite's help folder,
// shown in the scrolling text viewer.
#pragma once

#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// The description file of city k (1-16), behind the install drive's letter.
std::string_view DescriptionPathTail(int k);

// Shows the description of city k until Esc, then leaves rows 2-24 blank
// blue and the mouse cursor shown; rows 1 and 25 stay blank.
void ShowCityDescription(Machine& m, int k);

}  // namespace cv3
