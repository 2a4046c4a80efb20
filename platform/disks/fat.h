// A FAT12, FAT16 or FAT32 volume read and edited through a byte-addressed
// block interface, so the same code serves an image file, a block device and
// a buffer in memory (the tests and the fuzz target). It follows Microsoft's
// FAT document, fatgen103, whose field names fat_layout.h gives: the boot
// sector's BPB, the FAT and the directories. Nothing is cached between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disks/drive.h"
#include "platform/pc/clock.h"

namespace cv3 {

class BlockIo {
 public:
  virtual ~BlockIo() = default;
  // Reads or writes exactly data.size() bytes at offset; anything less is a
  // read (write) fault.
  virtual DriveResult Read(std::uint64_t offset, std::span<std::uint8_t> data) = 0;
  virtual DriveResult Write(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  // Puts what was written on the medium; a failure is a write fault.
  virtual DriveResult Flush() { return DriveResult::kOk; }
};

// A volume held in memory.
class MemoryIo final : public BlockIo {
 public:
  explicit MemoryIo(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
  DriveResult Read(std::uint64_t offset, std::span<std::uint8_t> data) override;
  DriveResult Write(std::uint64_t offset, std::span<const std::uint8_t> data) override;
  std::vector<std::uint8_t> bytes;
};

enum class FatType { kFat12, kFat16, kFat32 };

// What the boot sector says, in bytes from the start of the volume.
struct FatVolume {
  FatType type = FatType::kFat12;
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t sectors_per_cluster = 0;
  std::uint8_t media = 0;
  std::uint64_t cluster_count = 0;  // data clusters, numbered 2 .. count + 1
  std::uint64_t fat_offset = 0;     // the first FAT
  std::uint64_t root_offset = 0;    // FAT12/16: the fixed root directory
  std::uint32_t root_entries = 0;   // FAT12/16
  std::uint32_t root_cluster = 0;   // FAT32: the root directory's first cluster
  std::uint64_t data_offset = 0;    // cluster 2
  std::uint32_t backup_boot = 0;    // FAT32: sector of the boot sector's copy, 0 none
  std::uint32_t label_field = 0;    // offset of the BPB label in the boot sector, 0 none

  std::uint32_t ClusterBytes() const { return bytes_per_sector * sectors_per_cluster; }
};

// The volume from its boot sector (the first 512 bytes or more), or nullopt
// when they are no FAT boot sector. A BPB without a 16-bit FAT size is
// FAT32; any other type follows the cluster count: fewer than 4085 is FAT12,
// fewer than 65525 FAT16.
std::optional<FatVolume> ParseBootSector(std::span<const std::uint8_t> sector);

// Reads the boot sector: kUnknownMedia when it is not FAT.
DriveResult ReadFatVolume(BlockIo& io, FatVolume& volume);

// Counts the zero entries of the first FAT over clusters 2 .. count + 1. The
// FAT32 FSInfo sector's count is only a hint and is not read.
DriveResult CountFreeClusters(BlockIo& io, const FatVolume& volume, std::uint64_t& free_clusters);

// The 11 bytes of the first root-directory entry with attribute bit 3 set
// that is not a long-name entry (a first byte 05h read as E5h); nullopt when
// there is none.
DriveResult ReadFatLabel(BlockIo& io, const FatVolume& volume, std::optional<std::string>& label);

// A label an image takes: one LabelAcceptable allows, with no byte above
// 127. fsck.fat (4.2) reads such a byte as invalid and a repair deletes the
// label; fatlabel refuses them for the same reason.
bool FatLabelAcceptable(std::string_view label);

// Writes every copy of the label a volume holds: the root-directory entry
// (renamed in place, or created in the first free entry with the time `now`;
// an empty label marks it deleted), the boot sector's BPB field ("NO NAME    "
// for none, also when the root holds no label) and, on FAT32, the backup boot
// sector's. Copies that already hold their new bytes are not written, and
// the writes end with a flush. When a write or the flush fails, the copies
// already changed get their old bytes back before the failure is returned.
// Returns kOk, kRefused (a name FatLabelAcceptable refuses, no free root
// entry) or the disk error of a failed read or write.
DriveResult WriteFatLabel(BlockIo& io, const FatVolume& volume, std::string_view label,
                          const DateTime& now);

// Whether WriteFatLabel would write anything for the label (the time of a
// new entry aside), found by reading only; the result is WriteFatLabel's
// refusal or read failure.
DriveResult FatLabelChanges(BlockIo& io, const FatVolume& volume, std::string_view label,
                            bool& changes);

// One entry of a FAT directory as DOS gives it out.
struct FatEntry {
  std::string name;            // "README.TXT", "NOEXT", ".", ".."; a label: its text
  std::uint8_t attribute = 0;  // the attribute byte, bits 0-5
  std::uint16_t time = 0;      // the DOS time and date words of the last write
  std::uint16_t date = 0;
  std::uint32_t cluster = 0;  // the first cluster; 0 none (an empty file, or the root)
  std::uint32_t size = 0;     // bytes; 0 for a folder
};

// The entries of a folder in the disk's order: the root for cluster 0 (the
// fixed FAT12/16 root or the FAT32 root chain, as ".." holds it), else the
// chain from that cluster. Deleted and long-name entries are skipped and a
// first byte 00h ends the folder; volume-label entries are kept (their
// attribute says what they are). A chain that breaks (a cluster out of the
// volume, free or bad, one met twice) is a read fault, and gives no entries.
DriveResult ReadFatFolder(BlockIo& io, const FatVolume& volume, std::uint32_t cluster,
                          std::vector<FatEntry>& entries);

// Where a path of components leads from the root: to an entry, to a folder
// that lacks the last component, or nowhere (an earlier one is missing or is
// no folder).
enum class FatFound { kEntry, kLastMissing, kNoPath };

// Walks the components (no "." or "..": those are applied before) from the
// root, matching names as DOS does (A-Z in either case) and passing over
// volume labels. No components give the root itself: a folder of cluster 0.
DriveResult FindFatEntry(BlockIo& io, const FatVolume& volume, std::span<const std::string> parts,
                         FatEntry& entry, FatFound& found);

// A file's bytes along its cluster chain: its size, or `limit` bytes when
// that is less. A chain that ends before them or breaks is a read fault.
DriveResult ReadFatFile(BlockIo& io, const FatVolume& volume, const FatEntry& file,
                        std::uint64_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace cv3
