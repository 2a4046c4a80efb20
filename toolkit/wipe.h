#pragma once
#include "toolkit/machine.h"
namespace cv3 {
// Blanks the area strictly inside the four bounds in the background colour,
// which stays current afterwards.
void Wipe(Machine& m, int top, int bottom, int left, int right, int background);
}  // namespace cv3
