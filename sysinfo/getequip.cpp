#include "sysinfo/getequip.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/pc/bios.h"
#include "platform/pc/fixedtext.h"
#include "sysinfo/detect.h"
#include "sysinfo/getdosvr.h"
#include "toolkit/box.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"

namespace cv3 {

namespace {

struct ModelText {
  std::uint8_t model;
  std::string_view text;
};

constexpr ModelText kModels[] = {
    {0xFF, "Computer type ......................... PC or XT"},
    {0xFE, "Computer type ......................... XT"},
    {0xFB, "Computer type ......................... XT"},
    {0xFC, "Computer type ......................... AT"},
    {0xFA, "Computer type ......................... PS/2 Model 30."},
    {0xF8, "Computer type ......................... PS/2 Model 70 or 80."},
};
constexpr std::string_view kUnknownModel = "Computer type ......................... Unknown";

// By processor class code; the 8086 line keeps its trailing blank.
constexpr FixedText<53> kProcessors[] = {
    "Processor type ........................ NEC V20",
    "Processor type ........................ 8086 or 8088 ",
    "Processor type ........................ 80186",
    "Processor type ........................ 80286",
    "Processor type ........................ 80386",
};

// By coprocessor class code.
constexpr FixedText<53> kCoprocessors[] = {
    "Numeric co-processor .................. Not installed",
    "Numeric co-processor .................. 8087",
    "Numeric co-processor .................. 80287",
    "Numeric co-processor .................. 80387",
};

// Only these machines have memory above 1 MB to ask about.
constexpr std::uint8_t kExtendedModels[] = {0xF8, 0xFA, 0xFC};

template <std::size_t L, std::size_t N>
std::string_view ByCode(const FixedText<L> (&table)[N], std::int16_t code) {
  if (code < 0 || static_cast<std::size_t>(code) >= N) return {};
  return table[code];
}

void Line(Machine& m, int row, std::string_view text) {
  m.console.Locate(row, 15);
  m.console.PrintLine(text);
}

// The label, PrintNumber's number and the unit word.
void NumberLine(Machine& m, int row, std::string_view label, std::int32_t value,
                std::string_view unit) {
  m.console.Locate(row, 15);
  m.console.PrintText(label);
  m.console.PrintNumber(value);
  m.console.PrintLine(unit);
}

}  // namespace

Equipment GetEquipment(Machine& m) {
  const std::uint16_t word = EquipmentList(m.Bios());
  Equipment e;
  e.game_port = static_cast<std::int16_t>((word >> 12) & 1);
  e.serial_ports = static_cast<std::int16_t>((word >> 9) & 7);
  e.parallel_ports = static_cast<std::int16_t>((word >> 14) & 3);
  return e;
}

void HardwareScreen(Machine& m) {
  Console& c = m.console;
  MouseOff(m);
  UseTextColors(m);
  WipeWorkArea(m);
  DrawBox(m, 4, 13, 14, 72, 6, kTextForeground, kWorkBackground, "");

  // Each test that applies writes its whole line over the one before, so a
  // VGA with a monochrome monitor reads "VGA Monochrome".
  if (ColourDisplay(m) == 0) Line(m, 5, "Monitor type .......................... Monochrome");
  const std::int16_t ega = EgaInfo(m);
  if (ega == 1) Line(m, 5, "Monitor type .......................... EGA");
  if (ega == 2) Line(m, 5, "Monitor type .......................... EGA Monochrome");
  if (VgaPresent(m) == -1) Line(m, 5, "Monitor type .......................... VGA");

  const Equipment e = GetEquipment(m);
  NumberLine(m, 7, "Parallel Ports Available ..............", e.parallel_ports, "");
  NumberLine(m, 9, "Serial Ports Available ................", e.serial_ports, "");
  Line(m, 11,
       e.game_port == 1 ? "Game Ports Available .................. YES"
                        : "Game Ports Available .................. NO");

  const std::int16_t buttons = MouseButtons(m);
  if (buttons <= 0) {
    Line(m, 13, "Mouse ................................. Not installed");
  } else {
    NumberLine(m, 13, "Mouse .................................", buttons, "button type");
  }

  c.WaitKeyCode();
  WipeWorkArea(m);
  MouseOn(m);
}

void SystemScreen(Machine& m) {
  Console& c = m.console;
  UseTextColors(m);
  MouseOff(m);
  WipeWorkArea(m);
  DrawBox(m, 4, 13, 20, 70, 6, kTextForeground, kWorkBackground, "");

  // The longest model line runs over the window's right frame, as it stands.
  const std::int16_t model_byte = ModelByte(m);
  std::string_view model = kUnknownModel;
  for (const ModelText& t : kModels) {
    if (t.model == model_byte) model = t.text;
  }
  Line(m, 5, model);
  Line(m, 7, ByCode(kProcessors, ProcessorClass(m)));
  Line(m, 9, ByCode(kCoprocessors, CoprocessorClass(m)));
  NumberLine(m, 11, "Total memory available ................", BaseMemory(m), "kilobytes");

  const std::uint16_t pages = ExpandedMemory(m);
  if (pages == 0) {
    Line(m, 13, "EXPanded memory installed ............. 0 pages");
  } else {
    NumberLine(m, 13, "EXPanded memory installed .............", pages, "pages");
  }

  if (std::ranges::find(kExtendedModels, model_byte) == std::end(kExtendedModels)) {
    Line(m, 15, "EXTended memory installed ............. Not supported");
  } else if (const std::uint16_t kb = ExtendedMemory(m); kb == 0) {
    Line(m, 15, "EXTended memory installed ............. 0 KBytes");
  } else {
    NumberLine(m, 15, "EXTended memory installed .............", kb, "KBytes");
  }

  std::string date(8, ' ');
  RomBiosDate(m, date);
  // The ROM's bytes (or a profile's) are shown as glyphs, never obeyed.
  m.console.Locate(17, 15);
  m.console.PrintText("ROM Bios chip date .................... ");
  m.console.ShowLine(date);
  Line(m, 19, "DOS version being used ................ " + DosVersionText(m));

  c.WaitKeyCode();
  WipeWorkArea(m);
  MouseOn(m);
}

}  // namespace cv3
