#include "sysinfo/sysinfo.h"

#include <array>
#include <string_view>

#include "frame/menuprog.h"
#include "sysinfo/drvfree.h"
#include "sysinfo/getdosvr.h"
#include "sysinfo/getequip.h"
#include "toolkit/colors.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

constexpr std::string_view kBar =
    "  Drive   Hardware   System   Enviornment                                 Exit  ";
static_assert(kBar.size() == 80);
static_assert(kBar.substr(2, 5) == "Drive" && kBar.substr(10, 8) == "Hardware" &&
              kBar.substr(21, 6) == "System" && kBar.substr(30, 11) == "Enviornment" &&
              kBar.substr(74, 4) == "Exit");
constexpr std::array<std::int16_t, 5> kTitleHot = {1, 1, 1, 1, 2};

constexpr MenuItemDef kExitMenu[] = {
    {"Exit To DOS", 9, 1, 0}, {"~", 0, 0, 0}, {"Exit To Main Menu", 9, 1, 0}};
// The four information titles have no items: leaving the engine on one of
// them, whatever the way, starts its screen.
constexpr MenuDef kMenuDefs[] = {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {19, kExitMenu}};
constexpr auto kMenus = PackMenus<kMenuDefs>();
constexpr std::int16_t kExit = 5;

// The listing may have scrolled the bar away: rows 1-24 are blanked before
// the loop draws the bar again (the screen's own layout, bar row included).
void EnvironmentThenBlank(Machine& m) {
  EnvironmentScreen(m);
  Wipe(m, 0, 25, 0, 81, kWorkBackground);
}

constexpr DispatchRow<NoState> kDispatch[] = {
    {1, kAnyItem, Staying<DriveScreen>},
    {2, kAnyItem, Staying<HardwareScreen>},
    {3, kAnyItem, Staying<SystemScreen>},
    {4, kAnyItem, Staying<EnvironmentThenBlank>},
    {kExit, ItemNumber(kMenus, kExit, "Exit To DOS"), nullptr, kToShell},
    {kExit, ItemNumber(kMenus, kExit, "Exit To Main Menu"), nullptr,
     HandOver(Sibling::kMainMenu, ScreenReset::kBlueClear)},
};

constexpr MenuProgram<NoState> kSystemInformation = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void RunSystemInformation(Machine& m) { RunMenuProgram(m, kSystemInformation); }

}  // namespace cv3
