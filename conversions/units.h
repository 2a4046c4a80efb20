// Units of measure: eight categories, each converting through one base unit,
// and the texts a conversion shows. No I/O here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/pc/fixedtext.h"

namespace cv3 {

// One unit: how many base units one of it is, and for the temperature scales
// the offset added first (kelvin = (value + offset) * factor).
struct Unit {
  FixedText<22> singular;
  FixedText<22> plural;
  long double factor = 1;
  long double offset = 0;
};

struct UnitCategory {
  FixedText<11> title;  // as on the menu bar
  FixedText<16> base;   // the base unit, for the record
  FixedList<Unit, 14> units;
  bool absolute_zero = false;  // nothing below 0 kelvin
};

// Length, Area, Volume, Weight, Temperature, Speed, Pressure, Energy: the
// bar's order.
std::span<const UnitCategory> UnitCategories();

// A typed value.
enum class ReadStatus { kOk, kNotANumber, kTooLarge };
struct ReadResult {
  ReadStatus status = ReadStatus::kNotANumber;
  long double value = 0;
};
// The whole text, blanks around it aside, must be a number as ValueOf reads
// one (sign, digits, point, an E or D exponent); a trailing word such as
// "12abc" is not taken. Beyond the double range it is too large.
ReadResult ReadQuantity(std::string_view text);

enum class ConvertStatus { kOk, kBelowAbsoluteZero, kTooLarge };
struct Conversion {
  ConvertStatus status = ConvertStatus::kOk;
  std::string from_text;  // "12 inches"
  std::string to_text;    // "30.48 centimetres"
  long double value = 0;  // the result before the rounding for the text
  std::string Line() const { return from_text + " = " + to_text; }
};

// Whether value of the unit lies below absolute zero (only temperatures can).
bool BelowAbsoluteZero(const UnitCategory& category, const Unit& unit, long double value);

// Converts value from one unit to another of the same category, with the
// texts the screen shows. The two units' maps to the base unit are composed
// into one before it is applied.
Conversion ConvertUnits(const UnitCategory& category, const Unit& from, const Unit& to,
                        long double value);

// A decimal value: digits x 10^exponent.
struct Decimal {
  long long digits = 0;
  int exponent = 0;
};

// Results are shown to this many significant digits.
inline constexpr int kShownDigits = 15;

// The shown value of a result: the exact decimal expansion of value rounded
// half away from zero to 15 significant digits of magnitude, the largest
// term that went into it, so a sum that cancels (temperatures) keeps no
// noise of its terms.
Decimal ShownDecimal(long double value, long double magnitude);

// The console's double-precision number text of a decimal: a blank or "-",
// the digits in fixed notation within 16 places, "D" and the exponent beyond
// them. It is made from the decimal digits because a double does not hold
// every 15-digit decimal: the double nearest 98.6 writes as
// 98.59999999999999.
std::string DecimalNumberText(Decimal d);

// The number text without its sign blank, then the unit's name: singular for
// exactly 1.
std::string QuantityText(Decimal shown, const Unit& unit);

}  // namespace cv3
