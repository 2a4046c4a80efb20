// The base conversions: a whole number typed in decimal shown as
// hexadecimal, octal or binary digits.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine.h"

namespace cv3 {

// Each screen runs its cycles until the user enters 0 and then returns; the
// program's main loop restarts the program from its start-up.
void DecimalToHex(Machine& m);
void DecimalToOctal(Machine& m);
void DecimalToBinary(Machine& m);

// Four binary digits for every hexadecimal digit of the number's 32-bit two's
// complement, the leading zeros of the first group kept: 5 gives 0101.
std::string BinaryText(std::int32_t number);

}  // namespace cv3
