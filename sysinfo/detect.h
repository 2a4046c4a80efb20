// What the system information program detects about the machine, each
// through the firmware and driver services of our BIOS.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine.h"

namespace cv3 {

// -1 when the CRT controller sits at the colour port (3D4h), 0 otherwise.
std::int16_t ColourDisplay(Machine& m);
// 0 no EGA-class adapter answers, 1 EGA colour, 2 EGA monochrome.
std::int16_t EgaInfo(Machine& m);
// -1 when the display combination service exists, 0 otherwise.
std::int16_t VgaPresent(Machine& m);
// Buttons the mouse reset reports; 0 without a driver or a mouse. The reset
// hides the pointer, as the PC's driver does.
std::int16_t MouseButtons(Machine& m);
std::int16_t ModelByte(Machine& m);
std::int16_t ProcessorClass(Machine& m);
std::int16_t CoprocessorClass(Machine& m);
// Conventional memory in KB.
std::int16_t BaseMemory(Machine& m);
// 16 KB pages of the EMS driver; 0 without one or when it fails the count.
std::uint16_t ExpandedMemory(Machine& m);
// KB above 1 MB, unsigned.
std::uint16_t ExtendedMemory(Machine& m);
// The ROM's date copied into the first 8 characters of text, or "No Date "
// when the ROM holds none; a text shorter than 8 is left as it is.
void RomBiosDate(Machine& m, std::string& text);

}  // namespace cv3
