// Opening a DOS text file for reading, as the suite's programs do it: the
// path through the drive table, and a fault report when it cannot be read.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disks/drive.h"
#include "toolkit/machine.h"

namespace cv3 {

// Opens the file the DOS path names, as its drive reads it. A path that does
// not resolve ends the program with its DOS error; a name that is no file
// that can be read (a folder, a FIFO, a device, a broken chain) ends it with
// `fault`.
std::unique_ptr<DriveFile> OpenRegularFile(Machine& m, std::string_view dos_path,
                                           std::string_view fault);
// The same as a stream of text.
std::unique_ptr<std::istream> OpenTextFile(Machine& m, std::string_view dos_path,
                                           std::string_view fault);
// The same without a fault: the file, or nullptr and in error the DOS error
// of a path that does not resolve (empty for a name that is there but is no
// file that can be read).
std::unique_ptr<DriveFile> TryOpenRegularFile(Machine& m, std::string_view dos_path,
                                              std::string* error = nullptr);

}  // namespace cv3
