#include "conversions/conversions.h"

#include <array>
#include <cstddef>
#include <utility>

#include "conversions/convert.h"
#include "conversions/units.h"
#include "frame/menuprog.h"

namespace cv3 {

namespace {

// Three blanks between the category titles; "Exit" at column 76, as in the
// other programs' bars.
constexpr std::string_view kBar =
    " Length   Area   Volume   Weight   Temperature   Speed   Pressure   Energy Exit ";
static_assert(kBar.size() == 80 && kBar.substr(75, 4) == "Exit");
constexpr std::size_t kCategoryCount = 8;
constexpr std::array<std::int16_t, kCategoryCount + 1> kTitleHot = {1, 1, 1, 1, 1, 1, 1, 1, 2};

constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Calculator", 9, 1, 0},
                                     {"~", 0, 0, 0},
                                     {"Exit To Main", 9, 1, 0}};
// The category titles have no items: leaving the engine on one, whatever the
// way, starts its screen.
constexpr MenuDef kMenuDefs[] = {{0, {}}, {0, {}}, {0, {}}, {0, {}},        {0, {}},
                                 {0, {}}, {0, {}}, {0, {}}, {20, kExitMenu}};
constexpr auto kMenus = PackMenus<kMenuDefs>();
constexpr std::int16_t kExitMenuNumber = kCategoryCount + 1;

// A conversion returns into the running loop; the title current at the
// choice stays current.
template <std::size_t I>
Next Convert(Machine& m, NoState&, const MenuChoice&) {
  ConversionScreen(m, UnitCategories()[I]);
  return kStay;
}

// The exits hand over as the calculator's do: the bar and the last row stay.
constexpr Next ToSibling(Sibling s) { return HandOver(s, ScreenReset::kWipeWorkArea); }

template <std::size_t... I>
constexpr std::array<DispatchRow<NoState>, kCategoryCount + 3> MakeDispatch(
    std::index_sequence<I...>) {
  return {{
      {static_cast<std::int16_t>(I + 1), kAnyItem, Convert<I>}...,
      {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To DOS"), nullptr, kToShell},
      {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To Calculator"), nullptr,
       ToSibling(Sibling::kCalculator)},
      {kExitMenuNumber, ItemNumber(kMenus, kExitMenuNumber, "Exit To Main"), nullptr,
       ToSibling(Sibling::kMainMenu)},
  }};
}
constexpr auto kDispatch = MakeDispatch(std::make_index_sequence<kCategoryCount>());

constexpr MenuProgram<NoState> kConversions = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void LoadConversionsMenus(MenuTables& tables) { LoadProgramMenus(kConversions, tables); }

void RunConversions(Machine& m) { RunMenuProgram(m, kConversions); }

}  // namespace cv3
