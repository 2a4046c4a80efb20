// Keyboard state and the mouse driver services, as the menu programs use them.
#pragma once
#include <cstdint>

#include "toolkit/machine.h"
namespace cv3 {

bool AltHeld(Machine& m);
void ClearAltState(Machine& m);
void FlushKeys(Machine& m);
// The hand-off from a menu loop that saw Alt held (AltHeld) or the bar
// clicked, to the menu engine: the keys typed before are dropped, then Alt is
// let go, so a letter typed with Alt (held back until Alt was seen) arrives
// plain as the engine's first key, as holding Alt and typing it does on the
// PC. The order matters: a flush after the letter went would lose it.
void HandOverToMenus(Machine& m);
// The programs' mouse call: service a with operands b, c, d; results written
// back. The flag is always 1 and has no effect.
void MouseDriver(Machine& m, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d,
                 int flag);
// The menu engine's mouse call: no call at all when enabled is 0.
void MouseCall(Machine& m, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d,
               int enabled);
void MouseOn(Machine& m);
void MouseOff(Machine& m);
// value in: limit in clock ticks (0: none); out: 1-255 a key, 256 + scan an
// extended key, 512 + buttons a click, 0 the time ran out.
void WaitKeyOrMouse(Machine& m, std::int16_t& value);

}  // namespace cv3
