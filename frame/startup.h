// What the menu programs share around their menu loops: the switches, the
// start-up screen, the suite configuration file and the ways out (to the
// shell, or a hand-over to another program of the suite).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc/fixedtext.h"
#include "toolkit/machine.h"

namespace cv3 {

// The command-line switches, decided once at start from the command tail.
struct Switches {
  int rows = 25;          // "43" or "50"; "50" wins when both occur
  int mouse_enabled = 1;  // 0 with "IM": the menu engine makes no mouse calls
};

// A switch is on when its two characters occur anywhere in the (upper-cased)
// tail, inside a word too.
Switches ReadSwitches(std::string_view tail);

// The menu bar: the bar text as it stands on row 1 in 0 on 7 (join bytes show
// as blanks).
void DrawMenuBar(Machine& m, std::string_view bar_text);

// The start-up screen: colours 14 on 1, the screen rows, the screen cleared
// to blue, the menu bar, the mouse cursor shown and the banner.
void StartUpScreen(Machine& m, const Switches& s, std::string_view bar_text);

// The whole start-up of a menu program up to its menu loop: colours, the
// switches from the command tail, the screen, then load_tables (the program
// fills its menu tables there), the bar, the mouse cursor and the banner.
// bar_text is drawn after load_tables ran, so it must stay valid across it.
Switches StartUp(Machine& m, std::string_view bar_text, const std::function<void()>& load_tables);

// The first line of c:\cv3.cfg, without its line end: the letter of the
// drive the suite is installed on. Read afresh at every call. A missing file
// ends the program with the fault report.
std::string ReadInstallDrive(Machine& m);

// The screen reset before a hand-over, as each program's exit entry has it.
enum class ScreenReset {
  kShellLook,     // colours 7 on 0, screen cleared
  kWipeWorkArea,  // rows 2-24 blue; the bar and the last row stay
  kBlueClear,     // colours 14 on 1, screen cleared
};

// The programs of the suite, as paths behind the install drive's letter.
enum class Sibling : std::uint8_t {
  kMainMenu,
  kConversions,
  kCalculator,
  kWorldClock,
  kSystemInformation,
  kVolumeLabel,
};
inline constexpr FixedText<15> kSiblingTails[] = {
    ":\\corv310\\cv310", ":\\corv310\\cv3cl", ":\\corv310\\cv3rc",
    ":\\corv310\\cv3wc", ":\\corv310\\cv3si", ":\\corv310\\cv3rv",
};
constexpr std::string_view SiblingTail(Sibling s) {
  return kSiblingTails[static_cast<std::size_t>(s)];
}

// Hides the mouse cursor, resets the screen, and hands over to the program at
// the install drive followed by path_tail.
[[noreturn]] void StartSibling(Machine& m, std::string_view path_tail, ScreenReset reset);

// Ends the program to the command shell, in the shell's colours 7 on 0.
[[noreturn]] void ExitToShell(Machine& m);

}  // namespace cv3
