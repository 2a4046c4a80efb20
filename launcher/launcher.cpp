#include "launcher/launcher.h"

#include <array>
#include <string_view>

#include "frame/menuprog.h"

namespace cv3 {

namespace {

// "Exit" stands at column 76, as in the other programs' bars.
constexpr std::string_view kBar =
    " Programs                                                                  Exit ";
static_assert(kBar.size() == 80 && kBar.substr(75, 4) == "Exit");
constexpr std::array<std::int16_t, 2> kTitleHot = {1, 2};

constexpr MenuItemDef kProgramsMenu[] = {
    {"Calculator", 1, 1, 0},   {"World Clock", 1, 1, 0}, {"System Information", 1, 1, 0},
    {"Volume Label", 1, 1, 0}, {"~", 0, 0, 0},           {"Conversions", 2, 1, 0}};
constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0}};
constexpr MenuDef kMenus[] = {{20, kProgramsMenu}, {13, kExitMenu}};

// A program is handed over after the shell look, so it starts on a clean
// screen.
constexpr Next Start(Sibling program) { return HandOver(program, ScreenReset::kShellLook); }
constexpr DispatchRow<NoState> kDispatch[] = {
    {1, 1, nullptr, Start(Sibling::kCalculator)},
    {1, 2, nullptr, Start(Sibling::kWorldClock)},
    {1, 3, nullptr, Start(Sibling::kSystemInformation)},
    {1, 4, nullptr, Start(Sibling::kVolumeLabel)},
    {1, 6, nullptr, Start(Sibling::kConversions)},
    {2, 1, nullptr, kToShell},
};

constexpr MenuProgram<NoState> kLauncher = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void LoadLauncherMenus(MenuTables& tables) { LoadProgramMenus(kLauncher, tables); }

void RunLauncher(Machine& m) { RunMenuProgram(m, kLauncher); }

}  // namespace cv3
