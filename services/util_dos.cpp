#include "services/util_dos.h"

#include <algorithm>
#include <iterator>

#include "platform/disks/dosdrives.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

// The drive of a DOS drive number with 1 = A and 0 = the current drive.
const DosDrive* DriveOfNumber(Machine& m, int drive_number) {
  if (drive_number == 0) return m.drives.Drive(m.drives.CurrentDrive());
  if (drive_number < 1 || drive_number > 26) return nullptr;
  return m.drives.Drive(static_cast<char>('A' + drive_number - 1));
}

// The number of a drive text's first character with 1 = A (64, "@", is 0).
int DriveNumberOf(std::string_view drive) {
  return static_cast<unsigned char>(AsciiUpper(drive.front())) - 64;
}

// A path as DOS takes it: upper-cased, and ended by the NUL that is appended
// to it, so a NUL inside ends it there.
std::string DosPathText(std::string_view path) {
  return AsciiUpper(path.substr(0, path.find('\0')));
}

// The one place where drive results become DOS codes.
struct ResultCode {
  DriveResult result;
  std::int16_t code;
};
constexpr int kCriticalBase = 19;
constexpr ResultCode kResultCodes[] = {
    {DriveResult::kOk, 0},
    {DriveResult::kRefused, -1},
    {DriveResult::kFileNotFound, 2},
    {DriveResult::kPathNotFound, 3},
    {DriveResult::kInvalidDrive, 15},
    {DriveResult::kNoMoreFiles, 18},
    {DriveResult::kWriteProtected, kCriticalBase + 0},
    {DriveResult::kNotReady, kCriticalBase + 2},
    {DriveResult::kUnknownMedia, kCriticalBase + 7},
    {DriveResult::kWriteFault, kCriticalBase + 10},
    {DriveResult::kReadFault, kCriticalBase + 11},
    {DriveResult::kGeneralFailure, kCriticalBase + 12},
};

// A row for every result, in the enumeration's order, so a result is its
// row's index.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < std::size(kResultCodes); ++i) {
    if (static_cast<std::size_t>(kResultCodes[i].result) != i) return false;
  }
  return std::size(kResultCodes) == static_cast<std::size_t>(DriveResult::kGeneralFailure) + 1;
}
static_assert(RowsInOrder());

}  // namespace

std::int16_t DosErrorCode(DriveResult result) {
  return kResultCodes[static_cast<std::size_t>(result)].code;
}

FreeSpace FreeDiskSpace(Machine& m, int drive_number) {
  FreeSpace out;
  const DosDrive* d = DriveOfNumber(m, drive_number);
  if (!d) return out;
  // A valid drive whose medium cannot be read (an empty diskette drive)
  // answers zeros: the programs install no error handling around this
  // service, so there is no prompt, and their figures show 0.
  DiskGeometry g;
  if (d->Geometry(g) != DriveResult::kOk) g = {};
  out.sectors_per_cluster = g.sectors_per_cluster;
  out.free_clusters = g.free_clusters;
  out.bytes_per_sector = g.bytes_per_sector;
  out.total_clusters = g.total_clusters;
  return out;
}

std::uint8_t AllocationMediaByte(Machine& m, int drive_number) {
  const DosDrive* d = DriveOfNumber(m, drive_number);
  std::uint8_t media = 0;
  // An unreadable medium gives 0 as a missing drive does.
  if (!d || d->MediaByte(media) != DriveResult::kOk) return 0;
  return media;
}

std::string CurrentDrive(Machine& m) { return std::string(1, m.drives.CurrentDrive()) + ":"; }

std::int16_t SelectDrive(Machine& m, std::string_view drive) {
  if (drive.empty()) return 0;
  const std::string upper = AsciiUpper(drive);
  const int number = static_cast<unsigned char>(upper.front()) - 65;
  if (number >= 0 && number < 26) m.drives.SelectDrive(static_cast<char>('A' + number));
  return CurrentDrive(m).substr(0, 1) == upper ? 1 : 0;
}

std::int16_t DriveValid(Machine& m, std::string_view drive) {
  const std::string remembered = CurrentDrive(m);
  const std::int16_t ok = SelectDrive(m, drive);
  SelectDrive(m, remembered);
  return ok;
}

void DiskClusters(Machine& m, std::string& drive, std::uint64_t& total_clusters,
                  std::uint32_t& sectors_per_cluster, std::uint32_t& bytes_per_sector,
                  std::uint64_t& free_clusters) {
  if (drive.empty()) drive = CurrentDrive(m);
  const FreeSpace s = FreeDiskSpace(m, DriveNumberOf(drive));
  total_clusters = s.total_clusters;
  sectors_per_cluster = s.sectors_per_cluster;
  bytes_per_sector = s.bytes_per_sector;
  free_clusters = s.free_clusters;
}

// The directory and file services go through each drive's own path
// resolution, never outside a drive's root. An image drive is written only
// in its label, so making, removing and deleting fail there; changing into
// its folders works.
std::int16_t ChangeDir(Machine& m, std::string_view path) {
  if (path.empty()) return 0;
  return m.drives.ChangeDir(DosPathText(path)) ? 1 : 0;
}

std::int16_t MakeDir(Machine& m, std::string_view path) {
  if (path.empty()) return 0;
  return m.drives.MakeDir(DosPathText(path)) ? 1 : 0;
}

std::int16_t RemoveDir(Machine& m, std::string_view path) {
  if (path.empty()) return 0;
  return m.drives.RemoveDir(DosPathText(path)) ? 1 : 0;
}

std::int16_t DeleteFile(Machine& m, std::string_view path) {
  if (path.empty()) return 0;
  return m.drives.DeleteFile(DosPathText(path)) ? 1 : 0;
}

void FileAttributes(Machine& m, std::string_view name, std::string& attributes,
                    std::int16_t& found) {
  attributes.clear();
  found = 0;
  if (name.empty()) return;
  const std::optional<std::uint8_t> word = m.drives.FileAttributes(name.substr(0, name.find('\0')));
  if (!word) return;
  found = 1;
  attributes = AttributeText(*word);
}

std::int16_t SetFileAttributes(Machine& m, std::string_view name, std::string_view wanted) {
  std::string attributes;
  std::int16_t found = 0;
  FileAttributes(m, name, attributes, found);
  // Volume labels and directories are never touched.
  if (found == 0 || attributes.find_first_of("VD") != std::string::npos) return 0;
  std::uint8_t word = 0;
  if (wanted.find('R') != std::string_view::npos) word |= kAttrReadOnly;
  if (wanted.find('H') != std::string_view::npos) word |= kAttrHidden;
  if (wanted.find('S') != std::string_view::npos) word |= kAttrSystem;
  if (wanted.find('A') != std::string_view::npos) word |= kAttrArchive;
  return m.drives.SetFileAttributes(name.substr(0, name.find('\0')), word) ? 1 : 0;
}

std::string BitText(std::int16_t word) {
  std::string text(16, '0');
  const auto bits = static_cast<std::uint16_t>(word);
  for (int bit = 0; bit < 16; ++bit) {
    if (bits >> bit & 1) text[static_cast<std::size_t>(15 - bit)] = '1';
  }
  return text;
}

std::int16_t BitValue(std::string_view text) {
  if (text.size() > 16) text = text.substr(text.size() - 16);
  const std::size_t pad = 16 - text.size();
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '1') continue;
    const std::size_t p = pad + i + 1;  // position 1 to 16 from the left
    value += p == 1 ? -32768 : 1 << (16 - p);
  }
  return static_cast<std::int16_t>(value);
}

void SplitWord(std::int16_t word, std::int16_t& high, std::int16_t& low) {
  const std::string bits = BitText(word);
  high = BitValue(std::string_view(bits).substr(0, 8));
  low = BitValue(std::string_view(bits).substr(8));
}

void VolumeLabel(Machine& m, std::string_view drive, std::string& label, std::int16_t& length,
                 std::int16_t& error) {
  length = 0;
  // The pattern's drive: the text's first character, unless the text is
  // empty or starts with "@" (drive number 0): then the current drive.
  const char letter =
      drive.empty() || drive.front() == '@' ? m.drives.CurrentDrive() : drive.front();
  const DosDrive* d = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')
                          ? m.drives.Drive(letter)
                          : nullptr;
  if (!d) {
    error = DosErrorCode(DriveResult::kPathNotFound);
    return;
  }
  std::optional<std::string> found;
  if (const DriveResult r = d->ReadLabel(found); r != DriveResult::kOk) {
    error = DosErrorCode(r);
    return;
  }
  if (!found) {
    error = DosErrorCode(DriveResult::kNoMoreFiles);
    return;
  }
  // A buffer too short for the label is refused.
  if (label.size() < 11) {
    error = DosErrorCode(DriveResult::kRefused);
    return;
  }
  // The search reports a label as a file name with a dot after the eighth
  // character ("ABCDEFGH.IJK"); dropping that dot again leaves the label's
  // 11 characters, up to a NUL. Blanks inside are kept, so every label reads
  // back as it was written.
  const std::string_view name = std::string_view(*found).substr(0, 11);
  const std::size_t copied = std::min(name.size(), name.find('\0'));
  label.replace(0, copied, name.substr(0, copied));
  length = static_cast<std::int16_t>(copied);
  error = 0;
}

}  // namespace cv3
