// A drive whose disk is a FAT12/16/32 volume in an image file or on a block
// device (a USB stick's partition). Every operation opens the image afresh,
// so a swapped diskette or a re-plugged stick is seen at once. A missing
// file or device is a drive with no medium, as an empty diskette drive is.
#pragma once

#include <string>

#include "platform/disks/drive.h"

namespace cv3 {

class ImageDrive final : public DosDrive {
 public:
  ImageDrive(char letter, std::string path, bool read_only)
      : DosDrive(letter, std::move(path), read_only) {}

  DriveResult Geometry(DiskGeometry& out) const override;
  DriveResult MediaByte(std::uint8_t& media) const override;
  DriveResult ReadLabel(std::optional<std::string>& label) const override;
  // Writes the root-directory entry and the boot sector copies, then flushes.
  // A block device or image file that any mount uses (FUSE included), a
  // block device the user may not write and an image file without write
  // permission are write-protected: the cached copy of a mounted root
  // directory would undo or corrupt the change. Labels with bytes above 127
  // are refused (FatLabelAcceptable).
  DriveResult WriteLabel(std::string_view label, const DateTime& now) override;
  bool Diskette() const override { return true; }

  // The folders and files are read through the FAT and never written. A
  // disk that cannot be read holds no path. There are no host paths.
  DriveResult Resolve(DriveParts parts, bool must_exist, std::string& host) const override;
  DriveResult Find(DriveParts parts, DriveEntry& entry) const override;
  // The root is there whatever the disk holds, as the label services need it.
  bool HasFolder(DriveParts parts) const override;
  // The disk's own order; a folder that cannot be read to its end gives no
  // entries.
  DriveResult ReadFolder(DriveParts parts, std::vector<DriveEntry>& entries) const override;
  // A folder is read in one opening of the disk, so what was read stands.
  bool Refresh(DriveParts parts, DriveEntry& entry) const override;
  // The file is read whole into memory, at most its first kFileLimit bytes.
  DriveResult OpenFile(DriveParts parts, std::unique_ptr<DriveFile>& file) const override;
  DriveResult MakeDir(DriveParts parts) override;
  DriveResult RemoveDir(DriveParts parts) override;
  DriveResult DeleteFile(DriveParts parts) override;
  DriveResult SetAttributes(DriveParts parts, std::uint8_t attributes) override;

  // 4 MB is far more than any text the suite shows (the viewer keeps its
  // first few hundred lines) and bounds what a damaged size field can cost.
  static constexpr std::uint64_t kFileLimit = 4 << 20;
};

// Whether any mount uses the block device or image file at path: a mount
// with its device number, a mount whose source (resolved) is it, or a FUSE
// server that holds it open. True when the mount table cannot be read.
bool DiskMounted(const std::string& path);

}  // namespace cv3
