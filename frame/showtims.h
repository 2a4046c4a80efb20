// The frame of the menu programs' screens: the title banner on row 25 and the
// clock line (weekday, date and time of day) on row 2.
#pragma once

#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// The banner, exactly 80 characters.
inline constexpr std::string_view kBannerText =
    "Corvane III       Everyday Tools for Numbers, Time and Disks        Version 3.10";

// Draws the banner on row 25 (whatever the number of rows) in 0 on 7; leaves
// the colours at 14 on 1 and the cursor hidden.
void ShowBanner(Machine& m);

// Writes row 2 over, without clearing it first: the weekday and date from
// column 1, the time of day on the 12-hour clock in columns 68-80. Leaves the
// colours at 14 on 1.
void UpdateClockLine(Machine& m);

}  // namespace cv3
