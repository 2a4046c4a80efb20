// Opening a DOS text file for reading, as the suite's programs do it: the
// path through the drive table, and a fault report when it cannot be read.
#pragma once

#include <fstream>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Opens the file the DOS path names. A path that does not resolve ends the
// program with its DOS error; a name that is no regular file (a folder, a
// FIFO, a device) or that cannot be opened ends it with `fault`.
std::ifstream OpenTextFile(Machine& m, std::string_view dos_path, std::string_view fault);
// The same checks, giving the open descriptor (the caller closes it).
int OpenRegularFile(Machine& m, std::string_view dos_path, std::string_view fault);
// The same without a fault: the descriptor, or -1 and in error the DOS error
// of a path that does not resolve (empty for a name that is there but is no
// file that can be read).
int TryOpenRegularFile(Machine& m, std::string_view dos_path, std::string* error = nullptr);

}  // namespace cv3
