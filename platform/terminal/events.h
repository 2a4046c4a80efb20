// Input events decoded from terminal bytes (or played by the headless machine).
#pragma once

#include <cstdint>

namespace cv3 {

// Modifier bits, in the kitty protocol's order (its parameter less one).
inline constexpr std::uint8_t kModShift = 1;
inline constexpr std::uint8_t kModAlt = 2;
inline constexpr std::uint8_t kModCtrl = 4;

enum class EventType : std::uint8_t {
  kKey,         // ch != 0: a character key; ch == 0: extended key with scan
  kMouse,       // SGR report
  kAltPress,    // a bare Alt key went down (kitty protocol)
  kAltRelease,  // ... and came up
  kFocusIn,
  kFocusOut,
  kCursorReport,      // CSI row;col R, the reply that ends the input drain
  kKittyFlags,        // CSI ? flags u, the reply to the kitty protocol probe
  kDeviceAttributes,  // CSI ? ... c, the primary device attributes reply
  kModeReport,        // CSI ? mode ; setting $ y, the reply to DECRQM
  kPaste,             // a bracketed paste; value: its length in CP437 bytes
};

enum class MouseAction : std::uint8_t { kPress, kRelease, kMotion };

struct InputEvent {
  EventType type = EventType::kKey;
  // kKey: the PC key code. Plain keys carry their character (Enter 13, Esc 27,
  // Backspace 8, Tab 9); keys without one carry ch 0 and the PC scan code.
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  std::uint8_t mods = 0;      // kMod* bits seen with the key
  bool esc_prefixed = false;  // Alt reached us only as an Esc prefix
  bool repeat = false;        // kitty auto-repeat
  // kMouse: button 0 left, 1 middle, 2 right, 3 none (plain motion);
  // col/row are 1-based cells.
  MouseAction action = MouseAction::kPress;
  std::uint8_t button = 0;
  int col = 0;
  int row = 0;
  // kKittyFlags: the flags; kModeReport: the mode; kCursorReport: row/col
  // above.
  int value = 0;
  // kModeReport: 0 not recognised, 1 set, 2 reset, 3 permanently set, 4
  // permanently reset.
  std::uint8_t setting = 0;
};

// The one way to build an event by hand (decoder, headless script, tests).
// A key: a character key (ch), or an extended key (ch 0 and its scan code).
constexpr InputEvent KeyEvent(std::uint8_t ch, std::uint8_t scan = 0, std::uint8_t mods = 0) {
  InputEvent e;
  e.type = EventType::kKey;
  e.ch = ch;
  e.scan = scan;
  e.mods = mods;
  return e;
}

// An event that carries nothing but its type (Alt press or release, focus).
constexpr InputEvent EventOf(EventType type) {
  InputEvent e;
  e.type = type;
  return e;
}

// A mouse report at a cell (button 0 left, 1 middle, 2 right, 3 none).
constexpr InputEvent MouseEvent(MouseAction action, int col, int row, std::uint8_t button = 0) {
  InputEvent e;
  e.type = EventType::kMouse;
  e.action = action;
  e.col = col;
  e.row = row;
  e.button = button;
  return e;
}

// PC scan codes for keys without a character.
namespace scan {
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr std::uint8_t kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116;
inline constexpr std::uint8_t kShiftTab = 15;
}  // namespace scan

// The PC's scan code of Alt with a letter (either case), a digit, '-' or
// '=', 0 when the PC has none.
std::uint8_t AltKeyScan(std::uint8_t ch);

}  // namespace cv3
