// The unit tables, the conversion through the base unit and the result
// texts the conversion screen shows.
#include "conversions/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "toolkit/numtext.h"

namespace cv3 {
namespace {

const UnitCategory& CategoryNamed(std::string_view title) {
  for (const UnitCategory& c : UnitCategories()) {
    if (c.title == title) return c;
  }
  ADD_FAILURE() << "no category " << title;
  return UnitCategories()[0];
}

// Looks up by the singular name, and like CategoryNamed falls back to the first entry after
// recording a failure. The reference points into the category's own units, so the category has to
// outlive it.
const Unit& UnitNamed(const UnitCategory& category, std::string_view name) {
  for (const Unit& u : category.units) {
    if (u.singular == name) return u;
  }
  ADD_FAILURE() << "no unit " << name << " in " << category.title;
  return category.units[0];
}

// One conversion as a user would make it. The value is kept as typed text so that reading it is
// tested too; from and to are singular names, while line is the whole result line with plurals and
// rounding as shown.
struct Case {
  std::string_view category;
  std::string_view typed;
  std::string_view from;
  std::string_view to;
  std::string_view line;
};

// Results known exactly (the defining values), and a few of 15 digits checked
// against a calculation to 60 digits in exact fractions.
constexpr Case kExact[] = {
    {"Length", "1", "mile", "kilometre", "1 mile = 1.609344 kilometres"},
    {"Length", "1", "millimetre", "inch", "1 millimetre = .0393700787401575 inches"},
    {"Length", "12", "inch", "centimetre", "12 inches = 30.48 centimetres"},
    {"Length", "1", "foot", "metre", "1 foot = .3048 metres"},
    {"Length", "3", "foot", "yard", "3 feet = 1 yard"},
    {"Length", "1", "nautical mile", "metre", "1 nautical mile = 1852 metres"},
    {"Length", "1", "nautical mile", "mile", "1 nautical mile = 1.15077944802354 miles"},
    {"Length", "1", "metre", "foot", "1 metre = 3.28083989501312 feet"},
    {"Length", "1", "foot", "yard", "1 foot = .333333333333333 yards"},
    {"Length", "1.609344", "kilometre", "mile", "1.609344 kilometres = 1 mile"},
    {"Length", "-2.5", "metre", "centimetre", "-2.5 metres = -250 centimetres"},
    {"Area", "1", "acre", "square metre", "1 acre = 4046.8564224 square metres"},
    {"Area", "1", "square mile", "acre", "1 square mile = 640 acres"},
    {"Area", "1", "hectare", "acre", "1 hectare = 2.47105381467165 acres"},
    {"Area", "1", "square foot", "square inch", "1 square foot = 144 square inches"},
    {"Area", "1", "square kilometre", "hectare", "1 square kilometre = 100 hectares"},
    {"Volume", "1", "US gallon", "litre", "1 US gallon = 3.785411784 litres"},
    {"Volume", "1", "US gallon", "cubic inch", "1 US gallon = 231 cubic inches"},
    {"Volume", "1", "US cup", "millilitre", "1 US cup = 236.5882365 millilitres"},
    {"Volume", "1", "US teaspoon", "millilitre", "1 US teaspoon = 4.92892159375 millilitres"},
    {"Volume", "1", "US tablespoon", "US teaspoon", "1 US tablespoon = 3 US teaspoons"},
    {"Volume", "2", "US pint", "US quart", "2 US pints = 1 US quart"},
    {"Volume", "1", "imperial pint", "millilitre", "1 imperial pint = 568.26125 millilitres"},
    {"Volume", "1", "imperial gallon", "litre", "1 imperial gallon = 4.54609 litres"},
    {"Volume", "1", "cubic foot", "litre", "1 cubic foot = 28.316846592 litres"},
    {"Volume", "1", "cubic metre", "litre", "1 cubic metre = 1000 litres"},
    {"Weight", "1", "pound", "gram", "1 pound = 453.59237 grams"},
    {"Weight", "1", "grain", "milligram", "1 grain = 64.79891 milligrams"},
    {"Weight", "1", "ounce", "gram", "1 ounce = 28.349523125 grams"},
    {"Weight", "2", "stone", "kilogram", "2 stone = 12.70058636 kilograms"},
    {"Weight", "1", "stone", "pound", "1 stone = 14 pounds"},
    {"Weight", "1", "short ton", "kilogram", "1 short ton = 907.18474 kilograms"},
    {"Weight", "1", "long ton", "kilogram", "1 long ton = 1016.0469088 kilograms"},
    {"Weight", "1", "tonne", "milligram", "1 tonne = 1000000000 milligrams"},
    {"Temperature", "212", "Fahrenheit", "Celsius", "212 Fahrenheit = 100 Celsius"},
    {"Temperature", "98.6", "Fahrenheit", "Celsius", "98.6 Fahrenheit = 37 Celsius"},
    {"Temperature", "32", "Fahrenheit", "Celsius", "32 Fahrenheit = 0 Celsius"},
    {"Temperature", "-40", "Celsius", "Fahrenheit", "-40 Celsius = -40 Fahrenheit"},
    {"Temperature", "0", "kelvin", "Celsius", "0 kelvins = -273.15 Celsius"},
    {"Temperature", "-273.15", "Celsius", "kelvin", "-273.15 Celsius = 0 kelvins"},
    {"Temperature", "-459.67", "Fahrenheit", "Rankine", "-459.67 Fahrenheit = 0 Rankine"},
    {"Temperature", "100", "Celsius", "Rankine", "100 Celsius = 671.67 Rankine"},
    {"Temperature", "1", "kelvin", "Rankine", "1 kelvin = 1.8 Rankine"},
    {"Temperature", "0.001", "kelvin", "Fahrenheit", ".001 kelvins = -459.6682 Fahrenheit"},
    // A unit to itself gives the value as typed, however small beside the
    // offset; into another scale the offset's digits decide.
    {"Temperature", "1D-20", "Celsius", "Celsius", "1D-20 Celsius = 1D-20 Celsius"},
    {"Temperature", "-1D-20", "Fahrenheit", "Fahrenheit", "-1D-20 Fahrenheit = -1D-20 Fahrenheit"},
    {"Temperature", "1D-20", "Celsius", "kelvin", "1D-20 Celsius = 273.15 kelvins"},
    {"Temperature", "1.23456789012345", "Rankine", "Rankine",
     "1.23456789012345 Rankine = 1.23456789012345 Rankine"},
    {"Length", "1D-20", "inch", "inch", "1D-20 inches = 1D-20 inches"},
    {"Speed", "1", "knot", "kilometre per hour", "1 knot = 1.852 kilometres per hour"},
    {"Speed", "60", "mile per hour", "foot per second", "60 miles per hour = 88 feet per second"},
    {"Speed", "1", "mile per hour", "metre per second",
     "1 mile per hour = .44704 metres per second"},
    {"Speed", "36", "kilometre per hour", "metre per second",
     "36 kilometres per hour = 10 metres per second"},
    {"Pressure", "1", "standard atmosphere", "pound per square inch",
     "1 standard atmosphere = 14.6959487755134 pounds per square inch"},
    {"Pressure", "1", "pound per square inch", "pascal",
     "1 pound per square inch = 6894.75729316836 pascals"},
    {"Pressure", "1", "standard atmosphere", "kilopascal",
     "1 standard atmosphere = 101.325 kilopascals"},
    {"Pressure", "1", "bar", "kilopascal", "1 bar = 100 kilopascals"},
    {"Pressure", "1", "inch of mercury", "pascal", "1 inch of mercury = 3386.388640341 pascals"},
    {"Pressure", "1", "standard atmosphere", "millimetre of mercury",
     "1 standard atmosphere = 759.999891725611 millimetres of mercury"},
    {"Energy", "1", "kilowatt-hour", "kilojoule", "1 kilowatt-hour = 3600 kilojoules"},
    {"Energy", "1", "kilocalorie", "kilojoule", "1 kilocalorie = 4.184 kilojoules"},
    {"Energy", "1", "British thermal unit", "joule",
     "1 British thermal unit = 1055.05585262 joules"},
    {"Energy", "1", "watt-hour", "British thermal unit",
     "1 watt-hour = 3.41214163312794 British thermal units"},
    {"Energy", "2", "kilojoule", "joule", "2 kilojoules = 2000 joules"},
};

// Takes the path of a typed value: the text through ReadQuantity, the names through the two
// lookups, then ConvertUnits. Callers check the returned status themselves, as some of them expect
// a refusal.
Conversion Convert(std::string_view category_title, std::string_view typed, std::string_view from,
                   std::string_view to) {
  const UnitCategory& category = CategoryNamed(category_title);
  const ReadResult read = ReadQuantity(typed);
  // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and do not
  // compile in a function that returns one. After a failed read the conversion still runs on
  // whatever value the reader left.
  EXPECT_EQ(read.status, ReadStatus::kOk) << typed;
  return ConvertUnits(category, UnitNamed(category, from), UnitNamed(category, to), read.value);
}

// Compares the finished text, so a wrong factor, rounding, plural or sign shows up here. For 212
// Fahrenheit the sum is (212 + 459.67) * 5/9 = 373.15 kelvins, less 273.15, which must read
// exactly "100 Celsius". The status is checked first, so that a refusal is reported as such beside
// the differing line.
TEST(Units, ExactResultsAsTheScreenShowsThem) {
  for (const Case& c : kExact) {
    const Conversion r = Convert(c.category, c.typed, c.from, c.to);
    EXPECT_EQ(r.status, ConvertStatus::kOk) << c.line;
    EXPECT_EQ(r.Line(), c.line);
  }
}

// Pins names and order alike. The order matters to the screen tests, which choose a unit by the
// number of Down keys, so a unit inserted in the middle of a list changes what they pick.
TEST(Units, EveryUnitTheCategoriesPromise) {
  struct Promise {
    std::string_view category;
    std::string_view base;
    std::initializer_list<std::string_view> units;
  };
  // A list of its own, written out and not derived from the tables, so that a unit lost or renamed
  // there cannot vanish from the expectation as well.
  const Promise promised[] = {
      {"Length",
       "metre",
       {"millimetre", "centimetre", "metre", "kilometre", "inch", "foot", "yard", "mile",
        "nautical mile"}},
      {"Area",
       "square metre",
       {"square centimetre", "square metre", "hectare", "square kilometre", "square inch",
        "square foot", "square yard", "acre", "square mile"}},
      {"Volume",
       "cubic metre",
       {"millilitre", "litre", "cubic metre", "US teaspoon", "US tablespoon", "US fluid ounce",
        "US cup", "US pint", "US quart", "US gallon", "imperial pint", "imperial gallon",
        "cubic inch", "cubic foot"}},
      {"Weight",
       "kilogram",
       {"milligram", "gram", "kilogram", "tonne", "grain", "ounce", "pound", "stone", "short ton",
        "long ton"}},
      {"Temperature", "kelvin", {"Celsius", "Fahrenheit", "kelvin", "Rankine"}},
      {"Speed",
       "metre per second",
       {"metre per second", "kilometre per hour", "mile per hour", "knot", "foot per second"}},
      {"Pressure",
       "pascal",
       {"pascal", "kilopascal", "bar", "standard atmosphere", "pound per square inch",
        "millimetre of mercury", "inch of mercury"}},
      {"Energy",
       "joule",
       {"joule", "kilojoule", "calorie", "kilocalorie", "watt-hour", "kilowatt-hour",
        "British thermal unit"}},
  };
  // Fatal, because the loop below uses the index of promised on UnitCategories(), which must not
  // be the shorter one.
  ASSERT_EQ(UnitCategories().size(), std::size(promised));
  for (std::size_t i = 0; i < std::size(promised); ++i) {
    const UnitCategory& c = UnitCategories()[i];
    EXPECT_EQ(c.title, promised[i].category);
    EXPECT_EQ(c.base, promised[i].base);
    // Also fatal: the inner loop indexes c.units once for each promised name and would run past
    // the end of a shorter list.
    ASSERT_EQ(c.units.size(), promised[i].units.size()) << c.title;
    // An initializer_list has no index operator, so k walks the category's units in step with the
    // names.
    std::size_t k = 0;
    for (std::string_view name : promised[i].units) EXPECT_EQ(c.units[k++].singular, name);
    // The base unit is one of them, with factor 1 and no offset.
    const Unit& base = UnitNamed(c, c.base);
    // Exact comparison is right here: 1 and 0 have exact binary forms, and a base unit that was
    // off by the least bit would put an error into conversions that should leave the value alone.
    EXPECT_EQ(base.factor, 1.0L);
    EXPECT_EQ(base.offset, 0.0L);
  }
}

// The value to n significant digits.
std::string Digits(long double v, int n) {
  char buf[64];
  // The exponent form puts one digit before the point, hence n - 1 behind it: 30.48 to 3 digits is
  // "3.05e+01". Adding 0.0L turns a negative zero into a plain one, so that the two zeros do not
  // differ as text.
  std::snprintf(buf, sizeof buf, "%.*Le", n - 1, v + 0.0L);
  return buf;
}

// The number a text shows, read as a user would type it back.
long double NumberOf(const std::string& quantity_text) {
  // Cuts at the first space, so "30.48 centimetres" is read as 30.48; the text must not begin with
  // a space, or nothing would be left to read. Exponents shown with a D, as in "1D-20", are read
  // back as well.
  const ReadResult r = ReadQuantity(quantity_text.substr(0, quantity_text.find(' ')));
  EXPECT_EQ(r.status, ReadStatus::kOk) << quantity_text;
  return r.value;
}

// Runs through the ordered pairs of units in a category, a unit with itself included, so both
// directions of each pair get their turn. Two ways back are tried: from the value ConvertUnits
// returned, and from the digits it showed.
TEST(Units, EveryPairThereAndBackKeepsTheValueTyped) {
  for (const UnitCategory& c : UnitCategories()) {
    for (const Unit& a : c.units) {
      for (const Unit& b : c.units) {
        // Temperatures go negative only on the scales whose zero is not
        // absolute zero.
        const bool negative_allowed = !c.absolute_zero || a.offset != 0;
        for (std::string_view typed : {"1", "0.001", "12345.678", "-40"}) {
          // Kelvin and Rankine have offset 0, so -40 on them lies below absolute zero and would be
          // refused. On Celsius it is 233.15 kelvins and stays in.
          if (typed[0] == '-' && !negative_allowed) continue;
          const long double value = ReadQuantity(typed).value;
          const Conversion there = ConvertUnits(c, a, b, value);
          // Fatal, since a refused conversion has no result worth carrying into the way back.
          ASSERT_EQ(there.status, ConvertStatus::kOk) << typed << " " << a.plural;
          // Back from the result, every digit of the typed value returns.
          const Conversion back = ConvertUnits(c, b, a, there.value);
          ASSERT_EQ(back.status, ConvertStatus::kOk) << there.to_text;
          // Both sides are compared as 15-digit text and not as numbers: multiplying and dividing
          // by the factors may leave a difference far behind the last digit shown, which an exact
          // comparison would report.
          EXPECT_EQ(Digits(NumberOf(back.to_text), 15), Digits(value, 15))
              << typed << " " << a.plural << " -> " << there.to_text << " -> " << back.to_text;
          // Back from the 15 digits shown, as a user would type them: their
          // rounding of up to half a unit can grow to several units of the
          // last digit on the way back (1 metre is 3.28083989501312 feet,
          // which is .999999999999999 metres), so 14 digits return. A
          // temperature's 15 digits across an offset hold fewer of a small
          // value, and are not asked to.
          if (c.absolute_zero) continue;
          const Conversion typed_back = ConvertUnits(c, b, a, NumberOf(there.to_text));
          // One digit fewer absorbs the loss: .999999999999999 metres becomes 1.0000000000000e+00
          // at 14 digits, equal to the 1 that was typed, while at 15 digits it would still differ.
          EXPECT_EQ(Digits(NumberOf(typed_back.to_text), 14), Digits(value, 14))
              << typed << " " << a.plural << " -> " << there.to_text << " -> "
              << typed_back.to_text;
        }
      }
    }
  }
}

// The rows stand in pairs on either side of the limit, a hundredth of a degree apart. The limit
// itself must pass although 273.15 and 459.67 have no exact binary form, and -1D-30 kelvin must be
// refused, so a tolerance in the check would break one of the rows.
TEST(Units, NothingBelowAbsoluteZero) {
  const struct {
    std::string_view typed, unit;
    bool refused;
  } rows[] = {
      {"-273.16", "Celsius", true},    {"-273.15", "Celsius", false},
      {"-459.68", "Fahrenheit", true}, {"-459.67", "Fahrenheit", false},
      {"-1", "kelvin", true},          {"0", "kelvin", false},
      {"-0.001", "Rankine", true},     {"-1D-30", "kelvin", true},
  };
  const UnitCategory& t = CategoryNamed("Temperature");
  for (const auto& row : rows) {
    // Whether a value is refused depends on the unit it is given in, so the answer must be the
    // same for each target scale, the source's own included.
    for (const Unit& to : t.units) {
      const Conversion r =
          ConvertUnits(t, UnitNamed(t, row.unit), to, ReadQuantity(row.typed).value);
      // Compares two truth values, so one line covers both kinds of row. For a permitted row it
      // asks just that this refusal is absent, not that the status is kOk.
      EXPECT_EQ(r.status == ConvertStatus::kBelowAbsoluteZero, row.refused)
          << row.typed << " " << row.unit << " to " << to.singular;
    }
  }
  // Other categories take negative values as they come.
  EXPECT_EQ(Convert("Energy", "-5", "joule", "calorie").status, ConvertStatus::kOk);
}

// The rows fix the grammar: spaces around the number, a leading plus, a bare point on one side and
// E or D exponents in either case are taken; inner spaces, commas, hexadecimal and an exponent
// without digits are not. Too small a number reads as 0, while too large a one is refused with its
// own status.
TEST(Units, ReadingTheTypedValue) {
  const struct {
    std::string_view text;
    ReadStatus status;
    long double value;
  } rows[] = {
      {"12", ReadStatus::kOk, 12},           {"  12  ", ReadStatus::kOk, 12},
      {"-3.5", ReadStatus::kOk, -3.5L},      {"+2", ReadStatus::kOk, 2},
      {".5", ReadStatus::kOk, 0.5L},         {"5.", ReadStatus::kOk, 5},
      {"1E3", ReadStatus::kOk, 1000},        {"1d3", ReadStatus::kOk, 1000},
      {"2.5e-2", ReadStatus::kOk, 0.025L},   {"1e-9999", ReadStatus::kOk, 0},
      {"1e-400", ReadStatus::kOk, 0},        {"-0", ReadStatus::kOk, 0},
      {"98.6", ReadStatus::kOk, 98.6L},      {"", ReadStatus::kNotANumber, 0},
      {"   ", ReadStatus::kNotANumber, 0},   {"abc", ReadStatus::kNotANumber, 0},
      {"12abc", ReadStatus::kNotANumber, 0}, {"1,5", ReadStatus::kNotANumber, 0},
      {"1 2", ReadStatus::kNotANumber, 0},   {"- 5", ReadStatus::kNotANumber, 0},
      {".", ReadStatus::kNotANumber, 0},     {"1E", ReadStatus::kNotANumber, 0},
      {"1E+", ReadStatus::kNotANumber, 0},   {"--1", ReadStatus::kNotANumber, 0},
      {"0x10", ReadStatus::kNotANumber, 0},  {"1e999", ReadStatus::kTooLarge, 0},
      {"-1e400", ReadStatus::kTooLarge, 0},
  };
  for (const auto& row : rows) {
    const ReadResult r = ReadQuantity(row.text);
    EXPECT_EQ(r.status, row.status) << '"' << row.text << '"';
    // The value column of a refused row is a filler; what the reader leaves in value after a
    // refusal is not tested.
    if (row.status == ReadStatus::kOk) {
      // Exact on purpose: 98.6 must come out as the long double nearest to it, and where that type
      // is wider than double, a detour through double would miss it. The sign of "-0" goes
      // unnoticed, because the two zeros compare equal.
      EXPECT_EQ(r.value, row.value) << row.text;
    }
  }
}

// The limits are those of a double, about 1.8e308 at the top and 4.9e-324 at the bottom, even
// where long double reaches further. So 1e-320 millimetres, being 1e-326 kilometres, shows as 0
// without being refused, and 1e300 kilometres still fits as 1e303 metres.
TEST(Units, ResultsBeyondTheDoubleRangeAreTooLarge) {
  // One square mile is about 2.59e10 square centimetres, so the result would be near 2.59e318.
  EXPECT_EQ(Convert("Area", "1e308", "square mile", "square centimetre").status,
            ConvertStatus::kTooLarge);
  // The base unit is itself the target here: 1e308 miles are about 1.6e311 metres, too large
  // without any further step.
  EXPECT_EQ(Convert("Length", "1e308", "mile", "metre").status, ConvertStatus::kTooLarge);
  // Below it a result is 0, as the console's double makes it.
  EXPECT_EQ(Convert("Length", "1e-320", "millimetre", "kilometre").Line(),
            "1D-320 millimetres = 0 kilometres");
  // Just inside it the exponent form of the number text shows.
  EXPECT_EQ(Convert("Length", "1e300", "kilometre", "metre").Line(),
            "1D+300 kilometres = 1D+303 metres");
}

// The singular goes with the value 1 alone; -1, 0 and fractions take the plural. The choice
// follows the rounded decimal and not the raw value, which is why the last line reads "metre" on
// both sides although slightly less than 1 was typed.
TEST(Units, NamesAreSingularForExactlyOne) {
  const UnitCategory& length = CategoryNamed("Length");
  const Unit& foot = UnitNamed(length, "foot");
  // The braces hold a Decimal, whole digits and a power of ten: {1, 0} is 1, and {15, -1} further
  // down is 15 * 10^-1 = 1.5.
  EXPECT_EQ(QuantityText({1, 0}, foot), "1 foot");
  EXPECT_EQ(QuantityText({-1, 0}, foot), "-1 feet");
  EXPECT_EQ(QuantityText({0, 0}, foot), "0 feet");
  EXPECT_EQ(QuantityText({15, -1}, foot), "1.5 feet");
  EXPECT_EQ(QuantityText({5, -1}, foot), ".5 feet");
  // A result that rounds to 1 is exactly 1 on the screen.
  EXPECT_EQ(Convert("Length", "0.99999999999999999", "metre", "metre").Line(), "1 metre = 1 metre");
}

// The second argument of ShownDecimal tells how large the terms behind a value were, and the
// digits kept are counted from the larger of the two. Fifteen digits of 273.15 end at 1e-12, so
// 3e-17 beside it is noise and shows as 0, without a minus sign if it was negative. Rounding
// happens in one step: 1234567890123444.5 gives ...440, where a stop at 16 digits could make it
// ...445 and then ...450.
TEST(Units, ShownValuesRoundAwayTheNoise) {
  const struct {
    long double value, magnitude;
    std::string_view text;
  } rows[] = {
      // Noise in the 18th digit goes; the 15th digit stays.
      {36.999999999999999999L, 36.99L, " 37"},
      {98.600000000000000001L, 98.6L, " 98.6"},
      {14.695948775513448726L, 14.6L, " 14.6959487755134"},
      {9.00000000000001L, 9, " 9.00000000000001"},
      {-0.33333333333333333333L, 0.3L, "-.333333333333333"},
      // A 5 in the 16th digit, with nothing behind it, rounds the magnitude
      // up for either sign (these are exact in binary).
      {1234567890123445.0L, 0, " 1234567890123450"},
      {-1234567890123445.0L, 0, "-1234567890123450"},
      {1234567890123444.5L, 0, " 1234567890123440"},
      // A difference of large terms keeps only the digits of the terms.
      {3e-17L, 273.15L, " 0"},
      {0.0010000000000000017L, 491.67L, " .001"},
      {-1e-30L, 1, " 0"},
  };
  // The expected texts keep the column for the sign, a space for zero and positive values, which
  // the result lines of the screen do not have.
  for (const auto& row : rows) {
    EXPECT_EQ(DecimalNumberText(ShownDecimal(row.value, row.magnitude)), row.text) << row.text;
  }
}

// Where a double holds a decimal exactly, the text is the console's own.
TEST(Units, TheNumberTextIsTheConsoles) {
  // Zero must stay out of this list: the loop that strips trailing zeros below would not end on
  // it. The others cover both signs, whole numbers and fractions, and sizes on either side of
  // where the text changes to its exponent form.
  const double values[] = {0.5,
                           -0.5,
                           0.25,
                           1,
                           -1,
                           30,
                           1024,
                           0.0009765625,
                           1.52587890625e-05,
                           1e15,
                           1e16,
                           1e17,
                           -1e17,
                           123456789012345.5,
                           1234567890123456,
                           9007199254740992.0,
                           1e22,
                           4.5e300,
                           0x1p-60,
                           0x1p-1000};
  for (const double v : values) {
    // The exact decimal digits of v, at most 16 significant.
    char buf[128];
    // One digit before the point and 15 behind it make 16 significant digits: 0.25 becomes
    // "2.500000000000000e-01".
    std::snprintf(buf, sizeof buf, "%.15e", v);
    const std::string exact(buf);
    const std::string mantissa = exact.substr(0, exact.find('e'));
    std::string digits;
    for (char ch : mantissa) {
      // The sign is dropped with the point and put back from v when the Decimal is made, so digits
      // holds sixteen figures, which a long long can take.
      if (ch != '.' && ch != '-') digits.push_back(ch);
    }
    // The part behind the e keeps its sign, and stoi accepts both "+15" and "-01".
    const int exp10 = std::stoi(exact.substr(exact.find('e') + 1));
    // Reading the sixteen digits as a whole number moves the point 15 places to the right, which
    // the exponent makes up for. For 0.25 this gives 2500000000000000 with exponent -1 - 15 = -16.
    Decimal d{std::stoll(digits) * (v < 0 ? -1 : 1), exp10 - 15};
    // Strips trailing zeros without changing the value: 0.25 loses fourteen and ends as 25 with
    // exponent -2. It works for negative digits too, as their remainder is 0 in the same cases.
    while (d.digits % 10 == 0) {
      d.digits /= 10;
      ++d.exponent;
    }
    // The same number takes two roads to text, from its decimal digits and straight from the
    // double, and both must agree to the character, the sign column included.
    EXPECT_EQ(DecimalNumberText(d), NumberText(v)) << exact;
  }
}

}  // namespace
}  // namespace cv3
