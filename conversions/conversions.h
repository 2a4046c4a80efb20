// The conversions program: its menu tables, one title per category of units
// of measure and the exits, on the shared menu-program driver.
#pragma once

#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// Loads the program's bar and menus.
void LoadConversionsMenus(MenuTables& tables);
// Runs the program until one of its exits ends it.
void RunConversions(Machine& m);

}  // namespace cv3
