#include "platform/fat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cv3 {
namespace {

constexpr std::size_t kEntrySize = 32;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrLongName = 0x0F;
constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kKanjiE5 = 0x05;  // a name's first byte E5h, stored so
constexpr std::string_view kNoName = "NO NAME    ";
// A directory holds at most 65536 entries (2 MB); a longer cluster chain is a
// loop or damage, and the walk stops there.
constexpr std::uint64_t kMaxDirBytes = 65536 * kEntrySize;
// The FAT is counted in blocks of this size, so a 2 GB volume's FAT takes a
// handful of reads.
constexpr std::size_t kFatBlock = 1 << 20;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Calls visit(offset, entry) for each root-directory entry up to the end
// marker (a first byte 00h), which is visited too; visit returns false to
// stop. On FAT32 the root is a cluster chain, followed while it stays inside
// the volume and within the largest directory FAT allows.
template <typename Visit>
DiskError ForEachRootEntry(BlockIo& io, const FatVolume& v, Visit visit) {
  auto scan = [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i + kEntrySize <= bytes.size(); i += kEntrySize) {
      if (!visit(offset + i, bytes.data() + i) || bytes[i] == 0) return false;
    }
    return true;
  };
  if (v.type != FatType::kFat32) {
    std::vector<std::uint8_t> root(static_cast<std::size_t>(v.root_entries) * kEntrySize);
    if (const DiskError e = io.Read(v.root_offset, root); e != DiskError::kNone) return e;
    scan(v.root_offset, root);
    return DiskError::kNone;
  }
  const std::uint32_t cluster_bytes = v.ClusterBytes();
  const std::uint64_t max_clusters = std::max<std::uint64_t>(1, kMaxDirBytes / cluster_bytes);
  std::vector<std::uint8_t> buffer(cluster_bytes);
  std::uint64_t cluster = v.root_cluster;
  for (std::uint64_t n = 0; n < max_clusters; ++n) {
    if (cluster < 2 || cluster > v.cluster_count + 1) break;
    const std::uint64_t offset = v.data_offset + (cluster - 2) * cluster_bytes;
    if (const DiskError e = io.Read(offset, buffer); e != DiskError::kNone) return e;
    if (!scan(offset, buffer)) break;
    std::array<std::uint8_t, 4> next{};
    if (const DiskError e = io.Read(v.fat_offset + cluster * 4, next); e != DiskError::kNone)
      return e;
    cluster = U32(next.data()) & 0x0FFFFFFF;  // end of chain (>= 0FFFFFF8h) falls out above
  }
  return DiskError::kNone;
}

bool IsLabelEntry(const std::uint8_t* e) {
  const std::uint8_t attr = e[11];
  return e[0] != 0 && e[0] != kDeleted && (attr & 0x3F) != kAttrLongName && (attr & kAttrVolume);
}

}  // namespace

DiskError MemoryIo::Read(std::uint64_t offset, std::span<std::uint8_t> data) {
  if (offset > bytes.size() || data.size() > bytes.size() - offset) return DiskError::kReadFault;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), data.size(), data.begin());
  return DiskError::kNone;
}

DiskError MemoryIo::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (offset > bytes.size() || data.size() > bytes.size() - offset) return DiskError::kWriteFault;
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return DiskError::kNone;
}

std::optional<FatVolume> ParseBootSector(std::span<const std::uint8_t> s) {
  if (s.size() < 512) return std::nullopt;
  // A boot sector starts with a jump over the BPB (EB xx or E9 xx xx).
  if (s[0] != 0xEB && s[0] != 0xE9) return std::nullopt;
  const std::uint32_t bps = U16(&s[11]);
  const std::uint32_t spc = s[13];
  const std::uint32_t reserved = U16(&s[14]);
  const std::uint32_t fats = s[16];
  const std::uint32_t root_entries = U16(&s[17]);
  const std::uint32_t total16 = U16(&s[19]);
  const std::uint8_t media = s[21];
  const std::uint32_t fat16_size = U16(&s[22]);
  const std::uint32_t total32 = U32(&s[32]);
  const std::uint32_t fat32_size = U32(&s[36]);
  if (bps < 512 || bps > 4096 || !PowerOfTwo(bps) || !PowerOfTwo(spc) || spc > 128 ||
      reserved == 0 || fats == 0 || (media != 0xF0 && media < 0xF8))
    return std::nullopt;
  const std::uint64_t fat_size = fat16_size != 0 ? fat16_size : fat32_size;
  const std::uint64_t total = total16 != 0 ? total16 : total32;
  const std::uint64_t root_sectors = (root_entries * kEntrySize + bps - 1) / bps;
  const std::uint64_t meta = reserved + fats * fat_size + root_sectors;
  if (fat_size == 0 || total <= meta) return std::nullopt;

  FatVolume v;
  v.bytes_per_sector = bps;
  v.sectors_per_cluster = spc;
  v.media = media;
  v.cluster_count = (total - meta) / spc;
  v.type = v.cluster_count < 4085    ? FatType::kFat12
           : v.cluster_count < 65525 ? FatType::kFat16
                                     : FatType::kFat32;
  v.fat_offset = static_cast<std::uint64_t>(reserved) * bps;
  v.data_offset = meta * bps;
  const unsigned bits = v.type == FatType::kFat12 ? 12 : v.type == FatType::kFat16 ? 16 : 32;
  // The FAT must hold an entry for every cluster, or counting it would read
  // what is not the FAT.
  if (v.cluster_count == 0 || fat_size * bps * 8 / bits < v.cluster_count + 2) return std::nullopt;
  if (v.type == FatType::kFat32) {
    // The FAT32 BPB has no FAT16 sizes; a mix of the two is no volume any
    // driver would mount.
    if (fat16_size != 0 || v.cluster_count > 0x0FFFFFF5) return std::nullopt;
    v.root_cluster = U32(&s[44]);
    if (v.root_cluster < 2 || v.root_cluster > v.cluster_count + 1) return std::nullopt;
    const std::uint32_t backup = U16(&s[50]);
    if (backup != 0 && backup < reserved) v.backup_boot = backup;
    if (s[0x42] == 0x29) v.label_field = 0x47;
  } else {
    // A FAT12/16 BPB has its sizes in the 16-bit fields; one in the FAT32
    // layout puts other fields where the label would be written.
    if (root_entries == 0 || fat16_size == 0) return std::nullopt;
    v.root_entries = root_entries;
    v.root_offset = v.fat_offset + fats * fat_size * bps;
    if (s[0x26] == 0x29) v.label_field = 0x2B;
  }
  return v;
}

DiskError ReadFatVolume(BlockIo& io, FatVolume& volume) {
  std::array<std::uint8_t, 512> sector{};
  if (const DiskError e = io.Read(0, sector); e != DiskError::kNone) return e;
  const std::optional<FatVolume> v = ParseBootSector(sector);
  if (!v) return DiskError::kUnknownMedia;
  volume = *v;
  return DiskError::kNone;
}

DiskError CountFreeClusters(BlockIo& io, const FatVolume& v, std::uint64_t& free_clusters) {
  free_clusters = 0;
  const std::uint64_t last = v.cluster_count + 1;
  if (v.type == FatType::kFat12) {
    // At most 4086 entries of 12 bits: one read.
    std::vector<std::uint8_t> fat((last + 1) * 3 / 2 + 1);
    if (const DiskError e = io.Read(v.fat_offset, fat); e != DiskError::kNone) return e;
    std::uint64_t count = 0;
    for (std::uint64_t n = 2; n <= last; ++n) {
      const std::uint16_t pair = U16(&fat[n * 3 / 2]);
      count += ((n & 1) ? pair >> 4 : pair & 0xFFF) == 0;
    }
    free_clusters = count;
    return DiskError::kNone;
  }
  const std::size_t width = v.type == FatType::kFat16 ? 2 : 4;
  std::vector<std::uint8_t> block(std::min<std::uint64_t>(kFatBlock, v.cluster_count * width));
  std::uint64_t count = 0;
  for (std::uint64_t first = 2; first <= last;) {
    const std::uint64_t n = std::min<std::uint64_t>(last - first + 1, kFatBlock / width);
    const std::span<std::uint8_t> bytes(block.data(), n * width);
    if (const DiskError e = io.Read(v.fat_offset + first * width, bytes); e != DiskError::kNone)
      return e;
    if (width == 2) {
      for (std::uint64_t i = 0; i < n; ++i) count += U16(&bytes[i * 2]) == 0;
    } else {
      for (std::uint64_t i = 0; i < n; ++i) count += (U32(&bytes[i * 4]) & 0x0FFFFFFF) == 0;
    }
    first += n;
  }
  free_clusters = count;
  return DiskError::kNone;
}

DiskError ReadFatLabel(BlockIo& io, const FatVolume& v, std::optional<std::string>& label) {
  label.reset();
  return ForEachRootEntry(io, v, [&](std::uint64_t, const std::uint8_t* e) {
    if (!IsLabelEntry(e)) return true;
    std::string name(reinterpret_cast<const char*>(e), 11);
    if (e[0] == kKanjiE5) name[0] = static_cast<char>(kDeleted);
    label = std::move(name);
    return false;
  });
}

std::uint16_t DosDate(const DateTime& t) {
  const int year = std::clamp(t.year, 1980, 2107);
  return static_cast<std::uint16_t>((year - 1980) << 9 | (t.month & 15) << 5 | (t.day & 31));
}

std::uint16_t DosTime(const DateTime& t) {
  return static_cast<std::uint16_t>((t.hour & 31) << 11 | (t.minute & 63) << 5 |
                                    (t.second & 63) / 2);
}

std::int16_t WriteFatLabel(BlockIo& io, const FatVolume& v, std::string_view label,
                           const DateTime& now) {
  if (!label.empty() && !LabelAcceptable(label)) return kLabelRefused;
  std::optional<std::uint64_t> label_at, free_at;
  const DiskError scan = ForEachRootEntry(io, v, [&](std::uint64_t offset, const std::uint8_t* e) {
    if ((e[0] == 0 || e[0] == kDeleted) && !free_at) free_at = offset;
    if (IsLabelEntry(e)) {
      label_at = offset;
      return false;
    }
    return true;
  });
  if (scan != DiskError::kNone) return DiskErrorCode(scan);

  std::array<std::uint8_t, 11> name{};
  std::fill(name.begin(), name.end(), ' ');
  std::copy(label.begin(), label.end(), name.begin());
  std::array<std::uint8_t, 11> boot_name = name;
  if (label.empty()) std::copy(kNoName.begin(), kNoName.end(), boot_name.begin());

  DiskError e = DiskError::kNone;
  if (label.empty()) {
    if (label_at) e = io.Write(*label_at, std::span<const std::uint8_t>(&kDeleted, 1));
  } else {
    std::array<std::uint8_t, 11> entry_name = name;
    if (entry_name[0] == kDeleted) entry_name[0] = kKanjiE5;
    if (label_at) {
      e = io.Write(*label_at, entry_name);
    } else if (free_at) {
      std::array<std::uint8_t, kEntrySize> entry{};
      std::copy(entry_name.begin(), entry_name.end(), entry.begin());
      entry[11] = kAttrVolume;
      const std::uint16_t time = DosTime(now), date = DosDate(now);
      entry[22] = static_cast<std::uint8_t>(time);
      entry[23] = static_cast<std::uint8_t>(time >> 8);
      entry[24] = static_cast<std::uint8_t>(date);
      entry[25] = static_cast<std::uint8_t>(date >> 8);
      e = io.Write(*free_at, entry);
    } else {
      return kLabelRefused;  // the root directory is full
    }
  }
  if (e != DiskError::kNone) return DiskErrorCode(e);

  // The BPB copies, where the boot sector has the extended signature that
  // gives it a label field; the FAT32 backup only where it has one as well.
  if (v.label_field != 0) {
    if (e = io.Write(v.label_field, boot_name); e != DiskError::kNone) return DiskErrorCode(e);
    if (v.backup_boot != 0) {
      const std::uint64_t backup = static_cast<std::uint64_t>(v.backup_boot) * v.bytes_per_sector;
      std::array<std::uint8_t, 1> signature{};
      if (e = io.Read(backup + 0x42, signature); e != DiskError::kNone) return DiskErrorCode(e);
      if (signature[0] == 0x29 &&
          (e = io.Write(backup + v.label_field, boot_name)) != DiskError::kNone)
        return DiskErrorCode(e);
    }
  }
  return kLabelDone;
}

}  // namespace cv3
