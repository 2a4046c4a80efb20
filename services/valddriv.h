// The letters of the machine's valid drives, shared by the system
// information program and the volume label program's drive chooser.
#pragma once

#include <string>

#include "toolkit/machine.h"

namespace cv3 {

// For the letters A to Z in order, each letter for which DriveValid gives 1
// ("ACD" on a machine with one diskette drive and drives C and D). The current
// drive ends as it was.
std::string ValidDrives(Machine& m);

}  // namespace cv3
