// The angle converters: whole degrees to radians and radians to degrees.
#pragma once

#include "toolkit/machine.h"

namespace cv3 {

// Each screen runs its cycles until the user enters 0 and then returns; the
// program's main loop restarts the program from its start-up.
void DegreesToRadians(Machine& m);
void RadiansToDegrees(Machine& m);

}  // namespace cv3
