// The mouse behind the standard driver services 0 (reset), 1 (show), 2 (hide),
// 3 (state), 5 (press count) and 6 (release count), kept from raw reports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/events.h"

namespace cv3 {

class Mouse {
 public:
  // Takes one SGR report (button 0 left, 1 middle, 2 right).
  void Accept(const InputEvent& event);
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
  int col_ = 1;
  int row_ = 1;
  // The driver's show counter: visible when above 0, hide lowers it.
  int show_count_ = 0;
  std::array<int, 3> presses_{};
  std::array<int, 3> releases_{};
};

}  // namespace cv3
