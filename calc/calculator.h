// The calculator program: its menu tables, menu loop and dispatch.
#pragma once

#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// Loads the calculator's bar and menus.
void LoadCalculatorMenus(MenuTables& tables);
// Runs the program until one of its exits ends it.
void RunCalculator(Machine& m);

}  // namespace cv3
