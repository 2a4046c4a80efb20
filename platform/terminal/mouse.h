// The mouse behind the standard driver services 0 (reset), 1 (show), 2 (hide),
// 3 (state), 5 (press count) and 6 (release count), kept from raw reports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/events.h"

namespace cv3 {

// The driver services by their numbers, as the programs pass them in a.
enum MouseService : std::int16_t {
  kMouseReset = 0,
  kMouseShow = 1,
  kMouseHide = 2,
  kMouseState = 3,
  kMousePressCount = 5,
  kMouseReleaseCount = 6,
};

// The driver's button numbers, for the press and release counts.
enum MouseButton : std::int16_t { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

class Mouse {
 public:
  // Takes one SGR report (button 0 left, 1 middle, 2 right).
  void Accept(const InputEvent& event);
  // A terminal can lose a release report. A key or a focus-out while buttons
  // are down lets them go, with no release counted (nothing was clicked), so
  // a lost release never leaves a program waiting for it; a later stray
  // release is ignored as any release of a button not down is.
  void LoseButtons();
  // Counts what ends a wait for the buttons to go up besides their release:
  // buttons let go by LoseButtons, and a new press of a button already down
  // (its release was lost). A press of another button is a real chord.
  std::uint32_t interruptions() const { return interruptions_; }
  // One driver call: the service in a, operands in b, c, d; results written back.
  // Without a driver the registers come back unchanged.
  void Service(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d);

  bool installed = true;
  int buttons() const { return buttons_; }  // bit 0 left, bit 1 right, bit 2 middle
  bool visible() const { return show_count_ > 0; }
  int col() const { return col_; }
  int row() const { return row_; }

 private:
  int buttons_ = 0;
  std::uint32_t interruptions_ = 0;
  int col_ = 1;
  int row_ = 1;
  // The driver's show counter: visible when above 0, hide lowers it.
  int show_count_ = 0;
  std::array<int, 3> presses_{};
  std::array<int, 3> releases_{};
};

}  // namespace cv3
