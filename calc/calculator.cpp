#include "calc/calculator.h"

#include <array>

#include "calc/algebra.h"
#include "calc/base.h"
#include "calc/degrad.h"
#include "calc/trig.h"
#include "frame/menuloop.h"
#include "frame/startup.h"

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

using Screen = void (*)(Machine&);
struct Action {
  std::int16_t menu, item;
  Screen screen;             // a function screen, or null for an exit
  std::string_view sibling;  // the exit's hand-over, empty for the shell
};
constexpr Action kDispatch[] = {
    {1, 1, StandardCalculator, {}},
    {1, 3, FractionConverter, {}},
    {2, 1, DecimalToHex, {}},
    {2, 3, DecimalToOctal, {}},
    {2, 5, DecimalToBinary, {}},
    {3, 1, ArctangentCalculator, {}},
    {3, 2, CosineCalculator, {}},
    {3, 3, ExponentCalculator, {}},
    {3, 4, LogarithmCalculator, {}},
    {3, 5, SineCalculator, {}},
    {3, 6, SquareRootCalculator, {}},
    {3, 7, TangentCalculator, {}},
    {3, 8, DegreesToRadians, {}},
    {3, 9, RadiansToDegrees, {}},
    {4, 1, nullptr, {}},
    {4, 3, nullptr, kConversionsTail},
    {4, 5, nullptr, kMainMenuTail},
};

}  // namespace

void LoadCalculatorMenus(MenuTables& tables) { LoadMenus(tables, kBar, kTitleHot, kMenus); }

void RunCalculator(Machine& m) {
  // Every function screen ends in a restart: back through the whole start-up,
  // as a value, so a long sitting never grows the stack.
  for (;;) {
    MenuTables tables;
    const Switches switches = StartUp(m, kBar, [&tables] { LoadCalculatorMenus(tables); });
    const MenuChoice choice =
        RunMenuLoop(m, tables, switches, [](std::int16_t menu, std::int16_t item) {
          return FindAction(kDispatch, menu, item) != nullptr;
        });
    const Action* a = FindAction(kDispatch, choice.menu, choice.item);
    if (a->screen) {
      a->screen(m);
    } else if (a->sibling.empty()) {
      ExitToShell(m);
    } else {
      StartSibling(m, a->sibling, ScreenReset::kWipeWorkArea);
    }
  }
}

}  // namespace cv3
