// The scientific function screens: one function of a number typed by the
// user, its result and a print-out.
#pragma once

#include "toolkit/machine.h"

namespace cv3 {

// The calculator's own pi, in single precision, and whole degrees to radians
// with it.
inline constexpr float kPi = 3.141593f;
inline constexpr float kDegreeFactor = kPi / 180;

// Each screen runs its cycles until the user enters 0 and then returns; the
// program's main loop restarts the program from its start-up.
void ArctangentCalculator(Machine& m);
void CosineCalculator(Machine& m);
void ExponentCalculator(Machine& m);
void LogarithmCalculator(Machine& m);
void SineCalculator(Machine& m);
void SquareRootCalculator(Machine& m);
void TangentCalculator(Machine& m);

}  // namespace cv3
