// The volume label program: one pass through a few questions, without menus.
// The user picks a drive, sees its label, and keeps, replaces or removes it;
// every way out ends the program.
#pragma once

#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// The program: its start, the drive chooser and the checks of the drive key,
// then ChangeVolumeLabel. Never returns.
[[noreturn]] void RunVolumeLabel(Machine& m);

// Everything from a valid drive key on. starting_drive is the current drive
// ("C:") the program started on, made current again on the successful ways
// out. Never returns.
[[noreturn]] void ChangeVolumeLabel(Machine& m, std::string_view drive_key,
                                    std::string_view starting_drive);

}  // namespace cv3
