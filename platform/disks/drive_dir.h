// A drive that is a host folder. Its disk is the host volume that holds the
// folder; its label lives on its line of the drive table, and the host file
// system's own label is never touched. Paths are resolved here and only
// here: each component is matched against the host folder ignoring case,
// and no path leads out of the drive's root.
#pragma once

#include <memory>

#include "platform/disks/drive.h"

namespace cv3 {

class DriveTable;

class DirDrive final : public DosDrive {
 public:
  // path: the folder, trailing slashes dropped ("/" stays); label: the one
  // on the drive's table line; table: where a new one is kept, shared by the
  // drives of one table.
  DirDrive(char letter, std::string path, std::string label, bool read_only,
           std::shared_ptr<DriveTable> table);

  // statvfs of the folder: 512 bytes a sector, the fragment size in sectors
  // a cluster, the volume's blocks and the blocks available to the user, all
  // as the host has them (a 2 TB disk shows 2 TB).
  DriveResult Geometry(DiskGeometry& out) const override;
  // F8h, a hard disk.
  DriveResult MediaByte(std::uint8_t& media) const override;
  DriveResult ReadLabel(std::optional<std::string>& label) const override;
  // Stores the label on the drive's table line; the names a FAT disk takes.
  DriveResult WriteLabel(std::string_view label, const DateTime& now) override;
  bool Diskette() const override { return false; }

  DriveResult Resolve(DriveParts parts, bool must_exist, std::string& host) const override;
  // R: the owner may not write it. H: its name starts with ".". S: never
  // (the host has no system files). V: never (the label is in the table).
  // D: a folder. A: see ArchiveXattr in drive_dir.cpp. The times are the
  // host's modification time in local time.
  DriveResult Find(DriveParts parts, DriveEntry& entry) const override;
  bool HasFolder(DriveParts parts) const override;
  // The label first in the root, "." and ".." elsewhere, then the host
  // names in byte order: a host folder has no order of its own worth
  // keeping. An entry that leads out of the drive is not there.
  DriveResult ReadFolder(DriveParts parts, std::vector<DriveEntry>& entries) const override;
  // Looked at again: a host folder changes under a search.
  bool Refresh(DriveParts parts, DriveEntry& entry) const override;
  // A regular file only, opened without blocking: a FIFO or a device in its
  // place is no file.
  DriveResult OpenFile(DriveParts parts, std::unique_ptr<DriveFile>& file) const override;
  DriveResult MakeDir(DriveParts parts) override;
  DriveResult RemoveDir(DriveParts parts) override;
  // A read-only file is refused, as DOS refuses it.
  DriveResult DeleteFile(DriveParts parts) override;
  // Hidden-ness is the name's: it is not changed by renaming, so H is left
  // as the name has it; S cannot be kept and reads clear.
  DriveResult SetAttributes(DriveParts parts, std::uint8_t attributes) override;

 private:
  // The host path of an existing entry on a drive that may be written.
  DriveResult WritablePath(DriveParts parts, bool must_exist, std::string& host) const;

  std::string label_;
  std::shared_ptr<DriveTable> table_;
};

}  // namespace cv3
