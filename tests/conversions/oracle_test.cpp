// Every factor of the unit tables against GNU units, the peer that knows the
// definitions (Debian's package "units").
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "conversions/units.h"
#include "tests/common/peer_tool.h"

namespace cv3 {
namespace {

// How units(1) names each of our units, and each category's base unit.
struct Name {
  // Matched as a whole and with its capitals: against a unit's singular name in kNames, against a
  // category's title in kBases.
  std::string_view ours;
  std::string_view theirs;
};
// A unit without a row here stops the oracle test by name, so a new unit needs its row. The four
// temperature rows name functions of units(1), which take the reading in brackets; the others are
// plain unit expressions.
constexpr Name kNames[] = {
    {"millimetre", "mm"},
    {"centimetre", "cm"},
    {"metre", "m"},
    {"kilometre", "km"},
    {"inch", "inch"},
    {"foot", "ft"},
    {"yard", "yd"},
    {"mile", "mile"},
    {"nautical mile", "nmi"},
    {"square centimetre", "cm^2"},
    {"square metre", "m^2"},
    {"hectare", "hectare"},
    {"square kilometre", "km^2"},
    {"square inch", "inch^2"},
    {"square foot", "ft^2"},
    {"square yard", "yd^2"},
    {"acre", "acre"},
    {"square mile", "mile^2"},
    {"millilitre", "ml"},
    {"litre", "l"},
    {"cubic metre", "m^3"},
    {"US teaspoon", "usteaspoon"},
    {"US tablespoon", "ustablespoon"},
    {"US fluid ounce", "usfloz"},
    {"US cup", "uscup"},
    {"US pint", "uspint"},
    {"US quart", "usquart"},
    {"US gallon", "usgallon"},
    {"imperial pint", "brpint"},
    {"imperial gallon", "brgallon"},
    {"cubic inch", "inch^3"},
    {"cubic foot", "ft^3"},
    {"milligram", "mg"},
    {"gram", "g"},
    {"kilogram", "kg"},
    {"tonne", "tonne"},
    {"grain", "grain"},
    {"ounce", "oz"},
    {"pound", "lb"},
    {"stone", "stone"},
    {"short ton", "shortton"},
    {"long ton", "longton"},
    {"Celsius", "tempC"},
    {"Fahrenheit", "tempF"},
    {"kelvin", "tempK"},
    {"Rankine", "tempR"},
    {"metre per second", "m/s"},
    {"kilometre per hour", "km/hr"},
    {"mile per hour", "mph"},
    {"knot", "knot"},
    {"foot per second", "ft/s"},
    {"pascal", "Pa"},
    {"kilopascal", "kPa"},
    {"bar", "bar"},
    {"standard atmosphere", "atm"},
    {"pound per square inch", "psi"},
    {"millimetre of mercury", "mmHg"},
    {"inch of mercury", "inHg"},
    {"joule", "J"},
    {"kilojoule", "kJ"},
    {"calorie", "thermcalorie"},
    {"kilocalorie", "kilo thermcalorie"},
    {"watt-hour", "Wh"},
    {"kilowatt-hour", "kWh"},
    {"British thermal unit", "btu"},
};
// Temperature has the plain unit K here, not the function tempK of kNames, because tempF(50)
// already comes out as an amount of kelvins.
constexpr Name kBases[] = {
    {"Length", "m"},      {"Area", "m^2"},  {"Volume", "m^3"},  {"Weight", "kg"},
    {"Temperature", "K"}, {"Speed", "m/s"}, {"Pressure", "Pa"}, {"Energy", "J"},
};

// A name without a row gives an empty view, which the test asserts against before it asks units(1)
// anything.
std::string_view Theirs(std::span<const Name> names, std::string_view ours) {
  for (const Name& n : names) {
    if (n.ours == ours) return n.theirs;
  }
  return {};
}

// units(1)'s answer, to 15 digits. The expressions are this file's own.
bool AskUnits(const std::string& have, std::string_view want, long double& answer) {
  // The terse form (-t) prints the bare number, so the parse can start at the first character;
  // warnings are dropped to keep them out of that text. An expression such as "50 inch" travels as
  // one argument, its space included.
  const peers::ToolRun r =
      peers::Run({"units", "-t", "-d", "15", have, std::string(want)}, peers::Errors::kDropped);
  if (r.status != 0 || r.out.empty()) return false;
  char* end = nullptr;
  answer = std::strtold(r.out.c_str(), &end);
  // With no number at the front, strtold leaves end where the text begins, and that counts as no
  // answer. The newline behind a number does no harm.
  return end != r.out.c_str();
}

bool HaveUnits() { return peers::Ran({"units", "--version"}, peers::Errors::kDropped); }

TEST(UnitsOracle, EveryFactorIsTheDefiningValue) {
  if (!HaveUnits()) GTEST_SKIP() << "GNU units is not installed (Debian package units)";
  for (const UnitCategory& c : UnitCategories()) {
    const std::string_view base = Theirs(kBases, c.title);
    ASSERT_FALSE(base.empty()) << c.title;
    for (const Unit& u : c.units) {
      const std::string_view theirs = Theirs(kNames, u.singular);
      ASSERT_FALSE(theirs.empty()) << u.singular;
      // 50 of the unit in base units: a temperature through its scale's
      // function, any other through the factor.
      const long double ours = (50 + u.offset) * u.factor;
      // A scale with an offset cannot be asked by multiplication: the text becomes "tempF(50)",
      // and (50 + 459.67) * 5/9 gives 283.15 kelvins on our side. An inch becomes "50 inch", which
      // is 1.27 metres.
      const std::string have =
          c.absolute_zero ? std::string(theirs) + "(50)" : "50 " + std::string(theirs);
      long double answer = 0;
      ASSERT_TRUE(AskUnits(have, base, answer)) << have;
      // The tolerance is relative, since the factors lie many powers of ten apart. An answer of 15
      // digits may be off by half its last digit, at worst 5e-15 of the value, so 1e-14 leaves
      // room for that and little more.
      EXPECT_LE(std::fabs(ours - answer), std::fabs(answer) * 1e-14L)
          << u.singular << ": ours " << static_cast<double>(ours) << ", units says "
          << static_cast<double>(answer);
    }
  }
}

}  // namespace
}  // namespace cv3
