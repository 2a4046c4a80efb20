// The Drive screen of the system information program and what it learns about
// the machine's drives: diskette count, drive type, free space and CD-ROMs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Drive type codes from the media descriptor byte.
inline constexpr std::int16_t kMedia35Hd = 0;    // F0h and every unknown byte
inline constexpr std::int16_t kMediaHard = 1;    // F8h
inline constexpr std::int16_t kMedia525Hd = 2;   // F9h
inline constexpr std::int16_t kMedia525Ss9 = 3;  // FCh
inline constexpr std::int16_t kMedia525Ds9 = 4;  // FDh
inline constexpr std::int16_t kMedia525Ss8 = 5;  // FEh
inline constexpr std::int16_t kMedia525Ds8 = 6;  // FFh

// Diskette drives in the equipment word: 0 without bit 0, else bits 6-7 + 1.
std::int16_t FloppyCount(Machine& m);
// The drive type code of the drive the text's first character names.
std::int16_t MediaType(Machine& m, std::string_view drive);
// Total, free and used bytes. An empty drive text becomes CurrentDrive. The
// figures are 64-bit, so a disk above 4 GB shows its true size; a drive with
// no medium gives zeros.
void DriveFree(Machine& m, std::string& drive, std::uint64_t& total_bytes,
               std::uint64_t& free_bytes, std::uint64_t& used_bytes);
// CD-ROM drive letters the extensions report; 0 when they are not loaded.
std::int16_t CdRomDrives(Machine& m);

void DriveScreen(Machine& m);

}  // namespace cv3
