#include "platform/disks/drive_dir.h"

#include <sys/statvfs.h>

#include "platform/disks/drivetable.h"
#include "platform/pc/text.h"

namespace cv3 {

DriveResult DirDrive::Geometry(DiskGeometry& out) const {
  out = {};
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return DriveResult::kNotReady;
  const std::uint64_t fragment = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  // A file system with fragments below 512 bytes is counted in its own unit,
  // so no figure comes out 0.
  out.bytes_per_sector = fragment >= 512 ? 512 : static_cast<std::uint32_t>(fragment);
  out.sectors_per_cluster = fragment >= 512 ? static_cast<std::uint32_t>(fragment / 512) : 1;
  out.total_clusters = st.f_blocks;
  out.free_clusters = st.f_bavail;
  return DriveResult::kOk;
}

DriveResult DirDrive::MediaByte(std::uint8_t& media) const {
  media = 0xF8;
  return DriveResult::kOk;
}

DriveResult DirDrive::ReadLabel(std::optional<std::string>& out) const {
  // A hand-written label longer than a disk's 11 characters reads as the
  // disk would hold it.
  const std::string_view text = Trim(std::string_view(label).substr(0, 11), " ");
  if (text.empty()) {
    out.reset();
  } else {
    out = std::string(text);
  }
  return DriveResult::kOk;
}

DriveResult DirDrive::WriteLabel(std::string_view new_label, const DateTime&, DriveTable& table) {
  if (read_only) return DriveResult::kWriteProtected;
  // Trailing blanks are the padding of the 11 characters, not the label.
  while (!new_label.empty() && new_label.back() == ' ') new_label.remove_suffix(1);
  // The same names as on a FAT disk, so a label reads the same on every drive.
  if (!new_label.empty() && !LabelAcceptable(new_label)) return DriveResult::kRefused;
  const DriveResult code = table.StoreLabel(letter, new_label);
  if (code == DriveResult::kOk) label = std::string(new_label);
  return code;
}

}  // namespace cv3
