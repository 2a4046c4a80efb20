// The world clock screen: the four-by-four grid of the sixteen cities, with
// the time in every cell refreshed until a key.
#pragma once

#include "toolkit/machine.h"
#include "worldclock/time.h"

namespace cv3 {

// The static part: banner, frame, dividers, crossings and the city labels.
void DrawWorldClockGrid(Machine& m);

// Shows the screen for the home city until a key (any key, which is used up).
// The caller has hidden the mouse cursor and cleared the screen; on return
// the screen is cleared again, the banner drawn and the cursor shown, and the
// program starts afresh.
void ShowWorldClock(Machine& m, WorldClockState& state);

}  // namespace cv3
