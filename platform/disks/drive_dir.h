// A drive that is a host folder. Its disk is the host volume that holds the
// folder; its label lives on its line of the drive table, and the host file
// system's own label is never touched. Paths are resolved here and only
// here: each component is matched against the host folder ignoring case,
// and no path leads out of the drive's root.
#pragma once

#include <cstddef>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

  // A component names a host entry by its DOS name (see DosNamesOf: the
  // name itself when it fits 8.3, else its alias), by its host name, or by
  // its host name in another case.
  DriveResult Resolve(DriveParts parts, bool must_exist, std::string& host) const override;
  // The entry's name is its DOS name. R: the owner may not write it. H: its
  // host name starts with ".". S: never
  // (the host has no system files). V: never (the label is in the table).
  // D: a folder. A: see ArchiveXattr in drive_dir.cpp. The times are the
  // host's modification time in local time.
  DriveResult Find(DriveParts parts, DriveEntry& entry) const override;
  bool HasFolder(DriveParts parts) const override;
  // The label first in the root, "." and ".." elsewhere, then the host
  // entries in byte order of their host names, each under its DOS name: a
  // host folder has no order of its own worth keeping. An entry that leads
  // out of the drive is not there. A folder the host will not list is
  // refused.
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
  // Hidden-ness is the name's (a leading dot) and the host has no system
  // bit: a wish for S, or for H other than the name gives, is refused and
  // changes nothing.
  DriveResult SetAttributes(DriveParts parts, std::uint8_t attributes) override;

 private:
  // The host path of an existing entry on a drive that may be written.
  DriveResult WritablePath(DriveParts parts, bool must_exist, std::string& host) const;

  // The names of a host folder in byte order, with their DOS names.
  struct Listing {
    std::vector<std::string> hosts;
    std::vector<std::string> dos;  // empty: no DOS name to be had
    bool readable = false;         // the host listed the folder
    std::unordered_map<std::string, std::size_t> by_dos;
    std::time_t ctime_sec = -1;
    long ctime_nsec = -1;
  };
  // The folder's listing, read again when its change time moved: a
  // path walk and a search then list a folder once, not once an entry.
  const Listing& List(const std::string& dir) const;
  std::optional<std::size_t> Match(const Listing& listing, const std::string& name) const;
  // Resolve, and the DOS name of the last component.
  DriveResult Walk(DriveParts parts, bool must_exist, std::string& host,
                   std::string& dos_name) const;

  static constexpr std::size_t kListings = 16;
  mutable std::map<std::string, Listing> listings_;

  std::string label_;
  std::shared_ptr<DriveTable> table_;
};

}  // namespace cv3
