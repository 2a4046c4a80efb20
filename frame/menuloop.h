// The menu loop the menu programs share: the clock line on every pass, and
// the menu engine when Alt is held or the left button alone is down on the
// bar row, until the user picks a pair the program acts on.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/startup.h"
#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

struct MenuChoice {
  std::int16_t menu = 1;
  std::int16_t item = 0;
};

// Runs the loop from menu `start`. `acts` tells whether the program acts on
// a (menu, item) pair; any other pair redraws the bar and the loop goes on,
// and the next activation opens on the title current at the end.
MenuChoice RunMenuLoop(Machine& m, MenuTables& tables, const Switches& switches,
                       const std::function<bool(std::int16_t, std::int16_t)>& acts,
                       std::int16_t start = 1);

// Redraws the bar as the loop does after a choice it does not act on.
void RedrawMenuBar(Machine& m, const MenuTables& tables);

}  // namespace cv3
