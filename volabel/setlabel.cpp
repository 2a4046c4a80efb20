#include "volabel/setlabel.h"

#include <algorithm>
#include <optional>

#include "platform/disks/dosdrives.h"
#include "services/util_dos.h"

namespace cv3 {
namespace {

// What a failed control block service gives.
std::int16_t ServiceFailed() { return DosErrorCode(DriveResult::kRefused); }

// The letter of a drive text as the control block and directory services
// number it: the first character's code AND 1Fh, 1 = A and 0 the current
// drive. '\0' for a number beyond Z.
char DriveLetterOf(const Machine& m, std::string_view drive) {
  const int number = drive.empty() ? 0 : static_cast<unsigned char>(drive.front()) & 0x1F;
  if (number == 0) return m.drives.CurrentDrive();
  if (number > 26) return '\0';
  return static_cast<char>('A' + number - 1);
}

}  // namespace

std::int16_t SetVolumeLabel(Machine& m, std::string_view drive, std::string_view new_label) {
  // Refused before anything on the disk is touched: these are the search's
  // wildcards, and a label made of them would match every entry.
  if (new_label.find_first_of("?*") != std::string_view::npos) return ServiceFailed();

  std::string buffer(80, ' ');
  std::int16_t length = 0;
  std::int16_t error = 0;
  DriveDirectory(m, drive, buffer, length, error);
  if (error != 0) return error;
  const std::string saved = buffer.substr(0, static_cast<std::size_t>(length));

  // The label entry lives in the root directory.
  error = EnterDirectory(m, std::string(drive) + ":\\");
  if (error != 0) return error;

  if (!new_label.empty()) {
    std::string name = std::string(new_label) + std::string(11, ' ');
    name.resize(11);
    error = WriteLabelEntry(m, drive, name);
  } else {
    error = DeleteLabelEntry(m, drive);
  }
  const std::int16_t back_error = EnterDirectory(m, std::string(drive) + ":" + saved);
  return static_cast<std::int16_t>(error | back_error);
}

void DriveDirectory(Machine& m, std::string_view drive, std::string& buffer, std::int16_t& length,
                    std::int16_t& error) {
  const char letter = DriveLetterOf(m, drive);
  std::string dir = letter != '\0' ? m.drives.CurrentDir(letter) : std::string();
  if (dir.empty()) {
    length = 0;
    error = DosErrorCode(DriveResult::kInvalidDrive);
    return;
  }
  // DOS's result area holds 63 characters of path and its NUL; the leading
  // backslash comes in front of them.
  dir.resize(std::min<std::size_t>(dir.size(), 64));
  if (buffer.size() < dir.size()) buffer.resize(dir.size(), ' ');
  buffer.replace(0, dir.size(), dir);
  length = static_cast<std::int16_t>(dir.size());
  error = 0;
}

std::int16_t EnterDirectory(Machine& m, std::string_view path) {
  if (path.empty()) return DosErrorCode(DriveResult::kFileNotFound);
  path = path.substr(0, std::min(path.find('\0'), std::size_t{66}));
  // DOS reads the disk to find the directory, so a medium that cannot be
  // read is the critical error the hook turns into a code.
  const char letter = path.size() >= 2 && path[1] == ':' ? path[0] : m.drives.CurrentDrive();
  if (const DosDrive* d = m.drives.Drive(letter)) {
    std::uint8_t media = 0;
    if (const DriveResult r = d->MediaByte(media); r != DriveResult::kOk) return DosErrorCode(r);
  }
  return m.drives.ChangeDir(path) ? 0 : DosErrorCode(DriveResult::kPathNotFound);
}

// Without a critical-error hook of the program here, the disk errors of the
// label services come back as their codes (19 + the critical-error code),
// so the screen says the label could not be changed and no platform prompt
// is shown.
std::int16_t WriteLabelEntry(Machine& m, std::string_view drive, std::string_view name) {
  const char letter = DriveLetterOf(m, drive);
  if (letter == '\0' || m.drives.Drive(letter) == nullptr) return ServiceFailed();
  // The drive finds its label entry and renames it, or creates one stamped
  // with the PC clock's date and time.
  const DriveResult r = m.drives.SetLabel(letter, name, m.pc.clock.Now());
  return r == DriveResult::kInvalidDrive ? ServiceFailed() : DosErrorCode(r);
}

std::int16_t DeleteLabelEntry(Machine& m, std::string_view drive) {
  const char letter = DriveLetterOf(m, drive);
  if (letter == '\0' || m.drives.Drive(letter) == nullptr) return ServiceFailed();
  // The drive removes every copy it keeps, also where the root entry is
  // gone but a boot sector still names the label, and has nothing to do
  // (and succeeds) where no copy is left.
  const DriveResult r = m.drives.SetLabel(letter, "", m.pc.clock.Now());
  return r == DriveResult::kInvalidDrive ? ServiceFailed() : DosErrorCode(r);
}

}  // namespace cv3
