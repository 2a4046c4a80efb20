// The menu loop the menu programs share: the clock line on every pass, and
// the menu engine when Alt is held or the left button alone is down on the
// bar row, until the user picks a pair the program acts on.
#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/startup.h"
#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// The pair the engine was left on: the title current at the end and the
// chosen item, 0 for none.
struct MenuChoice {
  std::int16_t menu = 1;
  std::int16_t item = 0;
};

// Waits, the clock line kept, until the user opens the menus, then runs the
// engine once from menu `start` and returns the pair it was left on.
MenuChoice AwaitMenuChoice(Machine& m, MenuTables& tables, const Switches& switches,
                           std::int16_t start);

// Redraws the bar as the loop does after a choice it does not act on.
void RedrawMenuBar(Machine& m, const MenuTables& tables);

// A pair the program acts on and the row it found for it.
template <typename Row>
struct MenuPick {
  MenuChoice choice;
  const Row& row;
};

// Runs the loop from menu `start` until `find` (const Row* from a
// MenuChoice) gives a row for the pair chosen. Any other pair redraws the
// bar and the loop goes on, and the next activation opens on the title
// current at the end.
template <typename Find>
auto RunMenuLoop(Machine& m, MenuTables& tables, const Switches& switches, const Find& find,
                 std::int16_t start = 1) {
  for (std::int16_t menu = start;;) {
    const MenuChoice choice = AwaitMenuChoice(m, tables, switches, menu);
    // Spelled out: clang before 17 deduces no aggregate's arguments.
    if (const auto* row = find(choice)) {
      return MenuPick<std::remove_cvref_t<decltype(*row)>>{choice, *row};
    }
    RedrawMenuBar(m, tables);
    menu = choice.menu;
  }
}

}  // namespace cv3
