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

// The window of the function screens: rows 2-24 blanked, the frame, the
// title on row 3 and the prompt on row 6.
void OpenFunctionWindow(Machine& m, std::string_view title, std::string_view prompt);

// The window of the entry screens (the fraction and angle converters): the
// mouse cursor hidden, rows 2-24 blanked and the frame from row 3 to bottom.
void OpenEntryWindow(Machine& m, int bottom);

// After a print-out: the question's rows blanked, the continue prompt on
// row 12, and the wait for Enter or for any key.
enum class Continue { kEnter, kAnyKey };
void ContinueAfterPrintOut(Machine& m, Continue key);

// Waits until a key comes and takes it, whatever it is.
void WaitForAnyKey(Machine& m);
// Takes keys until Enter comes; the others are thrown away.
void WaitForEnter(Machine& m);

}  // namespace cv3
