/*
 * Describes the calculator's menu bar, its four menus and the action behind each choice as
 * constant tables, and hands them as one program description to the shared menu code. A choice is
 * identified by its menu number and item number, which kDispatch maps either to a function screen
 * or to an exit. Function screens return to a restart of the program, while the exits lead to the
 * shell or to a sibling program.
 */
#include "calc/calculator.h"

#include <array>

#include "calc/algebra.h"
#include "calc/base.h"
#include "calc/degrad.h"
#include "calc/trig.h"
#include "frame/menuprog.h"

namespace cv3 {

namespace {

// Byte 255 looks blank in code page 437 and joins the two words of a title, while ordinary blanks
// stand between titles. The literal is split after each \xFF because a hex escape takes in every
// hex digit that follows: written together with "Calculator", it would be read as \xFFCa.
constexpr std::string_view kBar =
    " Standard\xFF"
    "Calculator   Base\xFF"
    "Conversions   Trigonometric\xFF"
    "Calculator        Exit ";
// One entry for each title of kBar, in the same order.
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
// The order fixes the menu numbers: the first row is menu 1, kStandard, and the last is menu 4,
// kExit. Moving a row means changing those constants, kBar and kTitleHot with it.
constexpr MenuDef kMenuDefs[] = {
    {21, kStandardMenu}, {13, kBaseMenu}, {20, kTrigMenu}, {21, kExitMenu}};
constexpr auto kMenus = PackMenus<kMenuDefs>();
// The titles' menu numbers, in the bar's order.
constexpr std::int16_t kStandard = 1, kBase = 2, kTrig = 3, kExit = 4;

// Finds an item's number from its text during compilation, so kDispatch holds no hand-counted
// positions and stays right when items are added or moved within a menu.
consteval std::int16_t Item(std::int16_t menu, std::string_view text) {
  return ItemNumber(kMenus, menu, text);
}

// Each text must match its item in the menu tables above; the "~" entries have no row. A new
// function screen needs both an item there and a row here. Exit rows have no function to run, so
// they carry nullptr and name their outcome in the last field.
constexpr DispatchRow<NoState> kDispatch[] = {
    {kStandard, Item(kStandard, "Standard Calculator"), Restarting<StandardCalculator>},
    {kStandard, Item(kStandard, "Fraction Converter"), Restarting<FractionConverter>},
    {kBase, Item(kBase, "Hexadecimal"), Restarting<DecimalToHex>},
    {kBase, Item(kBase, "Octal"), Restarting<DecimalToOctal>},
    {kBase, Item(kBase, "Binary"), Restarting<DecimalToBinary>},
    {kTrig, Item(kTrig, "Arctangent"), Restarting<ArctangentCalculator>},
    {kTrig, Item(kTrig, "Cosine"), Restarting<CosineCalculator>},
    {kTrig, Item(kTrig, "Exponent"), Restarting<ExponentCalculator>},
    {kTrig, Item(kTrig, "Logarithm"), Restarting<LogarithmCalculator>},
    {kTrig, Item(kTrig, "Sine"), Restarting<SineCalculator>},
    {kTrig, Item(kTrig, "Square Root"), Restarting<SquareRootCalculator>},
    {kTrig, Item(kTrig, "Tangent"), Restarting<TangentCalculator>},
    {kTrig, Item(kTrig, "Degrees To Radians"), Restarting<DegreesToRadians>},
    {kTrig, Item(kTrig, "Radians To Degrees"), Restarting<RadiansToDegrees>},
    {kExit, Item(kExit, "Exit To DOS"), nullptr, kToShell},
    {kExit, Item(kExit, "Exit To Conversions"), nullptr,
     HandOver(Sibling::kConversions, ScreenReset::kWipeWorkArea)},
    {kExit, Item(kExit, "Exit To Main"), nullptr,
     HandOver(Sibling::kMainMenu, ScreenReset::kWipeWorkArea)},
};

// Every function screen ends in a restart.
constexpr MenuProgram<NoState> kCalculator = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

// Loading and running share kCalculator, so the menus on screen and the item numbers in kDispatch
// come from the same tables.
void LoadCalculatorMenus(MenuTables& tables) { LoadProgramMenus(kCalculator, tables); }

void RunCalculator(Machine& m) { RunMenuProgram(m, kCalculator); }

}  // namespace cv3
