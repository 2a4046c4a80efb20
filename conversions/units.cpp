#include "conversions/units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace cv3 {

namespace {

// Conversions are worked in the extended type, so every factor and every sum
// stays good to 18 digits: rounded to 15, no binary noise is left to show.
static_assert(std::numeric_limits<long double>::digits >= 64);

// Every factor is the exact defining value.
// The international yard and pound of 1959: 1 yd = 0.9144 m, 1 lb = 0.45359237 kg.
constexpr long double kYard = 0.9144L;
constexpr long double kFoot = kYard / 3;
constexpr long double kInch = kYard / 36;
constexpr long double kMile = 1760 * kYard;
constexpr long double kPound = 0.45359237L;
// Standard gravity, 9.80665 m/s^2 (3rd CGPM, 1901): gives the pound-force.
constexpr long double kStandardGravity = 9.80665L;
// The US gallon is 231 cubic inches; the imperial gallon 4.54609 litres (1985).
constexpr long double kUsGallon = 231 * kInch * kInch * kInch;
constexpr long double kUsFluidOunce = kUsGallon / 128;
constexpr long double kImperialGallon = 4.54609e-3L;
// The conventional millimetre of mercury: 13595.1 kg/m^3 * standard gravity * 1 mm.
constexpr long double kMillimetreOfMercury = 133.322387415L;
// The thermochemical calorie, 4.184 J; the international table BTU, 1055.05585262 J.
constexpr long double kCalorie = 4.184L;
constexpr long double kBtu = 1055.05585262L;

// Base unit: the metre.
constexpr Unit kLength[] = {
    {"millimetre", "millimetres", 1e-3L},
    {"centimetre", "centimetres", 1e-2L},
    {"metre", "metres", 1},
    {"kilometre", "kilometres", 1e3L},
    {"inch", "inches", kInch},
    {"foot", "feet", kFoot},
    {"yard", "yards", kYard},
    {"mile", "miles", kMile},
    {"nautical mile", "nautical miles", 1852},  // international, 1929
};

// Base unit: the square metre.
constexpr Unit kArea[] = {
    {"square centimetre", "square centimetres", 1e-4L},
    {"square metre", "square metres", 1},
    {"hectare", "hectares", 1e4L},
    {"square kilometre", "square kilometres", 1e6L},
    {"square inch", "square inches", kInch* kInch},
    {"square foot", "square feet", kFoot* kFoot},
    {"square yard", "square yards", kYard* kYard},
    {"acre", "acres", 4840 * kYard* kYard},  // 4840 square yards
    {"square mile", "square miles", kMile* kMile},
};

// Base unit: the cubic metre.
constexpr Unit kVolume[] = {
    {"millilitre", "millilitres", 1e-6L},
    {"litre", "litres", 1e-3L},
    {"cubic metre", "cubic metres", 1},
    {"US teaspoon", "US teaspoons", kUsFluidOunce / 6},
    {"US tablespoon", "US tablespoons", kUsFluidOunce / 2},
    {"US fluid ounce", "US fluid ounces", kUsFluidOunce},
    {"US cup", "US cups", 8 * kUsFluidOunce},
    {"US pint", "US pints", 16 * kUsFluidOunce},
    {"US quart", "US quarts", 32 * kUsFluidOunce},
    {"US gallon", "US gallons", kUsGallon},
    {"imperial pint", "imperial pints", kImperialGallon / 8},
    {"imperial gallon", "imperial gallons", kImperialGallon},
    {"cubic inch", "cubic inches", kInch* kInch* kInch},
    {"cubic foot", "cubic feet", kFoot* kFoot* kFoot},
};

// Base unit: the kilogram.
constexpr Unit kWeight[] = {
    {"milligram", "milligrams", 1e-6L},
    {"gram", "grams", 1e-3L},
    {"kilogram", "kilograms", 1},
    {"tonne", "tonnes", 1e3L},
    {"grain", "grains", kPound / 7000},
    {"ounce", "ounces", kPound / 16},
    {"pound", "pounds", kPound},
    {"stone", "stone", 14 * kPound},  // the stone takes no plural s
    {"short ton", "short tons", 2000 * kPound},
    {"long ton", "long tons", 2240 * kPound},
};

// Base unit: the kelvin. The degree Fahrenheit and the degree Rankine are
// 5/9 kelvin; 0 Celsius is 273.15 K and 0 Fahrenheit is 459.67 Rankine.
constexpr Unit kTemperature[] = {
    {"Celsius", "Celsius", 1, 273.15L},
    {"Fahrenheit", "Fahrenheit", 5.0L / 9, 459.67L},
    {"kelvin", "kelvins", 1},
    {"Rankine", "Rankine", 5.0L / 9},
};

// Base unit: the metre per second.
constexpr Unit kSpeed[] = {
    {"metre per second", "metres per second", 1},
    {"kilometre per hour", "kilometres per hour", 1e3L / 3600},
    {"mile per hour", "miles per hour", kMile / 3600},
    {"knot", "knots", 1852.0L / 3600},  // a nautical mile per hour
    {"foot per second", "feet per second", kFoot},
};

// Base unit: the pascal.
constexpr Unit kPressure[] = {
    {"pascal", "pascals", 1},
    {"kilopascal", "kilopascals", 1e3L},
    {"bar", "bars", 1e5L},
    {"standard atmosphere", "standard atmospheres", 101325},  // 10th CGPM, 1954
    {"pound per square inch", "pounds per square inch", kPound* kStandardGravity / (kInch * kInch)},
    {"millimetre of mercury", "millimetres of mercury", kMillimetreOfMercury},
    {"inch of mercury", "inches of mercury", kMillimetreOfMercury * 25.4L},
};

// Base unit: the joule.
constexpr Unit kEnergy[] = {
    {"joule", "joules", 1},
    {"kilojoule", "kilojoules", 1e3L},
    {"calorie", "calories", kCalorie},
    {"kilocalorie", "kilocalories", 1e3L * kCalorie},
    {"watt-hour", "watt-hours", 3600},
    {"kilowatt-hour", "kilowatt-hours", 3.6e6L},
    {"British thermal unit", "British thermal units", kBtu},
};

constexpr UnitCategory kCategories[] = {
    {"Length", "metre", kLength},
    {"Area", "square metre", kArea},
    {"Volume", "cubic metre", kVolume},
    {"Weight", "kilogram", kWeight},
    {"Temperature", "kelvin", kTemperature, true},
    {"Speed", "metre per second", kSpeed},
    {"Pressure", "pascal", kPressure},
    {"Energy", "joule", kEnergy},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is wholly a number in ValueOf's syntax: optional sign, digits
// with at most one point (one digit at least), optional E or D exponent with
// optional sign and at least one digit.
bool IsNumber(std::string_view text) {
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  bool digits = false;
  for (; p < text.size() && IsDigit(text[p]); ++p) digits = true;
  if (p < text.size() && text[p] == '.') {
    for (++p; p < text.size() && IsDigit(text[p]); ++p) digits = true;
  }
  if (!digits) return false;
  if (p < text.size() && std::string_view("EeDd").find(text[p]) != std::string_view::npos) {
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    if (p == text.size() || !IsDigit(text[p])) return false;
    while (p < text.size() && IsDigit(text[p])) ++p;
  }
  return p == text.size();
}

// Values too small for the console's double are 0 there, as ValueOf reads
// them; the extended type would keep them.
long double InDoubleRange(long double v) {
  return std::fabs(v) < std::numeric_limits<double>::denorm_min() ? 0.0L : v;
}

}  // namespace

std::span<const UnitCategory> UnitCategories() { return kCategories; }

ReadResult ReadQuantity(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!IsNumber(text)) return {};
  // from_chars takes neither a plus sign nor the D exponent.
  std::string digits(text.substr(text[0] == '+' ? 1 : 0));
  std::replace(digits.begin(), digits.end(), 'D', 'e');
  std::replace(digits.begin(), digits.end(), 'd', 'e');
  ReadResult r;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), r.value);
  if (res.ec == std::errc::result_out_of_range) {
    // Only the exponent can put it out of range: far below or far above.
    const std::size_t e = digits.find_first_of("eE");
    const bool tiny = e != std::string::npos && digits.find('-', e) != std::string::npos;
    if (tiny) return {ReadStatus::kOk, 0};
    return {ReadStatus::kTooLarge, 0};
  }
  if (std::fabs(r.value) > std::numeric_limits<double>::max()) return {ReadStatus::kTooLarge, 0};
  r.status = ReadStatus::kOk;
  r.value = InDoubleRange(r.value);
  return r;
}

namespace {

// The exact decimal expansion of |v|: its digits from the first one on, and
// the power of ten of that first digit. Every long double is a binary
// fraction with a finite expansion, and printf writes it exactly; 1250
// digits hold the longest one in the double's range.
void Expansion(long double v, std::string& digits, int& first_power) {
  std::array<char, 1300> text{};
  std::snprintf(text.data(), text.size(), "%.1250Le", std::fabs(v));
  const std::string_view t(text.data());
  const std::size_t e = t.find('e');
  digits.clear();
  for (const char ch : t.substr(0, e)) {
    if (ch != '.') digits.push_back(ch);
  }
  first_power = std::atoi(text.data() + e + 1);
}

}  // namespace

Decimal ShownDecimal(long double value, long double magnitude) {
  if (value == 0 || !std::isfinite(value)) return {};
  magnitude = std::max(std::fabs(magnitude), std::fabs(value));
  std::string digits;
  int first = 0;
  Expansion(magnitude, digits, first);
  const int last = first - (kShownDigits - 1);  // the power of ten of the last digit kept
  Expansion(value, digits, first);
  const int keep = first - last + 1;
  if (keep < 0) return {};
  long long kept = 0;
  for (int i = 0; i < keep; ++i) kept = kept * 10 + (digits[static_cast<std::size_t>(i)] - '0');
  // Half away from zero: the first digit dropped decides, for either sign.
  if (digits[static_cast<std::size_t>(keep)] >= '5') ++kept;
  if (kept == 0) return {};
  Decimal d{value < 0 ? -kept : kept, last};
  while (d.digits % 10 == 0) {
    d.digits /= 10;
    ++d.exponent;
  }
  return d;
}

// The console's rules for a double: fixed notation while neither the digits
// nor the zeros around them pass 16 places, else one digit, the point, the
// rest and "D" with a signed exponent of two digits at least.
std::string DecimalNumberText(Decimal d) {
  constexpr int kPrecision = 16;
  if (d.digits == 0) return " 0";
  std::string text(1, d.digits < 0 ? '-' : ' ');
  const std::string digits = std::to_string(d.digits < 0 ? -d.digits : d.digits);
  const int n = static_cast<int>(digits.size());
  const int point = n + d.exponent;  // digits before the decimal point
  if (std::abs(d.exponent) <= kPrecision && point <= kPrecision) {
    if (point >= 1) {
      text += digits.substr(0, static_cast<std::size_t>(std::min(point, n)));
      if (point > n) text.append(static_cast<std::size_t>(point - n), '0');
      if (point < n) text += "." + digits.substr(static_cast<std::size_t>(point));
    } else {
      text += "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    return text;
  }
  const int exp10 = point - 1;
  text += digits[0];
  if (n > 1) text += "." + digits.substr(1);
  text += exp10 < 0 ? "D-" : "D+";
  const std::string e = std::to_string(std::abs(exp10));
  if (e.size() < 2) text += '0';
  return text + e;
}

std::string QuantityText(Decimal shown, const Unit& unit) {
  std::string number = DecimalNumberText(shown);
  if (number[0] == ' ') number.erase(0, 1);
  return number + " " + std::string(number == "1" ? unit.singular : unit.plural);
}

bool BelowAbsoluteZero(const UnitCategory& category, const Unit& unit, long double value) {
  return category.absolute_zero && (value + unit.offset) * unit.factor < 0;
}

Conversion ConvertUnits(const UnitCategory& category, const Unit& from, const Unit& to,
                        long double value) {
  Conversion c;
  if (BelowAbsoluteZero(category, from, value)) {
    c.status = ConvertStatus::kBelowAbsoluteZero;
    return c;
  }
  // One affine map, value * scale + shift, composed from the two units' maps
  // before it is applied: a detour through the base unit would add 273.15 to
  // 1D-20 Celsius and take it off again, leaving nothing of the value. A unit
  // to itself is scale 1 and shift 0 exactly, so the value comes back as
  // typed.
  const long double scale = from.factor / to.factor;
  const long double shift = from.offset * scale - to.offset;
  const long double term = value * scale;
  const long double result = term + shift;
  // The rounding looks no deeper than the larger term allows, so a sum that
  // cancels (32 Fahrenheit in Celsius) keeps no noise of its terms. So a
  // temperature typed back from the screen may differ in its last digit: 15
  // digits carried across an offset cannot round-trip.
  const long double magnitude = std::max({std::fabs(term), std::fabs(shift), std::fabs(result)});
  // The double's range is the console's.
  if (!(std::fabs(result) <= std::numeric_limits<double>::max())) {
    c.status = ConvertStatus::kTooLarge;
    return c;
  }
  c.value = InDoubleRange(result);
  c.from_text = QuantityText(ShownDecimal(value, value), from);
  c.to_text = QuantityText(ShownDecimal(c.value, magnitude), to);
  return c;
}

}  // namespace cv3
