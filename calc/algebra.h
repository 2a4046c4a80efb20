// The standard calculator and the fraction converter, and the steps that all
// the calculator's function screens share: the print-out offer and the waits
// for a key after a result.
#pragma once

#include <functional>
#include <string_view>

#include "toolkit/machine.h"
#include "toolkit/printer.h"

namespace cv3 {

// Each screen runs its cycles until the user ends it (an empty entry, or 0)
// and then returns; the program's main loop restarts the program from its
// start-up.
void StandardCalculator(Machine& m);
void FractionConverter(Machine& m);

// Waits until a key comes and takes it, whatever it is.
void WaitForAnyKey(Machine& m);
// Takes keys until Enter comes; the others are thrown away.
void WaitForEnter(Machine& m);

}  // namespace cv3
