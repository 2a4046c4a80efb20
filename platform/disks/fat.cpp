#include "platform/disks/fat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "platform/disks/fat_layout.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

using fat::kAttrLongName;
using fat::kDirEnd;
using fat::kDirFree;
using fat::kDirKanjiE5;
constexpr std::size_t kEntrySize = fat::kDirEntrySize;
constexpr std::string_view kNoName = "NO NAME    ";
// A directory holds at most 65536 entries (2 MB); a longer cluster chain is a
// loop or damage, and the walk stops there.
constexpr std::uint64_t kMaxDirBytes = 65536 * kEntrySize;
// The FAT is counted in blocks of this size, so a 2 GB volume's FAT takes a
// handful of reads.
constexpr std::size_t kFatBlock = 1 << 20;

bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

constexpr unsigned EntryBits(FatType type) {
  return type == FatType::kFat12 ? 12 : type == FatType::kFat16 ? 16 : 32;
}

// Where a cluster's entry begins in the FAT, in bytes: FAT12 packs two
// entries into three bytes.
constexpr std::uint64_t EntryByte(FatType type, std::uint64_t cluster) {
  return type == FatType::kFat12 ? cluster + cluster / 2 : cluster * (EntryBits(type) / 8);
}

// The FAT entry of a cluster, read from `p`, its EntryByte in the FAT (two
// bytes there for FAT12 and FAT16, four for FAT32). The one reader of the
// three widths: FAT12's odd clusters take the high 12 bits of their pair,
// and FAT32's top four bits are reserved. A template, so that a loop over a
// whole FAT is made for its width.
template <FatType kType>
std::uint32_t EntryValueOf(std::uint64_t cluster, const std::uint8_t* p) {
  if constexpr (kType == FatType::kFat12) {
    const std::uint32_t pair = Le16(p);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
  } else if constexpr (kType == FatType::kFat16) {
    return Le16(p);
  } else {
    return Le32(p) & 0x0FFFFFFF;
  }
}

std::uint32_t EntryValue(FatType type, std::uint64_t cluster, const std::uint8_t* p) {
  switch (type) {
    case FatType::kFat12:
      return EntryValueOf<FatType::kFat12>(cluster, p);
    case FatType::kFat16:
      return EntryValueOf<FatType::kFat16>(cluster, p);
    case FatType::kFat32:
      break;
  }
  return EntryValueOf<FatType::kFat32>(cluster, p);
}

// The free entries of clusters first .. first + n - 1, whose entries the
// block holds from the first one's first byte.
template <FatType kType>
std::uint64_t FreeEntries(const std::uint8_t* block, std::uint64_t first, std::uint64_t n) {
  std::uint64_t count = 0;
  const std::uint64_t from = EntryByte(kType, first);
  for (std::uint64_t c = first; c < first + n; ++c)
    count += EntryValueOf<kType>(c, block + (EntryByte(kType, c) - from)) == 0;
  return count;
}

// Reads entries of the first FAT through a window of it, so following a
// chain costs one read per few thousand clusters, not one per cluster.
class FatReader {
 public:
  FatReader(BlockIo& io, const FatVolume& v) : io_(io), v_(v) {
    // The boot sector check makes sure the FAT holds every cluster's entry.
    fat_bytes_ = ((v.cluster_count + 2) * EntryBits(v.type) + 7) / 8;
  }

  // The FAT entry of a cluster (2 .. count + 1).
  DriveResult Entry(std::uint32_t cluster, std::uint32_t& value) {
    const std::uint64_t at = EntryByte(v_.type, cluster);
    const std::size_t width = v_.type == FatType::kFat32 ? 4 : 2;
    if (window_.empty() || at < window_at_ || at + width > window_at_ + window_.size()) {
      window_at_ = at / 512 * 512;
      window_.resize(std::min<std::uint64_t>(kWindow, fat_bytes_ - window_at_));
      if (const DriveResult e = io_.Read(v_.fat_offset + window_at_, window_);
          e != DriveResult::kOk) {
        window_.clear();
        return e;
      }
    }
    value = EntryValue(v_.type, cluster, window_.data() + (at - window_at_));
    return DriveResult::kOk;
  }

  // The entries from this value on end a chain.
  std::uint32_t EndMark() const {
    return v_.type == FatType::kFat12 ? 0xFF8 : v_.type == FatType::kFat16 ? 0xFFF8 : 0x0FFFFFF8;
  }

 private:
  static constexpr std::size_t kWindow = 4096;
  BlockIo& io_;
  const FatVolume& v_;
  std::uint64_t fat_bytes_ = 0;
  std::uint64_t window_at_ = 0;
  std::vector<std::uint8_t> window_;
};

// Follows the cluster chain from `first` and calls visit(cluster, go_on) for
// each of its clusters, at most max_clusters of them, until visit clears
// go_on or the chain's end mark. A chain that breaks sets damaged: a cluster
// outside the volume (free, bad and reserved values are all outside it) or
// one met before, which would make the walk go round for ever.
template <typename Visit>
DriveResult WalkChain(BlockIo& io, const FatVolume& v, std::uint32_t first,
                      std::uint64_t max_clusters, bool& damaged, Visit visit) {
  damaged = false;
  FatReader fat(io, v);
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t cluster = first;
  for (std::uint64_t n = 0; n < max_clusters; ++n) {
    if (cluster < 2 || cluster > v.cluster_count + 1 || !seen.insert(cluster).second) {
      damaged = true;
      return DriveResult::kOk;
    }
    bool go_on = true;
    if (const DriveResult e = visit(cluster, go_on); e != DriveResult::kOk || !go_on) return e;
    std::uint32_t next = 0;
    if (const DriveResult e = fat.Entry(cluster, next); e != DriveResult::kOk) return e;
    if (next >= fat.EndMark()) return DriveResult::kOk;
    cluster = next;
  }
  return DriveResult::kOk;
}

std::uint64_t ClusterOffset(const FatVolume& v, std::uint32_t cluster) {
  return v.data_offset + static_cast<std::uint64_t>(cluster - 2) * v.ClusterBytes();
}

// Calls visit(offset, entry) for each entry of a folder (cluster 0: the
// root) up to the end marker (a first byte 00h), which is visited too; visit
// returns false to stop. A chain is followed within the largest directory
// FAT allows; where it breaks, the walk ends and damaged is set.
template <typename Visit>
DriveResult ForEachDirEntry(BlockIo& io, const FatVolume& v, std::uint32_t cluster, bool& damaged,
                            Visit visit) {
  damaged = false;
  auto scan = [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i + kEntrySize <= bytes.size(); i += kEntrySize) {
      if (!visit(offset + i, bytes.data() + i) || bytes[i] == 0) return false;
    }
    return true;
  };
  if (cluster == 0 && v.type != FatType::kFat32) {
    std::vector<std::uint8_t> root(static_cast<std::size_t>(v.root_entries) * kEntrySize);
    if (const DriveResult e = io.Read(v.root_offset, root); e != DriveResult::kOk) return e;
    scan(v.root_offset, root);
    return DriveResult::kOk;
  }
  const std::uint32_t cluster_bytes = v.ClusterBytes();
  const std::uint64_t max_clusters = std::max<std::uint64_t>(1, kMaxDirBytes / cluster_bytes);
  std::vector<std::uint8_t> buffer(cluster_bytes);
  return WalkChain(io, v, cluster == 0 ? v.root_cluster : cluster, max_clusters, damaged,
                   [&](std::uint32_t c, bool& go_on) {
                     const std::uint64_t offset = ClusterOffset(v, c);
                     if (const DriveResult e = io.Read(offset, buffer); e != DriveResult::kOk)
                       return e;
                     go_on = scan(offset, buffer);
                     return DriveResult::kOk;
                   });
}

// The label services read what they can of a root: a damaged FAT32 root
// chain ends the walk there, so the entries before the damage still count.
template <typename Visit>
DriveResult ForEachRootEntry(BlockIo& io, const FatVolume& v, Visit visit) {
  bool damaged = false;
  return ForEachDirEntry(io, v, 0, damaged, visit);
}

// The 11 name bytes of an entry, a first byte 05h read as E5h.
std::string RawName(const std::uint8_t* e) {
  std::string name(reinterpret_cast<const char*>(e + fat::DIR_Name.offset), fat::DIR_Name.size);
  if (e[0] == kDirKanjiE5) name[0] = static_cast<char>(kDirFree);
  return name;
}

// A label entry's text, without its trailing blanks.
std::string LabelText(const std::uint8_t* e) {
  std::string text = RawName(e);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The name of an entry as DOS shows it: "README.TXT", "NOEXT".
std::string EntryName(const std::uint8_t* e) {
  const std::string raw = RawName(e);
  std::string base = raw.substr(0, 8), ext = raw.substr(8);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

// The attribute bits of an entry (its top two are reserved).
std::uint8_t AttrOf(const std::uint8_t* e) {
  return static_cast<std::uint8_t>(FieldValue(e, fat::DIR_Attr) & 0x3F);
}

// An entry in use that is no long name's part.
bool IsShortEntry(const std::uint8_t* e) {
  return e[0] != kDirEnd && e[0] != kDirFree && AttrOf(e) != kAttrLongName;
}

bool IsLabelEntry(const std::uint8_t* e) {
  return IsShortEntry(e) && (AttrOf(e) & kAttrVolumeLabel);
}

}  // namespace

DriveResult MemoryIo::Read(std::uint64_t offset, std::span<std::uint8_t> data) {
  if (offset > bytes.size() || data.size() > bytes.size() - offset) return DriveResult::kReadFault;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), data.size(), data.begin());
  return DriveResult::kOk;
}

DriveResult MemoryIo::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (offset > bytes.size() || data.size() > bytes.size() - offset) return DriveResult::kWriteFault;
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return DriveResult::kOk;
}

std::optional<FatVolume> ParseBootSector(std::span<const std::uint8_t> s) {
  if (s.size() < 512) return std::nullopt;
  using namespace fat;
  const std::uint8_t* b = s.data();
  // A boot sector starts with a jump over the BPB (EB xx or E9 xx xx).
  if (b[BS_jmpBoot.offset] != 0xEB && b[BS_jmpBoot.offset] != 0xE9) return std::nullopt;
  const std::uint32_t bps = FieldValue(b, BPB_BytsPerSec);
  const std::uint32_t spc = FieldValue(b, BPB_SecPerClus);
  const std::uint32_t reserved = FieldValue(b, BPB_RsvdSecCnt);
  const std::uint32_t fats = FieldValue(b, BPB_NumFATs);
  const std::uint32_t root_entries = FieldValue(b, BPB_RootEntCnt);
  const std::uint32_t total16 = FieldValue(b, BPB_TotSec16);
  const auto media = static_cast<std::uint8_t>(FieldValue(b, BPB_Media));
  const std::uint32_t fat16_size = FieldValue(b, BPB_FATSz16);
  const std::uint32_t total32 = FieldValue(b, BPB_TotSec32);
  const std::uint32_t fat32_size = FieldValue(b, bpb32::BPB_FATSz32);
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
  // A BPB in the FAT32 layout (no 16-bit FAT size) is FAT32 whatever its
  // cluster count, as Linux reads it: mkfs.fat makes such small FAT32
  // volumes when asked to. Only the older layout goes by the count.
  v.type = fat16_size == 0           ? FatType::kFat32
           : v.cluster_count < 4085  ? FatType::kFat12
           : v.cluster_count < 65525 ? FatType::kFat16
                                     : FatType::kFat32;
  v.fat_offset = static_cast<std::uint64_t>(reserved) * bps;
  v.data_offset = meta * bps;
  const unsigned bits = EntryBits(v.type);
  // The FAT must hold an entry for every cluster, or counting it would read
  // what is not the FAT.
  if (v.cluster_count == 0 || fat_size * bps * 8 / bits < v.cluster_count + 2) return std::nullopt;
  if (v.type == FatType::kFat32) {
    // A FAT16 size with a FAT32 count is no volume any driver would mount.
    if (fat16_size != 0 || v.cluster_count > 0x0FFFFFF5) return std::nullopt;
    v.root_cluster = FieldValue(b, bpb32::BPB_RootClus);
    if (v.root_cluster < 2 || v.root_cluster > v.cluster_count + 1) return std::nullopt;
    const std::uint32_t backup = FieldValue(b, bpb32::BPB_BkBootSec);
    if (backup != 0 && backup < reserved) v.backup_boot = backup;
    if (FieldValue(b, bpb32::BS_BootSig) == kExtendedBootSig)
      v.label_field = bpb32::BS_VolLab.offset;
  } else {
    // A FAT12/16 BPB has its sizes in the 16-bit fields; one in the FAT32
    // layout puts other fields where the label would be written.
    if (root_entries == 0 || fat16_size == 0) return std::nullopt;
    v.root_entries = root_entries;
    v.root_offset = v.fat_offset + fats * fat_size * bps;
    if (FieldValue(b, bpb16::BS_BootSig) == kExtendedBootSig)
      v.label_field = bpb16::BS_VolLab.offset;
  }
  return v;
}

DriveResult ReadFatVolume(BlockIo& io, FatVolume& volume) {
  std::array<std::uint8_t, 512> sector{};
  if (const DriveResult e = io.Read(0, sector); e != DriveResult::kOk) return e;
  const std::optional<FatVolume> v = ParseBootSector(sector);
  if (!v) return DriveResult::kUnknownMedia;
  volume = *v;
  return DriveResult::kOk;
}

DriveResult CountFreeClusters(BlockIo& io, const FatVolume& v, std::uint64_t& free_clusters) {
  free_clusters = 0;
  const std::uint64_t last = v.cluster_count + 1;
  // Whole pairs of entries a block, so that a FAT12 block starts at an
  // entry's first byte; the bytes EntryValue reads of the block's last one.
  const std::uint64_t per_block = kFatBlock * 8 / EntryBits(v.type) / 2 * 2;
  const std::uint64_t tail = v.type == FatType::kFat32 ? 4 : 2;
  std::vector<std::uint8_t> block;
  std::uint64_t count = 0;
  for (std::uint64_t first = 2; first <= last;) {
    const std::uint64_t n = std::min<std::uint64_t>(last - first + 1, per_block);
    const std::uint64_t from = EntryByte(v.type, first);
    block.resize(EntryByte(v.type, first + n - 1) + tail - from);
    if (const DriveResult e = io.Read(v.fat_offset + from, block); e != DriveResult::kOk) return e;
    switch (v.type) {
      case FatType::kFat12:
        count += FreeEntries<FatType::kFat12>(block.data(), first, n);
        break;
      case FatType::kFat16:
        count += FreeEntries<FatType::kFat16>(block.data(), first, n);
        break;
      case FatType::kFat32:
        count += FreeEntries<FatType::kFat32>(block.data(), first, n);
        break;
    }
    first += n;
  }
  free_clusters = count;
  return DriveResult::kOk;
}

DriveResult ReadFatLabel(BlockIo& io, const FatVolume& v, std::optional<std::string>& label) {
  label.reset();
  return ForEachRootEntry(io, v, [&](std::uint64_t, const std::uint8_t* e) {
    if (!IsLabelEntry(e)) return true;
    label = RawName(e);
    return false;
  });
}

DriveResult ReadFatFolder(BlockIo& io, const FatVolume& v, std::uint32_t cluster,
                          std::vector<FatEntry>& entries) {
  entries.clear();
  bool damaged = false;
  const DriveResult e =
      ForEachDirEntry(io, v, cluster, damaged, [&](std::uint64_t, const std::uint8_t* d) {
        if (!IsShortEntry(d)) return true;
        FatEntry entry;
        entry.attribute = AttrOf(d);
        // A label is read as the label services read it: 11 characters, not
        // a name and an extension.
        entry.name = (entry.attribute & kAttrVolumeLabel) ? LabelText(d) : EntryName(d);
        entry.time = static_cast<std::uint16_t>(FieldValue(d, fat::DIR_WrtTime));
        entry.date = static_cast<std::uint16_t>(FieldValue(d, fat::DIR_WrtDate));
        // FAT12/16 keep other things in the high word's place.
        const std::uint32_t high =
            v.type == FatType::kFat32 ? FieldValue(d, fat::DIR_FstClusHI) : 0;
        entry.cluster = (high << 16 | FieldValue(d, fat::DIR_FstClusLO)) & 0x0FFFFFFF;
        entry.size = FieldValue(d, fat::DIR_FileSize);
        entries.push_back(std::move(entry));
        return true;
      });
  // A folder that cannot be read to its end is not given in part: the
  // entries behind the damage would be missing without a word.
  if (e != DriveResult::kOk || damaged) entries.clear();
  if (e != DriveResult::kOk) return e;
  return damaged ? DriveResult::kReadFault : DriveResult::kOk;
}

DriveResult FindFatEntry(BlockIo& io, const FatVolume& v, std::span<const std::string> parts,
                         FatEntry& entry, FatFound& found) {
  entry = FatEntry{};
  entry.attribute = kAttrDirectory;
  // A folder on the way that cannot be read leads nowhere.
  found = FatFound::kNoPath;
  std::vector<FatEntry> folder;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (const DriveResult e = ReadFatFolder(io, v, entry.cluster, folder); e != DriveResult::kOk)
      return e;
    const auto it = std::find_if(folder.begin(), folder.end(), [&](const FatEntry& f) {
      return (f.attribute & kAttrVolumeLabel) == 0 && SameIgnoringCase(f.name, parts[i]);
    });
    const bool last = i + 1 == parts.size();
    if (it == folder.end()) {
      found = last ? FatFound::kLastMissing : FatFound::kNoPath;
      return DriveResult::kOk;
    }
    entry = std::move(*it);
    if (entry.attribute & kAttrDirectory) {
      // Only ".." names the root by cluster 0; a folder of its own there is
      // damage, not a second way to the root.
      if (entry.cluster == 0) return DriveResult::kReadFault;
    } else if (!last) {
      return DriveResult::kOk;
    }
  }
  found = FatFound::kEntry;
  return DriveResult::kOk;
}

DriveResult ReadFatFile(BlockIo& io, const FatVolume& v, const FatEntry& file, std::uint64_t limit,
                        std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::uint64_t want = std::min<std::uint64_t>(file.size, limit);
  if (want == 0) return DriveResult::kOk;
  const std::uint32_t cluster_bytes = v.ClusterBytes();
  // No chain on the volume holds more than its clusters: a larger size is
  // damage, found before the buffer is made.
  if (want > v.cluster_count * cluster_bytes) return DriveResult::kReadFault;
  bytes.resize(static_cast<std::size_t>(want));
  std::uint64_t done = 0;
  bool damaged = false;
  const DriveResult e =
      WalkChain(io, v, file.cluster, (want + cluster_bytes - 1) / cluster_bytes, damaged,
                [&](std::uint32_t c, bool& go_on) {
                  const std::uint64_t n = std::min<std::uint64_t>(cluster_bytes, want - done);
                  const DriveResult r =
                      io.Read(ClusterOffset(v, c), std::span<std::uint8_t>(bytes.data() + done, n));
                  done += n;
                  go_on = done < want;
                  return r;
                });
  if (e == DriveResult::kOk && (damaged || done < want)) {
    bytes.clear();
    return DriveResult::kReadFault;  // a broken chain, or one shorter than the file
  }
  if (e != DriveResult::kOk) bytes.clear();
  return e;
}

namespace {

// One change to a label copy: where, the bytes it gets and those it had.
struct LabelWrite {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> before;
};

// The copies a label change writes, each with the bytes it holds now; a
// copy that already holds its new bytes is left out. kOk, or what refuses
// the change.
DriveResult PlanFatLabel(BlockIo& io, const FatVolume& v, std::string_view label,
                         const DateTime& now, std::vector<LabelWrite>& plan) {
  plan.clear();
  if (!label.empty() && !FatLabelAcceptable(label)) return DriveResult::kRefused;
  std::optional<std::uint64_t> label_at, free_at;
  const DriveResult scan =
      ForEachRootEntry(io, v, [&](std::uint64_t offset, const std::uint8_t* e) {
        if ((e[0] == kDirEnd || e[0] == kDirFree) && !free_at) free_at = offset;
        if (IsLabelEntry(e)) {
          label_at = offset;
          return false;
        }
        return true;
      });
  if (scan != DriveResult::kOk) return scan;

  std::vector<std::uint8_t> name(fat::DIR_Name.size, ' ');
  std::copy(label.begin(), label.end(), name.begin());
  std::vector<std::uint8_t> boot_name = name;
  if (label.empty()) boot_name.assign(kNoName.begin(), kNoName.end());

  std::vector<LabelWrite> wanted;
  if (label.empty()) {
    if (label_at) wanted.push_back({*label_at, {kDirFree}, {}});
  } else {
    std::vector<std::uint8_t> entry_name = name;
    if (entry_name[0] == kDirFree) entry_name[0] = kDirKanjiE5;
    if (label_at) {
      wanted.push_back({*label_at, entry_name, {}});
    } else if (free_at) {
      std::vector<std::uint8_t> entry(kEntrySize, 0);
      std::copy(entry_name.begin(), entry_name.end(), entry.begin());
      SetField(entry.data(), fat::DIR_Attr, kAttrVolumeLabel);
      SetField(entry.data(), fat::DIR_WrtTime, DosTime(now));
      SetField(entry.data(), fat::DIR_WrtDate, DosDate(now));
      wanted.push_back({*free_at, std::move(entry), {}});
    } else {
      return DriveResult::kRefused;  // the root directory is full
    }
  }
  // The BPB copies, where the boot sector has the extended signature that
  // gives it a label field; the FAT32 backup only where it has one as well.
  // A removal clears them even when the root holds no label any more, so an
  // interrupted change ends with the copies agreeing.
  if (v.label_field != 0) {
    wanted.push_back({v.label_field, boot_name, {}});
    if (v.backup_boot != 0) {
      const std::uint64_t backup = static_cast<std::uint64_t>(v.backup_boot) * v.bytes_per_sector;
      std::array<std::uint8_t, 1> signature{};
      if (const DriveResult e = io.Read(backup + fat::bpb32::BS_BootSig.offset, signature);
          e != DriveResult::kOk)
        return e;
      if (signature[0] == fat::kExtendedBootSig)
        wanted.push_back({backup + v.label_field, boot_name, {}});
    }
  }
  for (LabelWrite& w : wanted) {
    w.before.resize(w.bytes.size());
    if (const DriveResult e = io.Read(w.offset, w.before); e != DriveResult::kOk) return e;
    if (w.before != w.bytes) plan.push_back(std::move(w));
  }
  return DriveResult::kOk;
}

}  // namespace

bool FatLabelAcceptable(std::string_view label) {
  return LabelAcceptable(label) && std::all_of(label.begin(), label.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x80;
         });
}

DriveResult FatLabelChanges(BlockIo& io, const FatVolume& v, std::string_view label,
                            bool& changes) {
  std::vector<LabelWrite> plan;
  const DriveResult r = PlanFatLabel(io, v, label, DateTime{}, plan);
  changes = !plan.empty();
  return r;
}

DriveResult WriteFatLabel(BlockIo& io, const FatVolume& v, std::string_view label,
                          const DateTime& now) {
  std::vector<LabelWrite> plan;
  if (const DriveResult r = PlanFatLabel(io, v, label, now, plan); r != DriveResult::kOk) return r;
  if (plan.empty()) return DriveResult::kOk;
  std::size_t done = 0;
  DriveResult e = DriveResult::kOk;
  for (; done < plan.size(); ++done) {
    if ((e = io.Write(plan[done].offset, plan[done].bytes)) != DriveResult::kOk) break;
  }
  if (e == DriveResult::kOk && (e = io.Flush()) == DriveResult::kOk) return DriveResult::kOk;
  // The copies already changed get their old bytes back, so the disk reads
  // as before the failure the caller reports; a write may have landed in
  // part, so the failed one is put back too.
  const std::size_t changed = std::min(done + 1, plan.size());
  for (std::size_t i = changed; i-- > 0;) io.Write(plan[i].offset, plan[i].before);
  io.Flush();
  return e;
}

}  // namespace cv3
