// RunProgram: the console's hand-over to another program of the suite.
#pragma once

#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Ends this program and starts the one at the DOS path in its place, with no
// arguments. The path is resolved through the drive table and must name an
// executable file on a drive; the file name is used as it stands (no
// extension is added). When it cannot be started, the fault report: "Path not
// found" or "File not found".
[[noreturn]] void RunProgram(Machine& m, std::string_view dos_path);

}  // namespace cv3
