#include "toolkit/program.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/disks/dosdrives.h"

namespace cv3 {

void RunProgram(Machine& m, std::string_view dos_path) {
  const DosPath p = m.drives.Resolve(dos_path, true);
  if (!p.ok()) {
    // A drive the user's table gives the program leads nowhere: the fault
    // points at the line to mend.
    const DosDrive* drive = m.drives.DriveOf(dos_path);
    const std::string where = drive ? m.drives.TableLineOf(drive->letter) : std::string();
    if (where.empty()) m.console.Fault(p.error, dos_path);
    m.console.Fault(p.error, std::string(dos_path) + " (the drive is " + where + ")",
                    "The drive is " + where);
  }
  // A folder or a file that may not be run is not a program: DOS would not
  // find one by that name either.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p.host, ec) || ::access(p.host.c_str(), X_OK) != 0) {
    m.console.Fault(kFileNotFound, dos_path);
  }
  m.console.ExecProgram(p.host);
}

}  // namespace cv3
