/*
 * Answers questions about the hardware by calling BIOS services or reading ROM bytes and interrupt
 * vectors through m.Bios(). Each function is a separate query that keeps no state here, so they
 * can run in any order. Yes-or-no answers are -1 and 0, and an EGA, mouse or EMS driver that is
 * not found gives 0.
 */
#include "sysinfo/detect.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pc/bios.h"

namespace cv3 {

namespace {
constexpr std::uint8_t kColourCrtLow = 0xD4;
constexpr std::uint8_t kDisplayCombinationFunction = 0x1A;
// Must keep at least eight characters: std::equal takes its length from the name read from memory.
constexpr std::string_view kEmsDeviceName = "EMMXXXX0";
constexpr std::uint16_t kRomDate = 0xFFF5;
}  // namespace

std::int16_t ColourDisplay(Machine& m) { return CrtPortLow(m.Bios()) == kColourCrtLow ? -1 : 0; }

std::int16_t EgaInfo(Machine& m) {
  const EgaInformation info = EgaInformationService(m.Bios());
  // Without an EGA-class BIOS the memory code still holds the request, 10h.
  if (info.memory_code > 3) return 0;
  // Flag 0 becomes 1 for colour and flag 1 becomes 2 for monochrome, leaving 0 to mean no adapter.
  return static_cast<std::int16_t>(info.mono_flag + 1);
}

std::int16_t VgaPresent(Machine& m) {
  // A BIOS that knows the service answers with the function's own number.
  return DisplayCombination(m.Bios()) == kDisplayCombinationFunction ? -1 : 0;
}

std::int16_t MouseButtons(Machine& m) {
  // A null vector would send the call into the interrupt table.
  if (InterruptVector(m.Bios(), 0x33).segment == 0) return 0;
  const MouseResetResult reset = MouseReset(m.Bios(), m.pc.mouse);
  // A handler can be installed and still find no mouse, so the button count is used only after a
  // nonzero status.
  if (reset.status == 0) return 0;
  return reset.buttons;
}

std::int16_t ModelByte(Machine& m) { return RomByte(m.Bios(), 0xFFFE); }

std::int16_t ProcessorClass(Machine& m) { return m.Bios().processor; }

std::int16_t CoprocessorClass(Machine& m) { return m.Bios().coprocessor; }

std::int16_t BaseMemory(Machine& m) { return static_cast<std::int16_t>(MemorySize(m.Bios())); }

std::uint16_t ExpandedMemory(Machine& m) {
  const FarPointer vector = InterruptVector(m.Bios(), 0x67);
  const std::array<char, 8> name = DeviceNameAt(m.Bios(), vector.segment);
  // Another program may own the vector: only the driver's name says it is EMS.
  if (!std::equal(name.begin(), name.end(), kEmsDeviceName.begin())) return 0;
  const EmsPageCounts counts = EmsPageCount(m.Bios());
  if (counts.status != 0) return 0;
  return counts.total_pages;
}

std::uint16_t ExtendedMemory(Machine& m) { return ExtendedMemorySize(m.Bios()); }

void RomBiosDate(Machine& m, std::string& text) {
  // The loop below writes by index and would run past the end of a shorter text.
  if (text.size() < 8) return;
  // The third character of a date such as 01/02/99 is its separator, which tells a date from other
  // ROM contents.
  const auto third = static_cast<char>(RomByte(m.Bios(), kRomDate + 2));
  if (third == '/' || third == '-') {
    for (std::uint16_t i = 0; i < 8; ++i) {
      text[i] = static_cast<char>(RomByte(m.Bios(), static_cast<std::uint16_t>(kRomDate + i)));
    }
  } else {
    text.replace(0, 8, "No Date ");
  }
}

}  // namespace cv3
