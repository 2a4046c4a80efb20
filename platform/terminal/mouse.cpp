/*
 * Folds mouse reports into held buttons, a last cell and per-button counts, which Service hands
 * out as driver calls. Accept and LoseButtons change the buttons while Service only reads them, so
 * a reset leaves held buttons down. The counts build up between calls and go back to zero when
 * read or reset.
 */
#include "platform/terminal/mouse.h"

namespace cv3 {

namespace {
// Driver button numbers are 0 left, 1 right, 2 middle; button bits follow them.
int DriverButton(std::uint8_t report_button) {
  switch (report_button) {
    case 0:
      return kMouseLeft;
    case 2:
      return kMouseRight;
    case 1:
      return kMouseMiddle;
    default:
      return -1;
  }
}
}  // namespace

void Mouse::Accept(const InputEvent& e) {
  if (e.type != EventType::kMouse) return;
  // A coordinate below 1 is not a cell, so the last position stays.
  if (e.col >= 1) col_ = e.col;
  if (e.row >= 1) row_ = e.row;
  const int b = DriverButton(e.button);
  if (b < 0) return;
  if (e.action == MouseAction::kPress) {
    if (buttons_ & (1 << b)) {
      ++interruptions_;  // a press of a button already down: its release was lost
    } else {
      ++presses_[b];
    }
    buttons_ |= 1 << b;
  } else if (e.action == MouseAction::kRelease) {
    if (buttons_ & (1 << b)) ++releases_[b];
    buttons_ &= ~(1 << b);
  }
}

void Mouse::LoseButtons() {
  if (buttons_ == 0) return;
  buttons_ = 0;
  ++interruptions_;
}

void Mouse::Service(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d) {
  if (!installed) return;
  // Cells count from 1 and pixels from 0, eight to a cell: column 80 gives 632.
  const auto px = static_cast<std::int16_t>((col_ - 1) * 8);
  const auto py = static_cast<std::int16_t>((row_ - 1) * 8);
  switch (a) {
    case kMouseReset:  // reset: installed, two buttons, pointer hidden, counts cleared
      a = -1;
      b = 2;
      show_count_ = 0;
      presses_ = {};
      releases_ = {};
      break;
    case kMouseShow:
      // Shows stop at 1 but hides pile up: two hides from 1 give -1, and two shows are then
      // needed.
      if (show_count_ < 1) ++show_count_;
      break;
    case kMouseHide:
      --show_count_;
      break;
    case kMouseState:
      b = static_cast<std::int16_t>(buttons_ & 3);
      c = px;
      d = py;
      break;
    case kMousePressCount:
    case kMouseReleaseCount: {
      // Copied because b is overwritten before counts[btn] is cleared.
      const int btn = b;
      if (btn < kMouseLeft || btn > kMouseMiddle) break;
      auto& counts = a == kMousePressCount ? presses_ : releases_;
      a = static_cast<std::int16_t>(buttons_ & 3);
      b = static_cast<std::int16_t>(counts[btn]);
      counts[btn] = 0;
      c = px;
      d = py;
      break;
    }
    default:
      break;
  }
}

}  // namespace cv3
