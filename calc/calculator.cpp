#include "calc/calculator.h"

#include <array>

#include "calc/algebra.h"
#include "calc/base.h"
#include "calc/degrad.h"
#include "calc/trig.h"
#include "frame/menuprog.h"

namespace cv3 {

namespace {

constexpr std::string_view kBar =
    " Standard\xFF"
    "Calculator   Base\xFF"
    "Conversions   Trigonometric\xFF"
    "Calculator        Exit ";
constexpr std::array<std::int16_t, 4> kTitleHot = {1, 1, 1, 2};

constexpr MenuItemDef kStandardMenu[] = {
    {"Standard Calculator", 1, 1, 0}, {"~", 0, 0, 0}, {"Fraction Converter", 1, 1, 0}};
constexpr MenuItemDef kBaseMenu[] = {{"Hexadecimal", 1, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Octal", 1, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Binary", 1, 1, 0}};
constexpr MenuItemDef kTrigMenu[] = {{"Arctangent", 1, 1, 0},
                                     {"Cosine", 2, 1, 0},
                                     {"Exponent", 1, 1, 0},
                                     {"Logarithm", 1, 1, 0},
                                     {"Sine", 1, 1, 0},
                                     {"Square Root", 2, 1, 0},
                                     {"Tangent", 1, 1, 0},
                                     {"Degrees To Radians", 1, 1, 0},
                                     {"Radians To Degrees", 1, 1, 0}};
constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Conversions", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Main", 9, 1, 0}};
constexpr MenuDef kMenus[] = {
    {21, kStandardMenu}, {13, kBaseMenu}, {20, kTrigMenu}, {21, kExitMenu}};

constexpr DispatchRow<NoState> kDispatch[] = {
    {1, 1, Restarting<StandardCalculator>},
    {1, 3, Restarting<FractionConverter>},
    {2, 1, Restarting<DecimalToHex>},
    {2, 3, Restarting<DecimalToOctal>},
    {2, 5, Restarting<DecimalToBinary>},
    {3, 1, Restarting<ArctangentCalculator>},
    {3, 2, Restarting<CosineCalculator>},
    {3, 3, Restarting<ExponentCalculator>},
    {3, 4, Restarting<LogarithmCalculator>},
    {3, 5, Restarting<SineCalculator>},
    {3, 6, Restarting<SquareRootCalculator>},
    {3, 7, Restarting<TangentCalculator>},
    {3, 8, Restarting<DegreesToRadians>},
    {3, 9, Restarting<RadiansToDegrees>},
    {4, 1, nullptr, kToShell},
    {4, 3, nullptr, HandOver(Sibling::kConversions, ScreenReset::kWipeWorkArea)},
    {4, 5, nullptr, HandOver(Sibling::kMainMenu, ScreenReset::kWipeWorkArea)},
};

// Every function screen ends in a restart.
constexpr MenuProgram<NoState> kCalculator = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void LoadCalculatorMenus(MenuTables& tables) { LoadProgramMenus(kCalculator, tables); }

void RunCalculator(Machine& m) { RunMenuProgram(m, kCalculator); }

}  // namespace cv3
