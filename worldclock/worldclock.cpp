#include "worldclock/worldclock.h"

#include <array>

#include "frame/menuloop.h"
#include "frame/startup.h"
#include "toolkit/input.h"
#include "worldclock/descript.h"
#include "worldclock/time.h"
#include "worldclock/wcaux1.h"

namespace cv3 {

namespace {

constexpr std::string_view kBar =
    " City\xFF"
    "Descriptions              Select\xFFTime\xFFZone                           Exit ";
static_assert(kBar.size() == 80);
static_assert(kBar.substr(1, 4) == "City" && kBar.substr(32, 6) == "Select" &&
              kBar.substr(75, 4) == "Exit");
constexpr std::array<std::int16_t, 3> kTitleHot = {1, 1, 2};

// Item k is city k in both city menus. The fourth reads "Cario" there, while
// its grid label reads "Cairo".
constexpr MenuItemDef kCityMenu[] = {
    {"Auckland", 1, 1, 0},        {"Berlin", 1, 1, 0},   {"Caracas", 1, 1, 0},
    {"Cario", 3, 1, 0},           {"Chicago", 3, 1, 0},  {"Denver", 1, 1, 0},
    {"Hong Kong", 1, 1, 0},       {"Honolulu", 2, 1, 0}, {"Johannesburg", 1, 1, 0},
    {"London", 1, 1, 0},          {"Moscow", 1, 1, 0},   {"Rio de Janeiro", 6, 1, 0},
    {"San Francisco", 1, 1, 0},   {"Sydney", 2, 1, 0},   {"Tokyo", 1, 1, 0},
    {"Washington, D.C.", 1, 1, 0}};
static_assert(std::size(kCityMenu) == kCityCount);
constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Main", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Conversions", 9, 1, 0}};
constexpr MenuDef kMenus[] = {{18, kCityMenu}, {18, kCityMenu}, {21, kExitMenu}};

constexpr std::int16_t kDescriptionsMenu = 1, kTimeZoneMenu = 2, kExitMenuNumber = 3;

struct ExitAction {
  std::int16_t item;
  std::string_view sibling;  // the hand-over's path tail; empty: the shell
};
constexpr ExitAction kExits[] = {{1, {}}, {3, kMainMenuTail}, {5, kConversionsTail}};

bool IsCity(std::int16_t item) { return item >= 1 && item <= kCityCount; }

bool Acts(std::int16_t menu, std::int16_t item) {
  if (menu == kDescriptionsMenu || menu == kTimeZoneMenu) return IsCity(item);
  if (menu != kExitMenuNumber) return false;
  for (const ExitAction& e : kExits) {
    if (e.item == item) return true;
  }
  return false;
}

}  // namespace

void LoadWorldClockMenus(MenuTables& tables) { LoadMenus(tables, kBar, kTitleHot, kMenus); }

void RunWorldClock(Machine& m) {
  // The home city and GMT hour outlive the restarts.
  WorldClockState clock;
  // The world clock screen ends in a restart: back through the whole
  // start-up, as a value, so a long sitting never grows the stack.
  for (;;) {
    MenuTables tables;
    const Switches switches = StartUp(m, kBar, [&tables] { LoadWorldClockMenus(tables); });
    MenuChoice choice = RunMenuLoop(m, tables, switches, Acts);
    // A description returns into the running loop: the bar is redrawn and
    // the title current at the choice stays current.
    while (choice.menu == kDescriptionsMenu) {
      ShowCityDescription(m, choice.item);
      RedrawMenuBar(m, tables);
      choice = RunMenuLoop(m, tables, switches, Acts, choice.menu);
    }
    if (choice.menu == kTimeZoneMenu) {
      MouseOff(m);
      m.console.ClearScreen();
      SelectHomeCity(m, clock, choice.item);
      ShowWorldClock(m, clock);
      continue;
    }
    for (const ExitAction& e : kExits) {
      if (e.item != choice.item) continue;
      if (e.sibling.empty()) ExitToShell(m);
      StartSibling(m, e.sibling, ScreenReset::kShellLook);
    }
  }
}

}  // namespace cv3
