#include "launcher/launcher.h"

#include <array>
#include <string>

#include "frame/menuloop.h"
#include "frame/startup.h"

namespace cv3 {

namespace {

// "Exit" stands at column 76, as in the other programs' bars.
const std::string kBar = " Programs" + std::string(66, ' ') + "Exit ";
constexpr std::array<std::int16_t, 2> kTitleHot = {1, 2};

constexpr MenuItemDef kProgramsMenu[] = {
    {"Calculator", 1, 1, 0},   {"World Clock", 1, 1, 0}, {"System Information", 1, 1, 0},
    {"Volume Label", 1, 1, 0}, {"~", 0, 0, 0},           {"Conversions", 2, 1, 0}};
constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0}};
constexpr MenuDef kMenus[] = {{20, kProgramsMenu}, {13, kExitMenu}};

struct Action {
  std::int16_t menu, item;
  std::string_view program;  // path tail on the install drive; empty: the shell
};
constexpr Action kDispatch[] = {
    {1, 1, ":\\corv310\\cv3rc"}, {1, 2, ":\\corv310\\cv3wc"}, {1, 3, ":\\corv310\\cv3si"},
    {1, 4, ":\\corv310\\cv3rv"}, {1, 6, ":\\corv310\\cv3cl"}, {2, 1, {}},
};

}  // namespace

void LoadLauncherMenus(MenuTables& tables) { LoadMenus(tables, kBar, kTitleHot, kMenus); }

void RunLauncher(Machine& m) {
  MenuTables tables;
  const Switches switches = StartUp(m, kBar, [&tables] { LoadLauncherMenus(tables); });
  const MenuChoice choice =
      RunMenuLoop(m, tables, switches, [](std::int16_t menu, std::int16_t item) {
        return FindAction(kDispatch, menu, item) != nullptr;
      });
  const Action* a = FindAction(kDispatch, choice.menu, choice.item);
  if (a->program.empty()) ExitToShell(m);
  // The shell look first, so the program handed over to starts on a clean
  // screen.
  StartSibling(m, a->program, ScreenReset::kShellLook);
}

}  // namespace cv3
