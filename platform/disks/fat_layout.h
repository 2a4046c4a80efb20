// The on-disk layout of a FAT volume, each field named once by its name in
// Microsoft's FAT document, fatgen103: the boot sector with its BPB, the
// FAT32 FSInfo sector and the 32-byte directory entry. Every field is
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv3 {

// Where a field lies in its structure, and how many bytes it takes.
struct FatField {
  std::uint16_t offset;
  std::uint16_t size;
};

// Little-endian words, as every field and FAT entry holds them.
constexpr std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
constexpr std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The value of a field of 1, 2 or 4 bytes in the structure at `base`.
constexpr std::uint32_t FieldValue(const std::uint8_t* base, FatField f) {
  const std::uint8_t* p = base + f.offset;
  return f.size == 1 ? p[0] : f.size == 2 ? Le16(p) : Le32(p);
}

// Stores a value in a field of 1, 2 or 4 bytes of the structure at `base`.
constexpr void SetField(std::uint8_t* base, FatField f, std::uint32_t value) {
  for (std::size_t i = 0; i < f.size; ++i)
    base[f.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace fat {

// ---- The boot sector and its BPB, as all three types begin it.
inline constexpr FatField BS_jmpBoot{0, 3};       // a jump over the BPB: EBh xx 90h, or E9h xx xx
inline constexpr FatField BS_OEMName{3, 8};       // the formatting system's name, not looked at
inline constexpr FatField BPB_BytsPerSec{11, 2};  // 512, 1024, 2048 or 4096
inline constexpr FatField BPB_SecPerClus{13, 1};  // a power of two up to 128
inline constexpr FatField BPB_RsvdSecCnt{14, 2};  // sectors before the first FAT, never 0
inline constexpr FatField BPB_NumFATs{16, 1};     // copies of the FAT, normally 2
inline constexpr FatField BPB_RootEntCnt{17, 2};  // FAT12/16: entries of the fixed root; FAT32: 0
inline constexpr FatField BPB_TotSec16{19,
                                       2};     // the volume's sectors, or 0 when they need TotSec32
inline constexpr FatField BPB_Media{21, 1};    // the media descriptor: F0h, or F8h-FFh
inline constexpr FatField BPB_FATSz16{22, 2};  // FAT12/16: sectors of one FAT; FAT32: 0
inline constexpr FatField BPB_SecPerTrk{24, 2};  // geometry for the BIOS, not looked at
inline constexpr FatField BPB_NumHeads{26, 2};   // geometry for the BIOS, not looked at
inline constexpr FatField BPB_HiddSec{28, 4};    // sectors before the volume, not looked at
inline constexpr FatField BPB_TotSec32{32, 4};   // the volume's sectors when TotSec16 is 0

// The extended BPB from offset 36 on FAT12 and FAT16.
namespace bpb16 {
inline constexpr FatField BS_DrvNum{36, 1};      // the BIOS drive number, not looked at
inline constexpr FatField BS_Reserved1{37, 1};   // 0
inline constexpr FatField BS_BootSig{38, 1};     // 29h: the three fields after it are there
inline constexpr FatField BS_VolID{39, 4};       // the volume's serial number
inline constexpr FatField BS_VolLab{43, 11};     // the label's copy; "NO NAME    " for none
inline constexpr FatField BS_FilSysType{54, 8};  // "FAT12   " or "FAT16   ", not looked at
}  // namespace bpb16

// The FAT32 BPB from offset 36, and its extended part after it.
namespace bpb32 {
inline constexpr FatField BPB_FATSz32{36, 4};    // sectors of one FAT
inline constexpr FatField BPB_ExtFlags{40, 2};   // FAT mirroring; the first FAT is read
inline constexpr FatField BPB_FSVer{42, 2};      // 0.0
inline constexpr FatField BPB_RootClus{44, 4};   // the root directory's first cluster
inline constexpr FatField BPB_FSInfo{48, 2};     // the FSInfo sector, normally 1
inline constexpr FatField BPB_BkBootSec{50, 2};  // the boot sector's copy, normally 6; 0 none
inline constexpr FatField BPB_Reserved{52, 12};  // 0
inline constexpr FatField BS_DrvNum{64, 1};      // the BIOS drive number, not looked at
inline constexpr FatField BS_Reserved1{65, 1};   // 0
inline constexpr FatField BS_BootSig{66, 1};     // 29h: the three fields after it are there
inline constexpr FatField BS_VolID{67, 4};       // the volume's serial number
inline constexpr FatField BS_VolLab{71, 11};     // the label's copy; "NO NAME    " for none
inline constexpr FatField BS_FilSysType{82, 8};  // "FAT32   ", not looked at
}  // namespace bpb32

// The value of BS_BootSig that says the volume ID, label and type follow.
inline constexpr std::uint8_t kExtendedBootSig = 0x29;

// ---- The FAT32 FSInfo sector. Its free count is only a hint, so the free
// clusters are counted in the FAT instead, and nothing here is written.
inline constexpr FatField FSI_LeadSig{0, 4};       // 41615252h
inline constexpr FatField FSI_Reserved1{4, 480};   // 0
inline constexpr FatField FSI_StrucSig{484, 4};    // 61417272h
inline constexpr FatField FSI_Free_Count{488, 4};  // the last known free count; FFFFFFFFh unknown
inline constexpr FatField FSI_Nxt_Free{492, 4};    // where to look for a free cluster first
inline constexpr FatField FSI_Reserved2{496, 12};  // 0
inline constexpr FatField FSI_TrailSig{508, 4};    // AA550000h

// ---- A directory entry.
inline constexpr std::size_t kDirEntrySize = 32;
inline constexpr FatField DIR_Name{0, 11};          // 8 + 3 characters, blank-padded, no dot
inline constexpr FatField DIR_Attr{11, 1};          // the attribute bits (kAttr* in drive.h)
inline constexpr FatField DIR_NTRes{12, 1};         // 0
inline constexpr FatField DIR_CrtTimeTenth{13, 1};  // tenths of a second of the creation
inline constexpr FatField DIR_CrtTime{14, 2};       // the creation's DOS time
inline constexpr FatField DIR_CrtDate{16, 2};       // the creation's DOS date
inline constexpr FatField DIR_LstAccDate{18, 2};    // the last access's DOS date
inline constexpr FatField DIR_FstClusHI{20, 2};     // FAT32: the first cluster's high word
inline constexpr FatField DIR_WrtTime{22, 2};       // the last write's DOS time
inline constexpr FatField DIR_WrtDate{24, 2};       // the last write's DOS date
inline constexpr FatField DIR_FstClusLO{26, 2};     // the first cluster's low word; 0 none
inline constexpr FatField DIR_FileSize{28, 4};      // bytes; 0 for a folder

// DIR_Name's first byte: E5h a free (deleted) entry, 00h the end of the
// folder, 05h a name whose first character is E5h.
inline constexpr std::uint8_t kDirFree = 0xE5;
inline constexpr std::uint8_t kDirEnd = 0x00;
inline constexpr std::uint8_t kDirKanjiE5 = 0x05;
// DIR_Attr of a long-name entry: read-only, hidden, system and volume label.
inline constexpr std::uint8_t kAttrLongName = 0x0F;

}  // namespace fat
}  // namespace cv3
