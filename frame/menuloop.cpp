#include "frame/menuloop.h"

#include "frame/showtims.h"
#include "toolkit/input.h"

namespace cv3 {

void RedrawMenuBar(Machine& m, const MenuTables& tables) {
  std::int16_t a = kMouseHide, b = 0, c = 0, d = 0;
  MouseDriver(m, a, b, c, d, 1);
  DrawMenuBar(m, tables.bar);
  a = kMouseShow;
  MouseDriver(m, a, b, c, d, 1);
}

MenuChoice AwaitMenuChoice(Machine& m, MenuTables& tables, const Switches& switches,
                           std::int16_t start) {
  for (;;) {
    UpdateClockLine(m);
    const bool alt = AltHeld(m);
    std::int16_t a = kMouseState, buttons = 0, x = 0, y = 0;
    MouseDriver(m, a, buttons, x, y, 1);
    const int row = y / 8 + 1;
    if ((buttons == 1 && row == 1) || alt) {
      HandOverToMenus(m);
      MenuChoice choice{start, 0};
      PullDown(m, tables, MenuStyle{}, switches.mouse_enabled, 1, start, 4, 1, choice.menu,
               choice.item);
      return choice;
    }
    // Nothing to do until input arrives or the clock line's second changes:
    // block instead of polling, so an idle menu costs no processor time.
    m.pc.WaitInput(m.pc.clock.MonotonicMs() + m.pc.clock.MsToNextSecond(), WaitKind::kIdle);
  }
}

}  // namespace cv3
