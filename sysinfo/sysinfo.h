// The system information program: its menu tables, menu loop and dispatch.
#pragma once

#include "toolkit/machine.h"

namespace cv3 {

// Runs the program until one of its exits ends it.
void RunSystemInformation(Machine& m);

}  // namespace cv3
