// Writing a drive's volume label: the label entry is found, created, renamed
// or deleted in the drive's root directory, which is made current for the
// change and left again afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Writes the first 11 characters of new_label (padded with blanks, case as
// typed) as the drive's label, or removes the label when new_label is empty.
// 0 done; -1 a "?" or "*" in the label (nothing is touched) or a name the
// drive does not take; 15 a drive that does not exist; 19 + the
// critical-error code for a disk error. The codes of the change and of the
// way back to the saved directory are combined by OR: only 0 means done.
std::int16_t SetVolumeLabel(Machine& m, std::string_view drive, std::string_view new_label);

// The drive's current directory with its leading backslash in the first
// `length` characters of buffer (the caller's 80 blanks): "\" for the root.
// The drive is the first character's code AND 1Fh (1 = A), 0 or an empty
// text the current drive. error: 0, or 15 for a drive that does not exist.
void DriveDirectory(Machine& m, std::string_view drive, std::string& buffer, std::int16_t& length,
                    std::int16_t& error);

// Changes the current directory of the path's drive: 0 done, 2 an empty
// path, 3 no such directory, 19 + the critical-error code when the disk
// cannot be read.
std::int16_t EnterDirectory(Machine& m, std::string_view path);

// Renames the drive's label entry to the 11-character name, or creates one
// when there is none: 0 done, -1 refused, 19 + the critical-error code.
std::int16_t WriteLabelEntry(Machine& m, std::string_view drive, std::string_view name);

// Deletes the drive's label entry; 0 when there was none to delete.
std::int16_t DeleteLabelEntry(Machine& m, std::string_view drive);

}  // namespace cv3
