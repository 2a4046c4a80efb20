// The world clock program: its menu tables, menu loop and dispatch.
#pragma once

#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// Loads the world clock's bar and menus.
void LoadWorldClockMenus(MenuTables& tables);
// Runs the program until one of its exits ends it.
void RunWorldClock(Machine& m);

}  // namespace cv3
