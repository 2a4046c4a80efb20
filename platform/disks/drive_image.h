// A drive whose disk is a FAT12/16/32 volume in an image file or on a block
// device (a USB stick's partition). Every operation opens the image afresh,
// so a swapped diskette or a re-plugged stick is seen at once. A missing
// file or device is a drive with no medium, as an empty diskette drive is.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/disks/drive.h"
#include "platform/disks/fat.h"

namespace cv3 {

class ImageDrive final : public DosDrive {
 public:
  ImageDrive(char letter, std::string path, bool read_only)
      : DosDrive(letter, Kind::kImage, std::move(path), read_only) {}

  DriveResult Geometry(DiskGeometry& out) const override;
  DriveResult MediaByte(std::uint8_t& media) const override;
  DriveResult ReadLabel(std::optional<std::string>& label) const override;
  // Writes the root-directory entry and the boot sector copies, then flushes.
  // A block device that is mounted, or that the user may not write, and an
  // image file without write permission are write-protected: the kernel's
  // cached copy of a mounted root directory would undo or corrupt the change.
  DriveResult WriteLabel(std::string_view label, const DateTime& now, DriveTable& table) override;

  // The folders and files, read through the FAT and never written. `parts`
  // are a path's components from the root (see FindFatEntry).
  DriveResult Find(std::span<const std::string> parts, FatEntry& entry, FatFound& found) const;
  // The entries of the folder the components lead to, in the disk's order;
  // entries stay empty when they lead to no folder (found, entry say why).
  DriveResult ReadFolder(std::span<const std::string> parts, std::vector<FatEntry>& entries,
                         FatEntry& entry, FatFound& found) const;
  // The bytes of the file the components lead to, at most `limit`; bytes
  // stay empty when they lead to no file.
  DriveResult ReadFile(std::span<const std::string> parts, std::uint64_t limit,
                       std::vector<std::uint8_t>& bytes, FatEntry& entry, FatFound& found) const;
};

// Whether the mount table lists the block device with this device number.
bool DeviceMounted(std::uint64_t rdev);

}  // namespace cv3
