// The FAT reader and label writer on any bytes taken as a volume, and on
// FAT12, FAT16 and FAT32 volumes whose boot sector fields, root directory, a
// data cluster and FAT come from the fuzzer, held in a sparse file in
// memory: no crash, no hang, nothing read or written outside the volume,
// folders and files read no more than they hold, and a label write touches
// only the boot sectors and the root directory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/disks/fat.h"

namespace {

using cv3::BlockIo;
using cv3::DriveResult;

constexpr std::uint64_t kSector = 512;

// A volume of any size in memory: sectors never written read as zeros.
class SparseIo final : public BlockIo {
 public:
  explicit SparseIo(std::uint64_t sectors) : size_(sectors * kSector) {}

  // The volume's own code takes no coverage: it is not under test, and most
  // of a run is spent in its reads.
  __attribute__((no_sanitize("coverage"))) DriveResult Read(std::uint64_t offset,
                                                            std::span<std::uint8_t> data) override {
    if (offset > size_ || data.size() > size_ - offset) return DriveResult::kReadFault;
    for (std::size_t done = 0; done < data.size();) {
      const std::uint64_t at = offset + done;
      const std::size_t n = std::min<std::size_t>(data.size() - done, kSector - at % kSector);
      const auto it = sectors_.find(at / kSector);
      if (it == sectors_.end()) {
        std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(done), n, 0);
      } else {
        std::copy_n(it->second.begin() + at % kSector, n,
                    data.begin() + static_cast<std::ptrdiff_t>(done));
      }
      done += n;
    }
    return DriveResult::kOk;
  }

  __attribute__((no_sanitize("coverage"))) DriveResult Write(
      std::uint64_t offset, std::span<const std::uint8_t> data) override {
    if (offset > size_ || data.size() > size_ - offset) return DriveResult::kWriteFault;
    for (std::size_t done = 0; done < data.size();) {
      const std::uint64_t at = offset + done;
      const std::size_t n = std::min<std::size_t>(data.size() - done, kSector - at % kSector);
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), n,
                  Sector(at / kSector).begin() + at % kSector);
      written.insert(at / kSector);
      done += n;
    }
    return DriveResult::kOk;
  }

  std::array<std::uint8_t, kSector>& Sector(std::uint64_t n) { return sectors_[n]; }

  std::set<std::uint64_t> written;

 private:
  std::uint64_t size_;
  std::map<std::uint64_t, std::array<std::uint8_t, kSector>> sectors_;
};

struct Layout {
  std::uint16_t reserved;
  std::uint16_t root_entries;  // 0 on FAT32
  std::uint32_t fat_sectors;
  std::uint32_t clusters;
};

// A small volume of each type, one sector a cluster, two FATs.
constexpr Layout kLayouts[] = {
    {1, 64, 2, 300},      // FAT12
    {1, 512, 20, 5000},   // FAT16
    {32, 0, 548, 70000},  // FAT32
};

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// The root's entries, each sub-folder of it and each file's first bytes;
// every entry found in a folder is found again by its name.
void ReadFolders(BlockIo& io, const cv3::FatVolume& v) {
  constexpr std::uint64_t kLimit = 1 << 16;
  constexpr std::size_t kMostEntries = 16;
  std::vector<cv3::FatEntry> root;
  if (cv3::ReadFatFolder(io, v, 0, root) != DriveResult::kOk) {
    FUZZ_CHECK(root.empty());
    return;
  }
  for (std::size_t i = 0; i < root.size() && i < kMostEntries; ++i) {
    const cv3::FatEntry& e = root[i];
    FUZZ_CHECK(e.name.size() <= 12 && (e.attribute & 0xC0) == 0);
    if (e.attribute & cv3::kAttrVolumeLabel) continue;
    if (e.attribute & cv3::kAttrDirectory) {
      std::vector<cv3::FatEntry> sub;
      if (cv3::ReadFatFolder(io, v, e.cluster, sub) != DriveResult::kOk) FUZZ_CHECK(sub.empty());
    } else {
      std::vector<std::uint8_t> bytes;
      if (cv3::ReadFatFile(io, v, e, kLimit, bytes) == DriveResult::kOk) {
        FUZZ_CHECK(bytes.size() == std::min<std::uint64_t>(e.size, kLimit));
      } else {
        FUZZ_CHECK(bytes.empty());
      }
    }
    cv3::FatEntry found;
    cv3::FatFound where = cv3::FatFound::kNoPath;
    const std::string parts[] = {e.name};
    if (cv3::FindFatEntry(io, v, parts, found, where) == DriveResult::kOk)
      FUZZ_CHECK(where == cv3::FatFound::kEntry);
  }
}

// The reader and writer over a volume; what they must never do.
void Exercise(BlockIo& io) {
  cv3::FatVolume v;
  if (cv3::ReadFatVolume(io, v) != DriveResult::kOk) return;
  std::uint64_t free_clusters = 0;
  if (cv3::CountFreeClusters(io, v, free_clusters) == DriveResult::kOk)
    FUZZ_CHECK(free_clusters <= v.cluster_count);
  ReadFolders(io, v);
  std::optional<std::string> label;
  cv3::ReadFatLabel(io, v, label);
  if (label) FUZZ_CHECK(label->size() == 11);
  // What is written reads back; a removal then runs on what was written.
  if (cv3::WriteFatLabel(io, v, "FUZZ LABEL", cv3::DateTime{}) == cv3::DriveResult::kOk) {
    FUZZ_CHECK(cv3::ReadFatLabel(io, v, label) == DriveResult::kOk && label == "FUZZ LABEL ");
    cv3::WriteFatLabel(io, v, "", cv3::DateTime{});
  }
}

// A volume of the layout with the fuzzer's bytes in it.
void Structured(unsigned type, const std::uint8_t* data, std::size_t size) {
  const Layout& l = kLayouts[type];
  const std::uint32_t root_sectors = l.root_entries * 32 / kSector;
  const std::uint32_t total = l.reserved + 2 * l.fat_sectors + root_sectors + l.clusters;
  SparseIo io(total);
  std::uint8_t* b = io.Sector(0).data();
  b[0] = 0xEB, b[1] = 0x3C, b[2] = 0x90;
  Put16(b + 11, kSector);
  b[13] = 1;
  Put16(b + 14, l.reserved);
  b[16] = 2;
  Put16(b + 17, l.root_entries);
  Put16(b + 19, total < 0x10000 ? total : 0);
  b[21] = 0xF8;
  if (type == 2) {
    Put32(b + 32, total);
    Put32(b + 36, l.fat_sectors);
    Put32(b + 44, 2);  // the root directory's cluster
    Put16(b + 50, 6);  // the backup boot sector
    b[0x42] = 0x29;
  } else {
    Put16(b + 22, l.fat_sectors);
    b[0x26] = 0x29;
  }
  b[510] = 0x55, b[511] = 0xAA;
  std::uint8_t* fat = io.Sector(l.reserved).data();
  Put32(fat, 0x0FFFFFF8);
  if (type == 2) Put32(fat + 8, 0x0FFFFFFF);  // the root is one cluster

  // Boot sector edits as (offset, value) pairs, then the root directory,
  // then cluster 3 (a sub-folder or a file's first cluster), then the start
  // of the FAT.
  std::size_t pos = 0;
  const std::size_t edits = size > 0 ? data[pos++] % 8 : 0;
  for (std::size_t k = 0; k < edits && pos + 1 < size; ++k, pos += 2) b[data[pos]] = data[pos + 1];
  const std::uint64_t root_first = l.reserved + 2 * l.fat_sectors;
  const std::uint64_t root_bytes = type == 2 ? kSector : root_sectors * kSector;
  for (std::uint64_t i = 0; i < root_bytes && pos < size; ++i, ++pos)
    io.Sector(root_first + i / kSector)[i % kSector] = data[pos];
  const std::uint64_t cluster3 = root_first + root_sectors + 1;
  for (std::uint64_t i = 0; i < kSector && pos < size; ++i, ++pos)
    io.Sector(cluster3)[i] = data[pos];
  for (std::uint64_t i = 0; pos < size && i < l.fat_sectors * kSector; ++i, ++pos)
    io.Sector(l.reserved + i / kSector)[i % kSector] = data[pos];

  cv3::FatVolume v;
  const bool readable = cv3::ReadFatVolume(io, v) == DriveResult::kOk;
  Exercise(io);
  if (!readable) {
    FUZZ_CHECK(io.written.empty());
    return;
  }
  // Only the boot sector, its backup and the root directory take a label.
  for (const std::uint64_t s : io.written) {
    const std::uint64_t at = s * kSector;
    const bool boot = s == 0 || (v.backup_boot != 0 && s == v.backup_boot);
    const bool root = v.type == cv3::FatType::kFat32 ? at >= v.data_offset
                                                     : at >= v.root_offset && at < v.data_offset;
    FUZZ_CHECK(boot || root);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0] % 4;
  if (mode < 3) {
    Structured(mode, data + 1, size - 1);
    return 0;
  }
  cv3::MemoryIo io(std::vector<std::uint8_t>(data + 1, data + size));
  const std::size_t before = io.bytes.size();
  Exercise(io);
  FUZZ_CHECK(io.bytes.size() == before);
  return 0;
}
