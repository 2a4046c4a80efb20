// The system information program: its menu tables, menu loop and dispatch.
#pragma once

#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// Loads the program's bar and menus.
void LoadSystemInformationMenus(MenuTables& tables);
// Runs the program until one of its exits ends it.
void RunSystemInformation(Machine& m);

}  // namespace cv3
