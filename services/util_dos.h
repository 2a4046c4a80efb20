// The shared utility module of the suite: the drive, directory, file,
// volume-label and bit-text operations over our DOS drives, and the two DOS
// services below them that the system information program reads directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/disks/drive.h"
#include "toolkit/machine.h"

namespace cv3 {

// ---- Platform services ----------------------------------------------------

// The DOS code of what a drive operation came to, as the services give it
// out: 0 done, -1 refused, 2 file not found, 3 path not found, 15 invalid
// drive, 18 no more files, 19 + the critical-error code of a disk error.
std::int16_t DosErrorCode(DriveResult result);

// Free disk space (DOS function 36h) for a drive number with 1 = A and 0 =
// the current drive. Counts are the true ones of the volume, not 16-bit:
// a modern disk holds more than 65,535 clusters. An invalid drive gives
// sectors per cluster FFFFh and zeros.
struct FreeSpace {
  std::uint32_t sectors_per_cluster = 0xFFFF;
  std::uint64_t free_clusters = 0;
  std::uint32_t bytes_per_sector = 0;
  std::uint64_t total_clusters = 0;
};
FreeSpace FreeDiskSpace(Machine& m, int drive_number);

// The media descriptor byte (DOS function 1Ch) for a drive number with 1 = A
// and 0 = the current drive; 0 when the drive does not exist.
std::uint8_t AllocationMediaByte(Machine& m, int drive_number);

// ---- Drives and directories -------------------------------------------------

// Letter and colon of the current drive ("C:").
std::string CurrentDrive(Machine& m);
// 1 when the drive became current and the upper-cased text is exactly its
// letter; "C:" selects C but gives 0. The empty text does nothing.
std::int16_t SelectDrive(Machine& m, std::string_view drive);
// Whether the drive exists; the current drive ends as it was.
std::int16_t DriveValid(Machine& m, std::string_view drive);
// Empty drive text: set to CurrentDrive first (the caller's variable changes).
void DiskClusters(Machine& m, std::string& drive, std::uint64_t& total_clusters,
                  std::uint32_t& sectors_per_cluster, std::uint32_t& bytes_per_sector,
                  std::uint64_t& free_clusters);
std::int16_t ChangeDir(Machine& m, std::string_view path);
std::int16_t MakeDir(Machine& m, std::string_view path);
std::int16_t RemoveDir(Machine& m, std::string_view path);
std::int16_t DeleteFile(Machine& m, std::string_view path);
// attributes: the six-letter text (RHSVDA, "_" for a clear bit), or empty
// when the name is not found (found = 0).
void FileAttributes(Machine& m, std::string_view name, std::string& attributes,
                    std::int16_t& found);
std::int16_t SetFileAttributes(Machine& m, std::string_view name, std::string_view wanted);

// ---- Bit texts --------------------------------------------------------------

std::string BitText(std::int16_t word);
std::int16_t BitValue(std::string_view text);
void SplitWord(std::int16_t word, std::int16_t& high, std::int16_t& low);

// ---- Volume labels ----------------------------------------------------------

// label: the caller's buffer of 11 blanks; on success its first `length`
// characters are the label. error: 0 found, 18 no label, 19 + the
// critical-error code for a disk error, -1 a buffer shorter than 11.
void VolumeLabel(Machine& m, std::string_view drive, std::string& label, std::int16_t& length,
                 std::int16_t& error);

}  // namespace cv3
