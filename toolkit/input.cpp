#include "toolkit/input.h"

#include <string>

namespace cv3 {

bool AltHeld(Machine& m) { return m.pc.AltHeld(); }

void ClearAltState(Machine& m) { m.pc.keyboard.ClearAltState(); }

// The console's half-read extended key goes too, so no stray scan code
// follows the flush.
void FlushKeys(Machine& m) { m.console.FlushKeys(); }

void HandOverToMenus(Machine& m) {
  FlushKeys(m);
  ClearAltState(m);
}

void MouseDriver(Machine& m, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d,
                 int /*flag*/) {
  // The PC's driver tracks the mouse by interrupt; ours learns of it from
  // terminal reports, so a reading takes in those that have arrived.
  if (a == kMouseState || a == kMousePressCount || a == kMouseReleaseCount) m.pc.Poll();
  m.pc.mouse.Service(a, b, c, d);
}

void MouseCall(Machine& m, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d,
               int enabled) {
  if (enabled == 0) return;
  MouseDriver(m, a, b, c, d, 1);
}

void MouseOn(Machine& m) {
  std::int16_t a = kMouseShow, b = 0, c = 0, d = 0;
  MouseDriver(m, a, b, c, d, 1);
  a = kMouseShow;
  MouseDriver(m, a, b, c, d, 1);
  a = kMouseShow;
  b = 0;
  c = 28672;  // ignored by the show service, passed as the programs pass them
  d = 3844;
  MouseDriver(m, a, b, c, d, 1);
}

void MouseOff(Machine& m) {
  std::int16_t a = kMouseHide, b = 0, c = 0, d = 0;
  MouseDriver(m, a, b, c, d, 1);
}

void WaitKeyOrMouse(Machine& m, std::int16_t& value) {
  // The limit is read as an unsigned tick count, as the low 16 bits of the
  // tick count it is compared with are: up to 65535 ticks, an hour.
  const auto limit = static_cast<std::uint16_t>(value);
  FlushKeys(m);
  std::int16_t a = kMouseReleaseCount, b = 0, c = 0, d = 0;
  MouseDriver(m, a, b, c, d, 1);
  const auto start = static_cast<std::uint16_t>(m.pc.clock.TicksSinceMidnight());

  auto finish = [&](int result) {
    FlushKeys(m);
    value = static_cast<std::int16_t>(result);
  };

  for (;;) {
    // Checked on the buffer itself: InKey would take in input of its own.
    if (m.pc.keyboard.HasKey()) {
      const std::string key = m.console.InKey();
      const auto first = static_cast<std::uint8_t>(key[0]);
      return finish(first != 0 ? first : 256 + static_cast<std::uint8_t>(key[1]));
    }

    a = kMouseState;
    b = 0;  // without a driver the registers come back as passed: no buttons
    c = 0;
    d = 0;
    MouseDriver(m, a, b, c, d, 1);
    if (b != 0) {
      const int buttons = b;
      // Until the release, a key, a focus-out or a new press: a release the
      // terminal lost must not hold the program for good.
      const std::uint32_t mark = m.pc.mouse.interruptions();
      for (;;) {
        a = kMouseState;
        b = 0;
        MouseDriver(m, a, b, c, d, 1);
        if (b == 0 || m.pc.mouse.interruptions() != mark) break;
        m.pc.WaitInput(-1, WaitKind::kInput);
      }
      return finish(512 + buttons);
    }
    // The reading may have brought a key along.
    if (m.pc.keyboard.HasKey()) continue;

    std::int64_t deadline = -1;
    if (limit != 0) {
      // Counted on the low 16 bits, as the PC program did: the count that
      // starts again at midnight ends a wait across it early.
      const auto now = static_cast<std::uint16_t>(m.pc.clock.TicksSinceMidnight());
      const auto passed = static_cast<std::uint16_t>(now - start);
      if (passed >= limit) return finish(0);
      deadline = m.pc.clock.MonotonicMs() + m.pc.clock.MsToTick(limit - passed);
    }
    m.pc.WaitInput(deadline, WaitKind::kInput);
  }
}

}  // namespace cv3
