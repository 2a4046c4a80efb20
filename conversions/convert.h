// The conversion screen, one layout for every category: the value typed in
// the line entry field, the two units picked from list windows, the result
// line with the print-out offer.
#pragma once

#include "conversions/units.h"
#include "toolkit/machine.h"

namespace cv3 {

inline constexpr std::string_view kNotANumber = "Please type a number.";
inline constexpr std::string_view kBelowAbsoluteZero = "That is below absolute zero.";
inline constexpr std::string_view kTooLarge = "That number is too large.";

// Runs one conversion of the category and returns after "Press ENTER", or at
// once on an empty value, with rows 2-24 blank and the mouse cursor shown.
// A value it cannot take is refused for two seconds and asked for again.
void ConversionScreen(Machine& m, const UnitCategory& category);

}  // namespace cv3
