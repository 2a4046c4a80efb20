// The drive chooser: the box of six drive letters the volume label program
// shows under its question.
#pragma once

#include "toolkit/machine.h"

namespace cv3 {

// Draws the chooser with the first six valid drives; the letters stand in
// the middle of the small boxes, columns 15, 25 ... 65 of row 14.
void ShowDriveChooser(Machine& m);

}  // namespace cv3
