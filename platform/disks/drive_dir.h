// A drive that is a host directory. Its disk is the host volume that holds
// the directory; its label lives on its line of the drive table, and the host
// file system's own label is never touched.
#pragma once

#include "platform/disks/drive.h"

namespace cv3 {

class DirDrive final : public DosDrive {
 public:
  DirDrive(char letter, std::string path, std::string label, bool read_only)
      : DosDrive(letter, Kind::kDir, std::move(path), read_only) {
    this->label = std::move(label);
  }

  // statvfs of the directory: 512 bytes a sector, the fragment size in
  // sectors a cluster, the volume's blocks and the blocks available to the
  // user, all as the host has them (a 2 TB disk shows 2 TB).
  DriveResult Geometry(DiskGeometry& out) const override;
  // F8h, a hard disk.
  DriveResult MediaByte(std::uint8_t& media) const override;
  DriveResult ReadLabel(std::optional<std::string>& label) const override;
  DriveResult WriteLabel(std::string_view label, const DateTime& now, DriveTable& table) override;
};

}  // namespace cv3
