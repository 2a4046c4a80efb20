#include "worldclock/worldclock.h"

#include <array>
#include <cstddef>

#include "frame/menuprog.h"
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
constexpr MenuDef kMenuDefs[] = {{18, kCityMenu}, {18, kCityMenu}, {21, kExitMenu}};
constexpr auto kMenus = PackMenus<kMenuDefs>();

constexpr std::int16_t kDescriptionsMenu = 1, kTimeZoneMenu = 2, kExitMenuNumber = 3;

// A description returns into the running loop: the bar is redrawn and the
// title current at the choice stays current.
Next Describe(Machine& m, WorldClockState&, const MenuChoice& choice) {
  ShowCityDescription(m, choice.item);
  return kStay;
}

// The world clock screen ends in a restart. A pair that names no city (item
// 0) stays, as a pair without a row does; ShowCityDescription ignores one too.
Next ShowHomeClock(Machine& m, WorldClockState& clock, const MenuChoice& choice) {
  if (choice.item < 1 || choice.item > kCityCount) return kStay;
  MouseOff(m);
  m.console.ClearScreen();
  SelectHomeCity(m, clock, choice.item);
  ShowWorldClock(m, clock);
  return kRestart;
}

constexpr Next ToSibling(Sibling s) { return HandOver(s, ScreenReset::kShellLook); }

// One row per city menu, not one per city: the actions take the city from
// the item, and every row's action pointer is a load-time relocation, so 32
// rows would cost each process a private page.
constexpr DispatchRow<WorldClockState> kDispatch[] = {
    {kDescriptionsMenu, kAnyItem, Describe},
    {kTimeZoneMenu, kAnyItem, ShowHomeClock},
    {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To DOS"), nullptr, kToShell},
    {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To Main"), nullptr,
     ToSibling(Sibling::kMainMenu)},
    {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To Conversions"), nullptr,
     ToSibling(Sibling::kConversions)},
};

constexpr MenuProgram<WorldClockState> kWorldClock = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void RunWorldClock(Machine& m) {
  // The home city and GMT hour outlive the restarts.
  WorldClockState clock;
  RunMenuProgram(m, kWorldClock, clock);
}

}  // namespace cv3
