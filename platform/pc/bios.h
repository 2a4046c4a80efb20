// The BIOS of our PC: one struct of facts about the machine, and the firmware,
// driver and memory services the programs read, answered from those facts.
// The facts come from the host (ProbeHost) and may be overridden by a machine
// profile (CV3_MACHINE), so a user or a test can be an XT with a Hercules card.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/mouse.h"

namespace cv3 {

class DosDrives;

struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool IsNull() const { return segment == 0 && offset == 0; }
};

enum class Adapter { kMda, kHercules, kCga, kEga, kEgaMono, kVga, kVgaMono };

// Processor and coprocessor classes as the probes name them.
inline constexpr std::int16_t kNecV20 = 0, k8086 = 1, k80186 = 2, k80286 = 3, k80386 = 4;
inline constexpr std::int16_t kNoCoprocessor = 0, k8087 = 1, k80287 = 2, k80387 = 3;

// Equipment word fields.
inline constexpr std::uint16_t kEquipDiskettes = 0x0001;
inline constexpr std::uint16_t kEquipCoprocessor = 0x0002;
inline constexpr std::uint16_t kEquipVideoMask = 0x0030;  // 10b colour 80x25, 11b monochrome
inline constexpr std::uint16_t kEquipGame = 0x1000;

// The stand-ins where Linux has no such fact: 640 KB conventional memory,
// no EMS driver, model byte FCh (an AT), a colour VGA, DOS 5.0, an 80386 with
// an 80387 (what any x86-64 passes as), a mouse with three buttons.
struct BiosFacts {
  BiosFacts();

  std::uint16_t equipment = 0;  // BIOS equipment list
  std::uint16_t base_memory_kb = 640;
  std::uint16_t extended_memory_kb = 0;

  // Video: what the adapter and its BIOS answer.
  std::uint8_t crt_port_low = 0xD4;         // 0040:0063, D4h colour, B4h mono
  std::uint8_t ega_mono_flag = 0;           // EGA information: 1 monochrome
  std::uint8_t ega_memory_code = 3;         // 0-3; 10h when no EGA-class BIOS answers
  std::uint8_t display_combination = 0x1A;  // AL after the service; 1Ah when it exists
  std::uint8_t ega_info_byte = 0x60;        // 0040:0087, 0 without an enhanced BIOS
  bool mono_retrace = false;                // status port 3BAh bit 7 moves (Hercules)
  bool bit_mask_reads_back = true;          // graphics controller bit mask (VGA)

  std::array<char, 8> rom_date{};  // F000:FFF5-FFFC
  std::uint8_t model_byte = 0xFC;  // F000:FFFE

  std::int16_t processor = k80386;
  std::int16_t coprocessor = k80387;

  FarPointer multiplex_vector;            // interrupt 2Fh
  FarPointer mouse_vector;                // interrupt 33h
  FarPointer ems_vector;                  // interrupt 67h
  std::array<char, 8> ems_device_name{};  // at ems_vector.segment:000A
  std::uint8_t ems_status = 0;            // page-count function 42h
  std::uint16_t ems_total_pages = 0;
  std::uint16_t ems_free_pages = 0;

  std::int16_t mouse_status = -1;  // reset: FFFFh present, 0 no mouse
  std::int16_t mouse_buttons = 3;

  std::uint16_t cdrom_letters = 0;  // CD-ROM extensions; 0: not loaded
  std::uint16_t cdrom_first = 0;    // 0 = A

  std::uint16_t dos_version = 0x0005;  // major in the low byte, minor in the high
};

// Sets every video fact the way that adapter and its BIOS answer.
void SetAdapter(BiosFacts& facts, Adapter adapter);
// The equipment word's fields, each kept within its bits.
void SetDiskettes(BiosFacts& facts, int count);      // 0-4
void SetSerialPorts(BiosFacts& facts, int count);    // 0-7
void SetParallelPorts(BiosFacts& facts, int count);  // 0-3
void SetGamePort(BiosFacts& facts, bool present);
// EMS: no driver, a driver with `pages` pages, a driver that fails the page
// count, or a vector that another program took (no "EMMXXXX0" behind it).
enum class Ems { kAbsent, kPresent, kFailing, kHooked };
void SetEms(BiosFacts& facts, Ems ems, std::uint16_t pages = 0);
// Mouse: no driver (vector segment 0), a driver that finds no mouse, or a
// mouse whose reset reports `buttons`.
enum class MouseKind { kNoDriver, kNoMouse, kPresent };
void SetMouse(BiosFacts& facts, MouseKind kind, std::int16_t buttons = 0);
void SetDosVersion(BiosFacts& facts, int major, int minor);
// 8 characters as the ROM holds them ("06/10/92"); an empty text leaves no
// date there.
void SetRomDate(BiosFacts& facts, std::string_view text);

// ---- The services, as the programs call them ------------------------------

std::uint16_t EquipmentList(const BiosFacts& facts);       // interrupt 11h
std::uint16_t MemorySize(const BiosFacts& facts);          // interrupt 12h
std::uint16_t ExtendedMemorySize(const BiosFacts& facts);  // interrupt 15h, 88h
struct EgaInformation {
  std::uint8_t mono_flag;
  std::uint8_t memory_code;
};
EgaInformation EgaInformationService(const BiosFacts& facts);  // 10h, 12h/10h
std::uint8_t DisplayCombination(const BiosFacts& facts);       // 10h, 1Ah: AL
std::uint8_t CrtPortLow(const BiosFacts& facts);               // 0040:0063
std::uint8_t EgaInfoByte(const BiosFacts& facts);              // 0040:0087
// Whether bit 7 of the monochrome status port is seen set in 32768 reads.
bool MonoRetraceSeen(const BiosFacts& facts);
// Writes 1 into the graphics controller's bit mask and reads it back.
std::uint8_t GraphicsBitMaskReadBack(const BiosFacts& facts);
// A byte of the ROM's last paragraph, F000:FFF5 to F000:FFFE (the date and
// the model byte); other offsets read FFh, as unused ROM does.
std::uint8_t RomByte(const BiosFacts& facts, std::uint16_t offset);
FarPointer InterruptVector(const BiosFacts& facts, int vector);  // DOS 35h
// The 8 bytes at segment:000A, where a character driver keeps its name.
std::array<char, 8> DeviceNameAt(const BiosFacts& facts, std::uint16_t segment);
struct EmsPageCounts {
  std::uint8_t status;
  std::uint16_t free_pages;
  std::uint16_t total_pages;
};
EmsPageCounts EmsPageCount(const BiosFacts& facts);  // interrupt 67h, 42h
struct MouseResetResult {
  std::int16_t status;
  std::int16_t buttons;
};
// Interrupt 33h function 0; like the PC's driver it hides the pointer and
// clears the counts of the mouse it resets.
MouseResetResult MouseReset(const BiosFacts& facts, Mouse& mouse);
// Interrupt 2Fh 1500h: count and first are left as the caller preset them
// when the extensions are not loaded.
void CdRomCheck(const BiosFacts& facts, std::uint16_t& count, std::uint16_t& first);
std::uint16_t DosVersion(const BiosFacts& facts);  // DOS 30h

// ---- Where the facts come from ---------------------------------------------

// What the processor's flag register and instructions showed.
struct ProcessorObservations {
  std::uint16_t flags_after_0 = 0;     // flags loaded with 0, read back
  std::uint16_t flags_after_7000 = 0;  // flags loaded with 7000h, read back
  bool shift_33_last_bit = false;      // F000h shifted left by a count of 33
  bool zero_after_multiply = false;    // ZF after 40h * 40h from a cleared accumulator
};
std::int16_t ProcessorClassOf(const ProcessorObservations& seen);
struct CoprocessorObservations {
  std::uint16_t control_word = 0;             // after init, preset 0
  std::uint16_t control_after_disable = 0;    // bit 7 cleared, loaded, disable, stored
  std::uint16_t status_after_infinities = 0;  // +inf compared with -inf
};
std::int16_t CoprocessorClassOf(const CoprocessorObservations& seen);
// Runs the probes on this processor (x86), or gives the classes an x86-64
// passes as on other processors.
std::int16_t ProbeProcessor();
std::int16_t ProbeCoprocessor();

// Where the host probe looks; tests give it a fake tree.
struct HostRoots {
  std::string sys = "/sys";
  std::string proc = "/proc";
  std::string dev = "/dev";
};
// The facts of this host: ports, CD-ROMs, ROM date and extended memory from
// sysfs and proc, processor and coprocessor from the probes, diskettes from
// the image drives on A: and B:, and a mouse on every terminal but the Linux
// console (which sends no mouse reports). The rest are the stand-ins.
BiosFacts ProbeHost(const HostRoots& roots, const DosDrives& drives, bool linux_console);

// A machine profile: key=value lines that override facts, kept in file order.
struct MachineProfile {
  std::vector<std::pair<std::string, std::string>> settings;
};
// Reads and checks a profile. On a bad line (or an unreadable file) returns
// nothing and sets *error to one line naming the file and the line, with the
// file's text escaped for a terminal.
std::optional<MachineProfile> LoadMachineProfile(const std::string& file, std::string* error);
// Same, from text already read; `file` names it in messages.
std::optional<MachineProfile> ParseMachineProfile(std::string_view text, const std::string& file,
                                                  std::string* error);
void ApplyMachineProfile(const MachineProfile& profile, BiosFacts& facts);

}  // namespace cv3
