// The suite's main menu: a menu program on the same frame that hands over to
// the programs of the suite, and offers the shared windows (calendar, date
// and time, file list) under its Utilities title.
#pragma once

#include "toolkit/machine.h"

namespace cv3 {

void RunLauncher(Machine& m);

}  // namespace cv3
