// The one driver of every menu program: the program hands it its constant
// tables (the bar, the menus, and dispatch rows), and the driver runs the
// start-up, the menu loop and the actions. Each action says what comes next,
// as a value: a restart from the start-up, a stay in the running loop, or an
// exit. A long sitting therefore never grows the stack.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "frame/menuloop.h"
#include "frame/startup.h"
#include "menu/pulldown.h"
#include "toolkit/machine.h"

namespace cv3 {

// What comes after an action.
struct Next {
  enum class Kind : std::uint8_t {
    kRestart,   // back through the whole start-up; the first menu is current
    kStay,      // back into the running loop, the bar redrawn
    kToShell,   // ExitToShell
    kHandOver,  // StartSibling with the program's screen reset
  };
  Kind kind = Kind::kStay;
  Sibling sibling = Sibling::kMainMenu;
  ScreenReset reset = ScreenReset::kShellLook;
};
inline constexpr Next kRestart{Next::Kind::kRestart};
inline constexpr Next kStay{Next::Kind::kStay};
inline constexpr Next kToShell{Next::Kind::kToShell};
constexpr Next HandOver(Sibling sibling, ScreenReset reset) {
  return Next{Next::Kind::kHandOver, sibling, reset};
}

// A dispatch row's item that matches every item of its menu, 0 included: a
// title without items reports item 0 whatever way the engine was left.
inline constexpr std::int16_t kAnyItem = -1;

// The number of the item that reads `text` in menu `menu` (both count from
// 1), so a dispatch row names its item by what the menu shows: a text the
// menu does not hold does not compile.
consteval std::int16_t ItemNumber(MenuSet menus, std::int16_t menu, std::string_view text) {
  if (menu < 1 || static_cast<std::size_t>(menu) > menus.menus.size()) throw "no such menu";
  const std::span<const MenuItemDef> items = menus.Items(static_cast<std::size_t>(menu - 1));
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].text == text) return static_cast<std::int16_t>(i + 1);
  }
  throw "no such item";
}

// One dispatch row. With an action, the action runs on the pair chosen and
// returns what comes next; without one (the exits), `next` is what comes
// next.
template <typename State>
struct DispatchRow {
  using Action = Next (*)(Machine& m, State& state, const MenuChoice& choice);
  std::int16_t menu;
  std::int16_t item;
  Action action = nullptr;
  Next next = kStay;
};

// Programs whose actions need no state of their own.
struct NoState {};

// A screen that restarts the program when it ends, or one that returns into
// the running loop.
template <void (*Screen)(Machine&), typename State = NoState>
Next Restarting(Machine& m, State&, const MenuChoice&) {
  Screen(m);
  return kRestart;
}
template <void (*Screen)(Machine&), typename State = NoState>
Next Staying(Machine& m, State&, const MenuChoice&) {
  Screen(m);
  return kStay;
}

template <typename State>
struct MenuProgram {
  std::string_view bar;
  std::span<const std::int16_t> title_hot;
  MenuSet menus;
  std::span<const DispatchRow<State>> dispatch;
};

// The row for a chosen pair, or null: the first row of the menu whose item
// is the item or kAnyItem.
template <typename State>
const DispatchRow<State>* FindDispatch(std::span<const DispatchRow<State>> rows,
                                       const MenuChoice& choice) {
  for (const DispatchRow<State>& row : rows) {
    if (row.menu == choice.menu && (row.item == choice.item || row.item == kAnyItem)) return &row;
  }
  return nullptr;
}

// Loads the program's menu tables, as the start-up does.
template <typename State>
void LoadProgramMenus(const MenuProgram<State>& program, MenuTables& tables) {
  LoadMenus(tables, program.bar, program.title_hot, program.menus);
}

// Takes an exit; nothing returns from it.
[[noreturn]] void TakeExit(Machine& m, const Next& next);

// Runs the program until one of its exits ends it.
template <typename State>
[[noreturn]] void RunMenuProgram(Machine& m, const MenuProgram<State>& program, State& state) {
  const auto find = [&program](const MenuChoice& choice) {
    return FindDispatch(program.dispatch, choice);
  };
  for (;;) {
    MenuTables tables;
    const Switches switches = StartUp(m, program.bar, [&] { LoadProgramMenus(program, tables); });
    std::int16_t menu = 1;
    for (;;) {
      const auto [choice, row] = RunMenuLoop(m, tables, switches, find, menu);
      const Next next = row.action ? row.action(m, state, choice) : row.next;
      if (next.kind == Next::Kind::kRestart) break;
      if (next.kind != Next::Kind::kStay) TakeExit(m, next);
      // The title current at the choice stays current.
      RedrawMenuBar(m, tables);
      menu = choice.menu;
    }
  }
}

template <typename State = NoState>
[[noreturn]] void RunMenuProgram(Machine& m, const MenuProgram<State>& program) {
  State state;
  RunMenuProgram(m, program, state);
}

}  // namespace cv3
