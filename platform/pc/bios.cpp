#include "platform/pc/bios.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/disks/dosdrives.h"
#include "platform/disks/hostfile.h"
#include "platform/pc/errtext.h"
#include "platform/pc/fixedtext.h"
#include "platform/pc/text.h"

namespace cv3 {

namespace {

// Handler addresses as a DOS 5 machine would show them; only whether a
// vector is null, and what its segment holds, matter to the programs.
constexpr FarPointer kMultiplexVector{0x0116, 0x1A4B};
constexpr FarPointer kMouseDriverVector{0x0C3E, 0x0010};
constexpr FarPointer kEmsDriverVector{0x0D0F, 0x0148};
constexpr FarPointer kHookedVector{0x0B87, 0x0035};
constexpr std::array<char, 8> kEmsName = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
constexpr std::array<char, 8> kOtherDriverName = {'S', 'C', 'R', 'N', 'S', 'A', 'V', 'E'};
constexpr std::uint8_t kEmsInternalError = 0x80;
constexpr std::uint8_t kNoEgaAnswer = 0x10;  // the sub-function comes back unchanged

struct AdapterFacts {
  Adapter adapter;
  std::uint16_t video_bits;  // equipment bits 4-5
  std::uint8_t crt_port_low;
  std::uint8_t ega_mono_flag;
  std::uint8_t ega_memory_code;
  std::uint8_t display_combination;
  std::uint8_t ega_info_byte;
  bool mono_retrace;
  bool bit_mask_reads_back;
};

// A monochrome monitor on an EGA or VGA starts in mode 7, so the equipment
// word says monochrome and the CRT controller sits at 3B4h.
constexpr AdapterFacts kAdapters[] = {
    {Adapter::kMda, 0x30, 0xB4, 0, kNoEgaAnswer, 0x00, 0x00, false, false},
    {Adapter::kHercules, 0x30, 0xB4, 0, kNoEgaAnswer, 0x00, 0x00, true, false},
    {Adapter::kCga, 0x20, 0xD4, 0, kNoEgaAnswer, 0x00, 0x00, false, false},
    {Adapter::kEga, 0x20, 0xD4, 0, 3, 0x00, 0x60, false, false},
    {Adapter::kEgaMono, 0x30, 0xB4, 1, 3, 0x00, 0x60, false, false},
    {Adapter::kVga, 0x20, 0xD4, 0, 3, 0x1A, 0x60, false, true},
    {Adapter::kVgaMono, 0x30, 0xB4, 1, 3, 0x1A, 0x60, false, true},
};

void SetField(std::uint16_t& word, std::uint16_t mask, int shift, int value) {
  word = static_cast<std::uint16_t>((word & ~mask) | ((value << shift) & mask));
}

// ---- Reading the host --------------------------------------------------------

// What isspace takes for blanks in the C locale.
constexpr std::string_view kBlanks = " \t\n\v\f\r";

// The paths of the names in a directory that start with prefix. Plain
// readdir: this runs at every program's start, and the file system library
// would bring a good deal of its code into memory for it.
std::vector<std::string> Entries(const std::string& dir, std::string_view prefix) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (const dirent* e = readdir(d)) {
    if (std::string_view(e->d_name).starts_with(prefix)) out.push_back(dir + "/" + e->d_name);
  }
  closedir(d);
  return out;
}

int SerialPortsOf(const HostRoots& roots) {
  // A ttyS node exists for every possible port; type 0 means no UART there.
  int count = 0;
  for (const std::string& tty : Entries(roots.sys + "/class/tty", "ttyS")) {
    const auto type = ReadRegularFile(tty + "/type", 64);
    if (!type) continue;
    const std::string_view t = Trim(*type, kBlanks);
    if (!t.empty() && t != "0") ++count;
  }
  return std::min(count, 7);
}

int ParallelPortsOf(const HostRoots& roots) {
  // The printer class and the parport tree see the same ports; either may be
  // missing, depending on the modules loaded.
  const auto printers = Entries(roots.sys + "/class/printer", "lp").size();
  const auto parports = Entries(roots.proc + "/sys/dev/parport", "parport").size();
  return static_cast<int>(std::min<std::size_t>(std::max(printers, parports), 3));
}

// mm/dd/yyyy as the ROM keeps it, mm/dd/yy; nothing when the file is absent
// or not a date (most virtual machines have none).
std::optional<std::string> RomDateOf(const HostRoots& roots) {
  const auto text = ReadRegularFile(roots.sys + "/class/dmi/id/bios_date", 256);
  if (!text) return std::nullopt;
  const std::string_view d = Trim(*text, kBlanks);
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return std::nullopt;
  for (const int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(d[static_cast<std::size_t>(i)]))) {
      return std::nullopt;
    }
  }
  return std::string(d.substr(0, 6)).append(d.substr(8, 2));
}

std::uint16_t ExtendedMemoryOf(const HostRoots& roots) {
  const auto text = ReadRegularFile(roots.proc + "/meminfo", 1 << 16);
  if (!text) return 0;
  const auto at = text->find("MemTotal:");
  if (at == std::string::npos) return 0;
  std::size_t p = at + 9;
  while (p < text->size() && (*text)[p] == ' ') ++p;
  std::uint64_t kb = 0;
  const auto [end, ec] = std::from_chars(text->data() + p, text->data() + text->size(), kb);
  if (ec != std::errc() || end == text->data() + p || kb <= 1024) return 0;
  // The service has 16 bits: 64 MB above the first is all it can say.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(kb - 1024, 65535));
}

// ---- The probes ----------------------------------------------------------------

#if defined(__x86_64__) || defined(__i386__)
// FNINIT empties the whole register stack: no value may live there across it.
#define CV3_X87_STACK "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

std::uint16_t FlagsAfterLoading(std::uintptr_t value) {
  std::uintptr_t seen;
#if defined(__x86_64__)
  asm volatile(
      "lea -128(%%rsp), %%rsp\n\t"  // keep clear of the red zone
      "pushfq\n\t"                  // the flags as they were
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "popfq\n\t"  // and back
      "lea 128(%%rsp), %%rsp"
      : "=&r"(seen)
      : "r"(value)
      : "cc", "memory");
#else
  asm volatile(
      "pushfl\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "popfl"
      : "=&r"(seen)
      : "r"(value)
      : "cc", "memory");
#endif
  return static_cast<std::uint16_t>(seen);
}

bool ShiftBy33LastBit() {
  std::uint16_t value = 0xF000;
  std::uint8_t carry = 0;
  asm volatile("shlw %%cl, %0\n\tsetc %1" : "+r"(value), "=qm"(carry) : "c"(33) : "cc");
  return carry != 0;
}

bool ZeroAfterMultiply() {
  std::uint32_t acc;
  std::uint8_t zero = 0;
  asm volatile(
      "xorl %k0, %k0\n\t"
      "movb $0x40, %b0\n\t"
      "mulb %b0\n\t"
      "setz %1"
      : "=&a"(acc), "=qm"(zero)
      :
      : "cc");
  (void)acc;
  return zero != 0;
}
#endif

}  // namespace

// ---- Facts ----------------------------------------------------------------------

BiosFacts::BiosFacts() {
  SetAdapter(*this, Adapter::kVga);
  equipment |= kEquipCoprocessor;
  multiplex_vector = kMultiplexVector;
  SetMouse(*this, MouseKind::kPresent, 3);
  SetEms(*this, Ems::kAbsent);
}

void SetAdapter(BiosFacts& f, Adapter adapter) {
  for (const AdapterFacts& a : kAdapters) {
    if (a.adapter != adapter) continue;
    SetField(f.equipment, kEquipVideoMask, 0, a.video_bits);
    f.crt_port_low = a.crt_port_low;
    f.ega_mono_flag = a.ega_mono_flag;
    f.ega_memory_code = a.ega_memory_code;
    f.display_combination = a.display_combination;
    f.ega_info_byte = a.ega_info_byte;
    f.mono_retrace = a.mono_retrace;
    f.bit_mask_reads_back = a.bit_mask_reads_back;
  }
}

void SetDiskettes(BiosFacts& f, int count) {
  count = std::clamp(count, 0, 4);
  SetField(f.equipment, kEquipDiskettes, 0, count > 0 ? 1 : 0);
  SetField(f.equipment, 0x00C0, 6, count > 0 ? count - 1 : 0);
}

void SetSerialPorts(BiosFacts& f, int count) {
  SetField(f.equipment, 0x0E00, 9, std::clamp(count, 0, 7));
}

void SetParallelPorts(BiosFacts& f, int count) {
  SetField(f.equipment, 0xC000, 14, std::clamp(count, 0, 3));
}

void SetGamePort(BiosFacts& f, bool present) {
  SetField(f.equipment, kEquipGame, 12, present ? 1 : 0);
}

void SetEms(BiosFacts& f, Ems ems, std::uint16_t pages) {
  f.ems_status = 0;
  f.ems_total_pages = 0;
  f.ems_free_pages = 0;
  f.ems_device_name = {};
  switch (ems) {
    case Ems::kAbsent:
      // No driver: the vector is the null one DOS leaves unused, and the
      // interrupt table lies at its segment.
      f.ems_vector = {};
      break;
    case Ems::kHooked:
      f.ems_vector = kHookedVector;
      f.ems_device_name = kOtherDriverName;
      break;
    case Ems::kFailing:
      f.ems_vector = kEmsDriverVector;
      f.ems_device_name = kEmsName;
      f.ems_status = kEmsInternalError;
      break;
    case Ems::kPresent:
      f.ems_vector = kEmsDriverVector;
      f.ems_device_name = kEmsName;
      f.ems_total_pages = pages;
      f.ems_free_pages = pages;
      break;
  }
}

void SetMouse(BiosFacts& f, MouseKind kind, std::int16_t buttons) {
  switch (kind) {
    case MouseKind::kNoDriver:
      f.mouse_vector = {};
      f.mouse_status = 0;
      f.mouse_buttons = 0;
      break;
    case MouseKind::kNoMouse:
      f.mouse_vector = kMouseDriverVector;
      f.mouse_status = 0;
      f.mouse_buttons = 0;
      break;
    case MouseKind::kPresent:
      f.mouse_vector = kMouseDriverVector;
      f.mouse_status = -1;
      f.mouse_buttons = buttons;
      break;
  }
}

void SetDosVersion(BiosFacts& f, int major, int minor) {
  f.dos_version = static_cast<std::uint16_t>((minor & 0xFF) << 8 | (major & 0xFF));
}

void SetRomDate(BiosFacts& f, std::string_view text) {
  f.rom_date = {};
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 8), f.rom_date.begin());
}

// ---- Services -------------------------------------------------------------------

std::uint16_t EquipmentList(const BiosFacts& f) { return f.equipment; }
std::uint16_t MemorySize(const BiosFacts& f) { return f.base_memory_kb; }
std::uint16_t ExtendedMemorySize(const BiosFacts& f) { return f.extended_memory_kb; }
EgaInformation EgaInformationService(const BiosFacts& f) {
  return {f.ega_mono_flag, f.ega_memory_code};
}
std::uint8_t DisplayCombination(const BiosFacts& f) { return f.display_combination; }
std::uint8_t CrtPortLow(const BiosFacts& f) { return f.crt_port_low; }
std::uint8_t EgaInfoByte(const BiosFacts& f) { return f.ega_info_byte; }
bool MonoRetraceSeen(const BiosFacts& f) { return f.mono_retrace; }
std::uint8_t GraphicsBitMaskReadBack(const BiosFacts& f) {
  return f.bit_mask_reads_back ? 1 : 0xFF;
}

std::uint8_t RomByte(const BiosFacts& f, std::uint16_t offset) {
  if (offset >= 0xFFF5 && offset <= 0xFFFC)
    return static_cast<std::uint8_t>(f.rom_date[offset - 0xFFF5]);
  if (offset == 0xFFFE) return f.model_byte;
  return 0xFF;
}

FarPointer InterruptVector(const BiosFacts& f, int vector) {
  switch (vector) {
    case 0x2F:
      return f.multiplex_vector;
    case 0x33:
      return f.mouse_vector;
    case 0x67:
      return f.ems_vector;
    default:
      return {};
  }
}

std::array<char, 8> DeviceNameAt(const BiosFacts& f, std::uint16_t segment) {
  if (segment != 0 && segment == f.ems_vector.segment) return f.ems_device_name;
  return {};  // the interrupt table, or memory no driver claims
}

EmsPageCounts EmsPageCount(const BiosFacts& f) {
  return {f.ems_status, f.ems_free_pages, f.ems_total_pages};
}

MouseResetResult MouseReset(const BiosFacts& f, Mouse& mouse) {
  if (f.mouse_vector.IsNull()) return {0, 0};
  std::int16_t a = 0, b = 0, c = 0, d = 0;
  mouse.Service(a, b, c, d);
  return {f.mouse_status, f.mouse_buttons};
}

void CdRomCheck(const BiosFacts& f, std::uint16_t& count, std::uint16_t& first) {
  if (f.cdrom_letters == 0) return;
  count = f.cdrom_letters;
  first = f.cdrom_first;
}

std::uint16_t DosVersion(const BiosFacts& f) { return f.dos_version; }

// ---- Probes ---------------------------------------------------------------------

std::int16_t ProcessorClassOf(const ProcessorObservations& seen) {
  if ((seen.flags_after_0 & 0xF000) == 0xF000) {
    // Bits 12-15 stuck at 1: the 8086 family; the shift count and the
    // multiply's zero flag tell its members apart.
    if (seen.shift_33_last_bit) return k80186;
    return seen.zero_after_multiply ? kNecV20 : k8086;
  }
  return (seen.flags_after_7000 & 0x7000) != 0 ? k80386 : k80286;
}

std::int16_t CoprocessorClassOf(const CoprocessorObservations& seen) {
  if ((seen.control_word >> 8) != 0x03) return kNoCoprocessor;
  if ((seen.control_after_disable & 0x0080) != 0) return k8087;
  return (seen.status_after_infinities & 0x4000) != 0 ? k80287 : k80387;
}

std::int16_t ProbeProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  ProcessorObservations seen;
  seen.flags_after_0 = FlagsAfterLoading(0);
  if ((seen.flags_after_0 & 0xF000) == 0xF000) {
    seen.shift_33_last_bit = ShiftBy33LastBit();
    seen.zero_after_multiply = ZeroAfterMultiply();
  } else {
    seen.flags_after_7000 = FlagsAfterLoading(0x7000);
  }
  return ProcessorClassOf(seen);
#else
  return k80386;
#endif
}

std::int16_t ProbeCoprocessor() {
#if defined(__x86_64__) || defined(__i386__)
  CoprocessorObservations seen;
  std::uint16_t cw = 0;
  asm volatile("fninit\n\tfnstcw %0" : "+m"(cw) : : CV3_X87_STACK);
  seen.control_word = cw;
  if ((cw >> 8) == 0x03) {
    std::uint16_t w = cw & 0xFF7F;
    // The 8087's interrupt disable (FDISI) is a no-operation on every later
    // coprocessor, so on these the control word reads back as loaded.
    asm volatile("fldcw %0\n\tfnstcw %0" : "+m"(w));
    seen.control_after_disable = w;
    std::uint16_t sw = 0;
    asm volatile(
        "fninit\n\t"
        "fld1\n\t"
        "fldz\n\t"
        "fdivrp\n\t"  // 1 / 0: +infinity (the exception is masked)
        "fld %%st(0)\n\t"
        "fchs\n\t"
        "fcompp\n\t"
        "fnstsw %0\n\t"
        "fninit"  // and the control word the C library expects
        : "=m"(sw)
        :
        : CV3_X87_STACK, "cc");
    seen.status_after_infinities = sw;
  }
  return CoprocessorClassOf(seen);
#else
  return k80387;
#endif
}

BiosFacts ProbeHost(const HostRoots& roots, const DosDrives& drives, bool linux_console) {
  BiosFacts f;
  int diskettes = 0;
  for (const char letter : {'A', 'B'}) {
    const DosDrive* d = drives.Drive(letter);
    if (d && d->Diskette()) ++diskettes;
  }
  SetDiskettes(f, diskettes);
  SetSerialPorts(f, SerialPortsOf(roots));
  SetParallelPorts(f, ParallelPortsOf(roots));
  SetGamePort(f, !Entries(roots.dev + "/input", "js").empty());

  const auto cdroms = Entries(roots.sys + "/block", "sr").size();
  f.cdrom_letters = static_cast<std::uint16_t>(std::min<std::size_t>(cdroms, 26));
  // The extensions give CD-ROMs the letters after the last drive.
  char last = 'B';
  for (const DosDrive& d : drives.drives()) last = std::max(last, d.letter);
  f.cdrom_first = static_cast<std::uint16_t>(std::min(last - 'A' + 1, 25));

  if (const auto date = RomDateOf(roots)) SetRomDate(f, *date);
  f.extended_memory_kb = ExtendedMemoryOf(roots);

  f.processor = ProbeProcessor();
  f.coprocessor = ProbeCoprocessor();
  SetField(f.equipment, kEquipCoprocessor, 1, f.coprocessor != kNoCoprocessor ? 1 : 0);
  if (linux_console) SetMouse(f, MouseKind::kNoDriver);
  return f;
}

// ---- Machine profiles ------------------------------------------------------------

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Numbers are decimal, 0x1F or 1Fh.
std::optional<long> Number(std::string_view text, long low, long high) {
  std::string t = Lower(text);
  int base = 10;
  if (t.starts_with("0x")) {
    t.erase(0, 2);
    base = 16;
  } else if (t.size() > 1 && t.back() == 'h') {
    t.pop_back();
    base = 16;
  }
  if (t.empty()) return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string Range(long low, long high) {
  return "a number from " + std::to_string(low) + " to " + std::to_string(high);
}

// One setting's value, as written and in lower case, with the parsers the
// keys share. Each returns what is wrong with the value, empty when it is
// fine and applied.
struct SettingValue {
  const std::string& key;
  const std::string& text;
  std::string lower;

  std::string Bad(std::string_view need) const {
    return "\"" + key + "\" needs " + std::string(need) + ", not \"" + text + "\"";
  }
  // A whole number from low to high.
  std::string Whole(long low, long high, const auto& set) const {
    const auto n = Number(text, low, high);
    if (!n) return Bad(Range(low, high));
    set(*n);
    return {};
  }
  // One of the names (any case); need lists them for the fault.
  template <typename Name, typename T, std::size_t N>
  std::string OneOf(const std::pair<Name, T> (&names)[N], std::string_view need,
                    const auto& set) const {
    for (const auto& [name, meaning] : names) {
      if (lower == name) {
        set(meaning);
        return {};
      }
    }
    return Bad(need);
  }
};

constexpr std::pair<FixedText<8>, Adapter> kAdapterNames[] = {
    {"mda", Adapter::kMda},          {"hercules", Adapter::kHercules}, {"cga", Adapter::kCga},
    {"ega", Adapter::kEga},          {"ega-mono", Adapter::kEgaMono},  {"vga", Adapter::kVga},
    {"vga-mono", Adapter::kVgaMono},
};
constexpr std::pair<FixedText<5>, std::int16_t> kProcessorNames[] = {
    {"v20", kNecV20},  {"8086", k8086},   {"8088", k8086},
    {"80186", k80186}, {"80286", k80286}, {"80386", k80386},
};
constexpr std::pair<FixedText<5>, std::int16_t> kCoprocessorNames[] = {
    {"none", kNoCoprocessor}, {"8087", k8087}, {"80287", k80287}, {"80387", k80387}};
constexpr std::pair<FixedText<3>, bool> kYesNo[] = {{"yes", true}, {"no", false}};

constexpr auto ApplyEms = [](BiosFacts& f, const SettingValue& v) -> std::string {
  if (v.lower == "absent") {
    SetEms(f, Ems::kAbsent);
  } else if (v.lower == "hooked") {
    SetEms(f, Ems::kHooked);
  } else if (v.lower == "failing") {
    SetEms(f, Ems::kFailing);
  } else if (const auto n = Number(v.text, 0, 0xFFFF)) {
    SetEms(f, Ems::kPresent, static_cast<std::uint16_t>(*n));
  } else {
    return v.Bad("absent, hooked, failing or a page count from 0 to 65535");
  }
  return {};
};

constexpr auto ApplyRomDate = [](BiosFacts& f, const SettingValue& v) -> std::string {
  if (v.lower == "none") {
    SetRomDate(f, "");
    return {};
  }
  if (v.text.size() != 8) return v.Bad("8 characters (06/10/92) or none");
  SetRomDate(f, v.text);
  return {};
};

constexpr auto ApplyMouse = [](BiosFacts& f, const SettingValue& v) -> std::string {
  if (v.lower == "absent") {
    SetMouse(f, MouseKind::kNoDriver);
  } else if (v.lower == "nomouse") {
    SetMouse(f, MouseKind::kNoMouse);
  } else if (const auto n = Number(v.text, -32768, 32767)) {
    SetMouse(f, MouseKind::kPresent, static_cast<std::int16_t>(*n));
  } else {
    return v.Bad("absent, nomouse or a button count");
  }
  return {};
};

constexpr auto ApplyDosVersion = [](BiosFacts& f, const SettingValue& v) -> std::string {
  const auto dot = v.text.find('.');
  const auto major = Number(std::string_view(v.text).substr(0, dot), 0, 255);
  const auto minor = dot == std::string::npos
                         ? std::nullopt
                         : Number(std::string_view(v.text).substr(dot + 1), 0, 255);
  if (!major || !minor || v.text.find_first_not_of("0123456789.") != std::string::npos) {
    return v.Bad("a version such as 3.30 or 5.0");
  }
  SetDosVersion(f, static_cast<int>(*major), static_cast<int>(*minor));
  return {};
};

// The keys of a machine profile and their parsers. A "#" at the start of a
// line or after a blank starts a comment. The parsers are stateless objects
// in a tuple, not function pointers in an array: an array of pointers would
// need a load-time relocation per key.
template <typename Apply>
struct ProfileKey {
  static_assert(std::is_empty_v<Apply>, "a parser holds no address");
  FixedText<15> key;
  Apply apply;
};
template <std::size_t M, typename Apply>
constexpr ProfileKey<Apply> Key(const char (&key)[M], Apply apply) {
  return {key, apply};
}
constexpr std::tuple kProfileKeys{
    // equipment=0x4061: the whole equipment word (later keys refine it)
    Key("equipment",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 0xFFFF, [&](long n) { f.equipment = static_cast<std::uint16_t>(n); });
        }),
    // diskettes=2, serial=2, parallel=1: the equipment word's counts
    Key("diskettes",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 4, [&](long n) { SetDiskettes(f, static_cast<int>(n)); });
        }),
    Key("serial",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 7, [&](long n) { SetSerialPorts(f, static_cast<int>(n)); });
        }),
    Key("parallel",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 3, [&](long n) { SetParallelPorts(f, static_cast<int>(n)); });
        }),
    // game=yes|no
    Key("game",
        [](BiosFacts& f, const SettingValue& v) {
          return v.OneOf(kYesNo, "yes or no", [&](bool yes) { SetGamePort(f, yes); });
        }),
    // adapter=mda|hercules|cga|ega|ega-mono|vga|vga-mono
    Key("adapter",
        [](BiosFacts& f, const SettingValue& v) {
          return v.OneOf(kAdapterNames, "mda, hercules, cga, ega, ega-mono, vga or vga-mono",
                         [&](Adapter a) { SetAdapter(f, a); });
        }),
    // model=0xFE: the ROM model byte
    Key("model",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 255, [&](long n) { f.model_byte = static_cast<std::uint8_t>(n); });
        }),
    // processor=v20|8086|8088|80186|80286|80386
    Key("processor",
        [](BiosFacts& f, const SettingValue& v) {
          return v.OneOf(kProcessorNames, "v20, 8086, 8088, 80186, 80286 or 80386",
                         [&](std::int16_t code) { f.processor = code; });
        }),
    // coprocessor=none|8087|80287|80387, with the equipment word's bit
    Key("coprocessor",
        [](BiosFacts& f, const SettingValue& v) {
          return v.OneOf(kCoprocessorNames, "none, 8087, 80287 or 80387", [&](std::int16_t code) {
            f.coprocessor = code;
            SetField(f.equipment, kEquipCoprocessor, 1, code != kNoCoprocessor ? 1 : 0);
          });
        }),
    // base_memory=640: KB, at most the 640 below the PC's video memory
    Key("base_memory",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 640, [&](long n) { f.base_memory_kb = static_cast<std::uint16_t>(n); });
        }),
    // extended_memory=15360: KB above 1 MB
    Key("extended_memory",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 0xFFFF,
                         [&](long n) { f.extended_memory_kb = static_cast<std::uint16_t>(n); });
        }),
    // ems=absent|hooked|failing|PAGES: no driver; a vector another program
    // took; a driver that fails its page count; a driver with PAGES 16 KB
    // pages (0-65535)
    Key("ems", ApplyEms),
    // rom_date=06/10/92: exactly 8 characters, as the ROM holds them; none
    Key("rom_date", ApplyRomDate),
    // mouse=absent|nomouse|BUTTONS: no driver (vector segment 0); a driver
    // that finds no mouse; the count its reset reports (-32768-32767)
    Key("mouse", ApplyMouse),
    // cdrom=2: CD-ROM letters, 0-26 (0: extensions not loaded)
    Key("cdrom",
        [](BiosFacts& f, const SettingValue& v) {
          return v.Whole(0, 26, [&](long n) { f.cdrom_letters = static_cast<std::uint16_t>(n); });
        }),
    // dos=3.30: major.minor, each 0-255 (3.30 is minor 30)
    Key("dos", ApplyDosVersion),
};

// Applies one setting; returns what is wrong with it, empty when it is fine.
std::string ApplySetting(BiosFacts& f, const std::string& key, const std::string& value) {
  std::string fault;
  const bool known = std::apply(
      [&](const auto&... k) {
        return (
            (k.key == key && (fault = k.apply(f, SettingValue{key, value, Lower(value)}), true)) ||
            ...);
      },
      kProfileKeys);
  return known ? fault : "unknown setting \"" + key + "\"";
}

// The line without its comment: "#" at the start or after a blank.
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

std::optional<MachineProfile> ParseMachineProfile(std::string_view text, const std::string& file,
                                                  std::string* error) {
  MachineProfile profile;
  BiosFacts scratch;  // each line is tried here, so a bad one is found now
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++number;
    const std::string content(Trim(WithoutComment(line), kBlanks));
    if (content.empty()) continue;
    auto fail = [&](const std::string& why) {
      if (error) {
        *error = StderrText(file) + ", line " + std::to_string(number) + ": " + StderrText(why);
      }
      return std::nullopt;
    };
    const auto eq = content.find('=');
    if (eq == std::string::npos) return fail("not a key=value line: " + content);
    const std::string key = Lower(Trim(std::string_view(content).substr(0, eq), kBlanks));
    const std::string value(Trim(std::string_view(content).substr(eq + 1), kBlanks));
    if (const std::string why = ApplySetting(scratch, key, value); !why.empty()) {
      return fail(why);
    }
    profile.settings.emplace_back(key, value);
  }
  return profile;
}

std::optional<MachineProfile> LoadMachineProfile(const std::string& file, std::string* error) {
  std::string why;
  const auto text = ReadRegularFile(file, 1 << 16, &why);
  if (!text) {
    if (error) *error = StderrText(file) + ": cannot read the machine profile: " + why;
    return std::nullopt;
  }
  return ParseMachineProfile(*text, file, error);
}

void ApplyMachineProfile(const MachineProfile& profile, BiosFacts& facts) {
  for (const auto& [key, value] : profile.settings) ApplySetting(facts, key, value);
}

}  // namespace cv3
