// The menu bar and its drop-down menus: the tables a menu program loads from
// its definitions, and PullDown, which runs the menu once over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc/fixedtext.h"
#include "toolkit/colors.h"
#include "toolkit/machine.h"

namespace cv3 {

// Table capacities. Menus and items count from 1, as the suite counts them;
// index 0 of every table is unused.
inline constexpr int kMaxMenus = 10;
inline constexpr int kMaxItems = 16;             // item texts, enabled flags, marks
inline constexpr int kMaxItemHots = 20;          // item hot-letter positions
inline constexpr std::size_t kMaxItemText = 23;  // bytes of one item's text in its record

// Byte 255 joins the words of one title; it shows as a blank.
inline constexpr char kTitleJoin = '\xFF';

// The bar and the item texts are views into the bar and the MenuPack that
// LoadMenus was given, which must outlive the tables (the programs' are
// static).
struct MenuTables {
  // Titles are separated by blanks; the tables hold menus for the first
  // kMaxMenus of them.
  std::string_view bar;
  std::array<std::int16_t, kMaxMenus + 1> title_hot{};
  std::array<std::array<std::int16_t, kMaxItemHots + 1>, kMaxMenus + 1> item_hot{};
  std::array<std::int16_t, kMaxMenus + 1> widths{};
  std::array<std::int16_t, kMaxMenus + 1> counts{};
  std::array<std::array<std::string_view, kMaxItems + 1>, kMaxMenus + 1> texts{};
  std::array<std::array<std::int16_t, kMaxItems + 1>, kMaxMenus + 1> enabled{};
  // 0 none; 1 / -1 a check box; 2 / -2 a radio group within the menu.
  // Positive shows a bullet; choosing the item changes it.
  std::array<std::array<std::int16_t, kMaxItems + 1>, kMaxMenus + 1> marks{};
};

// One item record: text ("~" is a separator; one longer than kMaxItemText
// does not compile), hot-letter position (1-based, 0 none), enabled flag,
// mark.
struct MenuItemDef {
  FixedText<kMaxItemText> text;
  std::int16_t hot = 0;
  std::int16_t enabled = 0;
  std::int16_t mark = 0;
};

// One menu as a program writes it: its width and its records. Read at
// compile time only: PackMenus copies the records into one array.
struct MenuDef {
  std::int16_t width = 0;
  std::span<const MenuItemDef> items;
};

// One menu of a MenuPack: its width and count records from first.
struct PackedMenu {
  std::int16_t width = 0;
  std::int16_t first = 0;
  std::int16_t count = 0;
};

// A program's menus as LoadMenus reads them.
struct MenuSet {
  std::span<const PackedMenu> menus;
  std::span<const MenuItemDef> items;

  constexpr std::span<const MenuItemDef> Items(std::size_t menu) const {
    const PackedMenu& m = menus[menu];
    return items.subspan(static_cast<std::size_t>(m.first), static_cast<std::size_t>(m.count));
  }
};

// A program's menus and all their records in one constant without
// addresses: a table of spans and string_views would need a load-time
// relocation per pointer, and so a private copy of its pages in every
// process. The tables LoadMenus fills point into it, so it must be static.
template <std::size_t Menus, std::size_t Items>
struct MenuPack {
  std::array<PackedMenu, Menus> menus{};
  std::array<MenuItemDef, Items> items{};

  constexpr operator MenuSet() const& { return {menus, items}; }
  operator MenuSet() const&& = delete;
};

// The MenuPack of Defs, an array of MenuDef:
//   constexpr auto kMenus = PackMenus<kMenuDefs>();
template <const auto& Defs>
consteval auto PackMenus() {
  constexpr std::size_t kItems = [] {
    std::size_t n = 0;
    for (const MenuDef& def : Defs) n += def.items.size();
    return n;
  }();
  MenuPack<std::size(Defs), kItems> pack;
  std::size_t next = 0;
  for (std::size_t m = 0; m < std::size(Defs); ++m) {
    const MenuDef& def = Defs[m];
    pack.menus[m] = {def.width, static_cast<std::int16_t>(next),
                     static_cast<std::int16_t>(def.items.size())};
    for (const MenuItemDef& record : def.items) pack.items[next++] = record;
  }
  return pack;
}

// Loads the bar text, one title hot letter per title and one menu per title
// (menu 1 first). Records beyond the tables' capacity are not loaded.
void LoadMenus(MenuTables& tables, std::string_view bar, std::span<const std::int16_t> title_hot,
               MenuSet menus);

// Where the bar lies and its colours.
struct MenuStyle {
  std::int16_t bar_row = 1;
  std::int16_t bar_column = 1;
  std::int16_t normal = kBarAttribute;         // bar, drop-down box and items
  std::int16_t hot = kHotAttribute;            // its low four bits colour the hot letters
  std::int16_t selected = kSelectedAttribute;  // highlighted title and item
  std::int16_t disabled = 7;                   // items that cannot be chosen
};

// Runs the menu once. start_menu is the title current at the start; menu is
// set to the title current at the end, whatever the way out. item in: 0, or
// negative to have the chosen item blink; out: the chosen item, or 0 (Esc, a
// refused or outside click, a separator, a title without items). The tables'
// marks change as the chosen item's mark says; the item texts come back
// trimmed and cut to what their field shows. mouse_enabled 0 makes no mouse
// call at all; close 1 closes the drop-down before returning; shadow is the
// drop-down's shadow code; sound 1 makes refused actions beep.
void PullDown(Machine& m, MenuTables& tables, const MenuStyle& style, int mouse_enabled, int close,
              int start_menu, int shadow, int sound, std::int16_t& menu, std::int16_t& item);

}  // namespace cv3
