#include "menu/pulldown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calc/calculator.h"
#include "toolkit/headless_run.h"
#include "toolkit/input.h"
#include "toolkit/video.h"

namespace cv3 {
namespace {

// The calculator's bar as it reads; the menus are the calculator's own.
constexpr std::string_view kCalcBar =
    " Standard\xFF"
    "Calculator   Base\xFF"
    "Conversions   Trigonometric\xFF"
    "Calculator        Exit ";

// Where the calculator's titles lie: first letter, last letter, hot letter.
struct TitleCells {
  int first;
  int last;
  int hot;
};
constexpr TitleCells kCalcTitles[] = {{2, 20, 2}, {24, 39, 24}, {43, 66, 43}, {75, 78, 76}};

MenuTables CalcTables() {
  MenuTables t;
  LoadCalculatorMenus(t);
  return t;
}

constexpr int kBackground = 0x1E;  // the screen the caller leaves: yellow on blue
constexpr int kNormal = 112;
constexpr int kSelected = 7;
constexpr int kHotOnNormal = 124;
constexpr int kHotOnSelected = 12;

enum class Activation { kDirect, kMenuLoop };

struct Call {
  Activation activation = Activation::kDirect;
  int mouse_enabled = 1;
  int close = 1;
  int start_menu = 1;
  std::int16_t item = 0;
  int shadow = 4;
  MenuStyle style{};
  // Runs after the screen is cleared, before the call.
  std::function<void(Machine&)> prepare = nullptr;
};

struct Outcome {
  HeadlessResult run;
  bool returned = false;
  std::int16_t menu = -1;
  std::int16_t item = -1;
  int buttons_after = -1;  // mouse buttons down when the call returned
  MenuTables tables;
};

// Waits as the menu programs' loops do: for Alt held or the left button alone
// on row 1, then empties the key buffer.
void WaitForActivation(Machine& m) {
  for (;;) {
    std::int16_t a = 3, b = 0, c = 0, d = 0;
    MouseDriver(m, a, b, c, d, 1);
    if ((b == 1 && d / 8 + 1 == 1) || AltHeld(m)) {
      FlushKeys(m);
      return;
    }
    m.pc.WaitInput(-1, WaitKind::kIdle);
  }
}

void ClearToBlue(Machine& m) {
  m.console.SetColor(14, 1);
  m.console.ClearScreen();
  MouseOn(m);
}

Outcome RunMenu(const MenuTables& tables, Script script, const Call& call = {}) {
  Outcome out;
  out.tables = tables;
  out.run = RunHeadless(std::move(script), [&](Machine& m) {
    ClearToBlue(m);
    if (call.prepare) call.prepare(m);
    if (call.activation == Activation::kMenuLoop) WaitForActivation(m);
    std::int16_t menu = static_cast<std::int16_t>(call.start_menu);
    std::int16_t item = call.item;
    PullDown(m, out.tables, call.style, call.mouse_enabled, call.close, menu, call.shadow, 1, menu,
             item);
    out.returned = true;
    out.buttons_after = m.pc.mouse.buttons();
    out.menu = menu;
    out.item = item;
  });
  return out;
}

bool Beeped(const HeadlessResult& r) {
  return std::any_of(r.tones.begin(), r.tones.end(),
                     [](const Tone& t) { return t.frequency == 700 || t.frequency == 880; });
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The user holds each state a moment, as a hand does: a key typed within the
// same instant as an Alt prefix would make an Alt combination of it.
constexpr int kHold = 60;

// A click with the hand's pauses: press, hold, release, hold.
Script& Tap(Script& s, int col, int row, std::uint8_t button = 0) {
  return s.Press(col, row, button).Wait(kHold).Release(col, row, button).Wait(kHold);
}

// A way through the menu for tables of cases.
struct Way {
  const char* name;
  std::function<void(Script&)> steps;
  int start = 1;
  int item = 0;
};

std::string WayName(const ::testing::TestParamInfo<Way>& info) { return info.param.name; }

TEST(MenuTables, LoadMenusFillsTheTablesFromOne) {
  const MenuTables t = CalcTables();
  EXPECT_EQ(t.bar, kCalcBar);
  EXPECT_EQ(t.title_hot[4], 2);
  EXPECT_EQ(t.counts[1], 3);
  EXPECT_EQ(t.counts[3], 9);
  EXPECT_EQ(t.counts[5], 0);
  EXPECT_EQ(t.widths[2], 13);
  EXPECT_EQ(t.texts[3][6], "Square Root");
  EXPECT_EQ(t.item_hot[3][6], 2);
  EXPECT_EQ(t.texts[4][2], "~");
  EXPECT_EQ(t.enabled[4][2], 0);
  EXPECT_EQ(t.item_hot[4][5], 9);
  EXPECT_EQ(t.texts[1][0], "");  // index 0 stays unused
  EXPECT_EQ(t.texts[1][4], "");
}

// --- The bar ----------------------------------------------------------------

struct BarCase {
  int start;
  bool right;
  int expected;
};

class BarArrows : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarArrows, MoveTheHighlightWithWrapAndColourTheHotLetters) {
  const BarCase c = GetParam();
  Script s;
  (c.right ? s.Right() : s.Left()).Esc();
  const Outcome o = RunMenu(CalcTables(), s, Call{.start_menu = c.start});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, c.expected);
  EXPECT_EQ(o.item, 0);
  EXPECT_FALSE(Beeped(o.run));  // Esc on the bar alone does not beep
  EXPECT_EQ(o.run.Text(1, 1, 79), kCalcBar);
  EXPECT_EQ(o.run.Attr(1, 80), kBackground);
  for (int t = 1; t <= 4; ++t) {
    const TitleCells& cells = kCalcTitles[t - 1];
    const bool current = t == c.expected;
    for (int col = cells.first - 1; col <= cells.last + 1; ++col) {
      const int want = col == cells.hot ? (current ? kHotOnSelected : kHotOnNormal)
                                        : (current ? kSelected : kNormal);
      EXPECT_EQ(o.run.Attr(1, col), want) << "title " << t << " column " << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BarArrows,
                         ::testing::Values(BarCase{4, true, 1}, BarCase{1, false, 4},
                                           BarCase{2, true, 3}, BarCase{3, false, 2}),
                         [](const ::testing::TestParamInfo<BarCase>& info) {
                           return "FromTitle" + std::to_string(info.param.start) +
                                  (info.param.right ? "Right" : "Left");
                         });

TEST(PullDown, LastTitleOfTheBarWithoutTrailingBlank) {
  static constexpr MenuItemDef kFile[] = {{"Open", 1, 1, 0}};
  static constexpr MenuDef kMenuDefs[] = {{8, kFile}, {0, {}}};
  static constexpr auto kMenus = PackMenus<kMenuDefs>();
  static constexpr std::int16_t kHot[] = {1, 1};
  MenuTables t;
  LoadMenus(t, " File Quit", kHot, kMenus);
  const auto marker = [](Machine& m) { FastPrint(m, "#", 1, 11, 0x4F); };

  // Quit current: its highlight is the blank before it and its four letters.
  Outcome o = RunMenu(t, Script(), Call{.start_menu = 2, .prepare = marker});
  EXPECT_FALSE(o.returned);
  EXPECT_EQ(o.run.Text(1, 1, 11), " File Quit#");
  EXPECT_EQ(o.run.Attr(1, 6), kSelected);
  EXPECT_EQ(o.run.Attr(1, 7), kHotOnSelected);
  EXPECT_EQ(o.run.Attr(1, 10), kSelected);
  EXPECT_EQ(o.run.Attr(1, 11), 0x4F);

  // Right wraps to File and writes Quit back in the normal colour.
  o = RunMenu(t, Script().Right(), Call{.start_menu = 2, .prepare = marker});
  EXPECT_EQ(o.run.Attr(1, 1), kSelected);
  EXPECT_EQ(o.run.Attr(1, 2), kHotOnSelected);
  EXPECT_EQ(o.run.Attr(1, 6), kSelected);  // the blank after File is its own too
  EXPECT_EQ(o.run.Attr(1, 7), kHotOnNormal);
  EXPECT_EQ(o.run.Attr(1, 8), kNormal);
  EXPECT_EQ(o.run.Attr(1, 10), kNormal);
  EXPECT_EQ(o.run.Text(1, 11, 1), "#");
  EXPECT_EQ(o.run.Attr(1, 11), 0x4F);
}

// --- Drop-downs -------------------------------------------------------------

struct GeometryCase {
  int menu;
  int left;
  int right;
  int bottom;
  std::string first_item;
  int hot_column;
};

class DropDownGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(DropDownGeometry, BoxUnderItsTitleAndNeverPastColumn78) {
  const GeometryCase c = GetParam();
  const Outcome o = RunMenu(CalcTables(), Script().Enter(), Call{.start_menu = c.menu});
  ASSERT_FALSE(o.returned);  // still open when the script ran out
  EXPECT_EQ(o.run.Char(2, c.left), 218);
  EXPECT_EQ(o.run.Char(2, c.right), 191);
  EXPECT_EQ(o.run.Char(c.bottom, c.left), 192);
  EXPECT_EQ(o.run.Char(c.bottom, c.right), 217);
  EXPECT_EQ(o.run.Attr(2, c.left), kNormal);
  // Items start one column inside the frame, with one leading blank.
  EXPECT_EQ(o.run.Text(3, c.left + 1, static_cast<int>(c.first_item.size()) + 1),
            " " + c.first_item);
  EXPECT_EQ(o.run.Attr(3, c.left + 1), kSelected);  // item 1 highlighted
  EXPECT_EQ(o.run.Attr(3, c.hot_column), kHotOnSelected);
  // Opening a drop-down turns the bar's hot letters plain.
  for (const TitleCells& t : kCalcTitles) {
    EXPECT_NE(o.run.Attr(1, t.hot), kHotOnNormal);
    EXPECT_NE(o.run.Attr(1, t.hot), kHotOnSelected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropDownGeometry,
                         ::testing::Values(GeometryCase{1, 1, 23, 6, "Standard Calculator", 3},
                                           GeometryCase{2, 23, 37, 8, "Hexadecimal", 25},
                                           GeometryCase{3, 42, 63, 12, "Arctangent", 44},
                                           // 74 + 21 + 1 would end at 96: moved 18 columns left.
                                           GeometryCase{4, 56, 78, 8, "Exit To DOS", 66}),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                           return "Menu" + std::to_string(info.param.menu);
                         });

TEST(PullDown, SeparatorsJoinTheFrameInTheNormalColour) {
  // A disabled colour of its own shows that separators never take it.
  const Outcome o = RunMenu(CalcTables(), Script().Enter(),
                            Call{.start_menu = 4, .style = MenuStyle{.disabled = 0x78}});
  for (int row : {4, 6}) {
    EXPECT_EQ(o.run.Text(row, 56, 23), "\xC3" + Repeat('\xC4', 21) + "\xB4");
    for (int col = 56; col <= 78; ++col) EXPECT_EQ(o.run.Attr(row, col), kNormal) << col;
  }
  EXPECT_EQ(o.run.Text(5, 57, 20), " Exit To Conversions");
  EXPECT_EQ(o.run.Attr(5, 66), kHotOnNormal);  // the C of the item not highlighted
}

struct ItemKeysCase {
  int menu;
  std::string moves;  // D down, U up
  int expected;
};

class ItemKeys : public ::testing::TestWithParam<ItemKeysCase> {};

TEST_P(ItemKeys, DownAndUpSkipSeparatorsAndWrap) {
  const ItemKeysCase c = GetParam();
  Script s;
  s.Enter();
  for (char k : c.moves) k == 'D' ? s.Down() : s.Up();
  s.Enter();
  const Outcome o = RunMenu(CalcTables(), s, Call{.start_menu = c.menu});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, c.menu);
  EXPECT_EQ(o.item, c.expected);
  EXPECT_FALSE(Beeped(o.run));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemKeys,
    ::testing::Values(ItemKeysCase{1, "D", 3}, ItemKeysCase{1, "DD", 1}, ItemKeysCase{1, "U", 3},
                      ItemKeysCase{2, "DD", 5}, ItemKeysCase{2, "DDD", 1}, ItemKeysCase{2, "U", 5},
                      ItemKeysCase{2, "UU", 3}, ItemKeysCase{4, "DU", 1},
                      ItemKeysCase{3, "DDDDDDDDD", 1}, ItemKeysCase{3, "UUU", 7}),
    [](const ::testing::TestParamInfo<ItemKeysCase>& info) {
      return "Menu" + std::to_string(info.param.menu) + "Keys" + info.param.moves;
    });

TEST(PullDown, RightWithADropDownOpenOpensTheNextOne) {
  const Outcome o = RunMenu(CalcTables(), Script().Enter().Down().Right().Down().Enter());
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 2);
  EXPECT_EQ(o.item, 3);  // item 1 again, then one down past the separator
}

TEST(PullDown, AShadowOverTheBarDoesNotUndoTheNewTitle) {
  // Shadow 3 lies on the row above the box, the bar row; closing the old
  // drop-down brings back what it saved of the bar.
  const Outcome o = RunMenu(CalcTables(), Script().Enter().Right(), Call{.shadow = 3});
  ASSERT_FALSE(o.returned);
  EXPECT_EQ(o.run.Attr(1, 23), kSelected);
  EXPECT_EQ(o.run.Attr(1, 24), kSelected);
  for (int col = 1; col <= 21; ++col) EXPECT_EQ(o.run.Attr(1, col), kNormal) << col;
  EXPECT_EQ(o.run.Attr(1, 25), 8);  // the new box's shadow
  EXPECT_EQ(o.run.Char(2, 23), 218);
}

// --- Letters ----------------------------------------------------------------

struct AltCase {
  const char* name;
  std::function<void(Script&)> type;
};

class AltLetter : public ::testing::TestWithParam<AltCase> {};

TEST_P(AltLetter, OpensTheTitleWithThatHotLetter) {
  Script s;
  GetParam().type(s);
  // Script ends with the drop-down open.
  Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
  ASSERT_FALSE(o.returned);
  EXPECT_EQ(o.run.Attr(1, 23), kSelected);  // Base highlighted
  EXPECT_EQ(o.run.Attr(1, 1), kNormal);
  EXPECT_EQ(o.run.Char(2, 23), 218);
  EXPECT_EQ(o.run.Text(3, 24, 12), " Hexadecimal");
  EXPECT_EQ(o.run.Attr(3, 24), kSelected);

  Script chosen;
  GetParam().type(chosen);
  chosen.Enter();
  o = RunMenu(CalcTables(), chosen, Call{.activation = Activation::kMenuLoop});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 2);
  EXPECT_EQ(o.item, 1);
  EXPECT_FALSE(Beeped(o.run));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AltLetter,
    ::testing::Values(AltCase{"KittyHeld",
                              [](Script& s) { s.AltDown().Wait(kHold).AltKey('b').Wait(kHold); }},
                      AltCase{"KittyHeldCapital",
                              [](Script& s) { s.AltDown().Wait(kHold).AltKey('B').Wait(kHold); }},
                      AltCase{"EscPrefixed", [](Script& s) { s.AltPrefixed('b').Wait(kHold); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PullDown, LettersTypedRightAfterAltOpenTheTitleAndChooseTheItem) {
  // No pause anywhere: the letters are in before the menu reads the mouse.
  for (const auto& type : std::vector<std::function<void(Script&)>>{
           [](Script& s) { s.AltPrefixed('b').Key('o'); },
           [](Script& s) { s.AltDown().AltKey('b').AltKey('o'); }}) {
    Script s;
    type(s);
    const Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
    ASSERT_TRUE(o.returned);
    EXPECT_EQ(o.menu, 2);
    EXPECT_EQ(o.item, 3);
    EXPECT_FALSE(Beeped(o.run));
  }
}

struct LetterCase {
  int menu;
  char letter;
  int expected;
};

class ItemLetter : public ::testing::TestWithParam<LetterCase> {};

TEST_P(ItemLetter, ChoosesTheItemAtOnceIgnoringCase) {
  const LetterCase c = GetParam();
  const Outcome o = RunMenu(CalcTables(), Script().Enter().Key(static_cast<std::uint8_t>(c.letter)),
                            Call{.start_menu = c.menu});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, c.menu);
  EXPECT_EQ(o.item, c.expected);
  EXPECT_FALSE(Beeped(o.run));
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemLetter,
                         ::testing::Values(LetterCase{1, 'f', 3}, LetterCase{2, 'O', 3},
                                           LetterCase{3, 'o', 2}, LetterCase{3, 'Q', 6},
                                           LetterCase{3, 'r', 9}, LetterCase{4, 'm', 5},
                                           LetterCase{4, 'c', 3}),
                         [](const ::testing::TestParamInfo<LetterCase>& info) {
                           return "Menu" + std::to_string(info.param.menu) + "Letter" +
                                  std::string(1, info.param.letter);
                         });

TEST(PullDown, AKeyWithoutACharacterMatchesNoHotLetter) {
  // Del's scan code is the code of S, Standard Calculator's hot letter.
  const Outcome o =
      RunMenu(CalcTables(), Script().Extended(scan::kDel).Esc(), Call{.start_menu = 2});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 2);
  EXPECT_EQ(o.item, 0);
  EXPECT_TRUE(Beeped(o.run));
}

TEST(PullDown, ALetterThatMatchesNothingBeepsAndStays) {
  // On the bar: no title starts with z; with a drop-down open: no item.
  Outcome o = RunMenu(CalcTables(), Script().Key('z').Key('t').Enter());
  ASSERT_TRUE(o.returned);
  EXPECT_TRUE(Beeped(o.run));
  EXPECT_EQ(o.menu, 3);
  EXPECT_EQ(o.item, 1);

  o = RunMenu(CalcTables(), Script().Enter().Key('x').Enter());
  ASSERT_TRUE(o.returned);
  EXPECT_TRUE(Beeped(o.run));
  EXPECT_EQ(o.menu, 1);
  EXPECT_EQ(o.item, 1);
  ASSERT_GE(o.run.tones.size(), 2u);
  EXPECT_EQ(o.run.tones[0].frequency, 700);
  EXPECT_EQ(o.run.tones[1].frequency, 880);
}

// --- Mouse ------------------------------------------------------------------

struct MouseCase {
  const char* name;
  std::function<void(Script&)> gesture;
  int menu;
  int item;
  bool beep;
};

class MouseGesture : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseGesture, EndsAsTheGestureSays) {
  const MouseCase& c = GetParam();
  Script s;
  c.gesture(s);
  const Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, c.menu);
  EXPECT_EQ(o.item, c.item);
  EXPECT_EQ(Beeped(o.run), c.beep);
  EXPECT_EQ(o.buttons_after, 0);  // it waits until the hand lets go
  // Closed before returning: what lay under the drop-down is back.
  EXPECT_EQ(o.run.Char(2, 23), ' ');
  EXPECT_EQ(o.run.Attr(3, 30), kBackground);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseGesture,
    ::testing::Values(
        MouseCase{"PressDragRelease",
                  [](Script& s) {
                    s.Press(26, 1).Wait(kHold).Move(26, 3).Wait(kHold).Move(26, 5).Wait(kHold);
                    s.Release(26, 5);
                  },
                  2, 3, false},
        MouseCase{"ReleaseWithoutMotionReport",
                  [](Script& s) { s.Press(26, 1).Wait(kHold).Release(26, 7); }, 2, 5, false},
        MouseCase{"DragOutsideAndBack",
                  [](Script& s) {
                    s.Press(26, 1).Wait(kHold).Move(60, 20).Wait(kHold).Move(26, 5).Wait(kHold);
                    s.Release(26, 5);
                  },
                  2, 3, false},
        MouseCase{
            "ReleaseOnASeparator",
            [](Script& s) { s.Press(26, 1).Wait(kHold).Move(26, 4).Wait(kHold).Release(26, 4); }, 2,
            0, false},
        MouseCase{"ClickTitleThenClickItem", [](Script& s) { Tap(Tap(s, 26, 1), 30, 5); }, 2, 3,
                  false},
        MouseCase{"ClickOnTheOpenTitle", [](Script& s) { Tap(Tap(s, 26, 1), 30, 1); }, 2, 0, false},
        MouseCase{"ClickOnTheBlankBeforeTheTitle", [](Script& s) { Tap(s, 23, 1).Enter(); }, 2, 1,
                  false},
        MouseCase{"PressOutsideAfterARelease",
                  [](Script& s) {
                    Tap(s, 26, 1).Press(60, 20).Wait(kHold).Move(61, 20).Wait(kHold);
                    s.Move(62, 21).Wait(kHold).Release(62, 21);
                  },
                  2, 0, true},
        MouseCase{
            "ReleaseOutsideAfterTheDrag",
            [](Script& s) { s.Press(26, 1).Wait(kHold).Move(60, 20).Wait(kHold).Release(60, 20); },
            2, 0, true},
        MouseCase{"RightButton", [](Script& s) { Tap(Tap(s, 26, 1), 30, 5, 2); }, 2, 0, true},
        MouseCase{"DragAlongTheBarToAnotherTitle",
                  [](Script& s) {
                    s.Press(26, 1).Wait(kHold).Move(50, 1).Wait(kHold).Release(50, 1);
                    s.Wait(kHold).Down().Enter();
                  },
                  3, 2, false},
        MouseCase{"PressAnotherTitleWhileOpen", [](Script& s) { Tap(Tap(s, 5, 1), 45, 1).Enter(); },
                  3, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PullDown, EscTypedWithTheChoosingReleaseCancelsTheChoice) {
  // The release on Octal and the key come in together: the release chooses,
  // and the key read in that pass is what the end looks at.
  struct Case {
    std::uint8_t key;
    int item;
  };
  for (const Case c : {Case{27, 0}, Case{'h', 3}}) {
    InputEvent release;
    release.type = EventType::kMouse;
    release.action = MouseAction::kRelease;
    release.col = 30;
    release.row = 5;
    InputEvent key;
    key.ch = c.key;
    Script s;
    Tap(s, 26, 1).Press(30, 5).Wait(kHold).Events({release, key});
    const Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
    ASSERT_TRUE(o.returned) << int{c.key};
    EXPECT_EQ(o.menu, 2) << int{c.key};
    EXPECT_EQ(o.item, c.item) << int{c.key};
    EXPECT_FALSE(Beeped(o.run)) << int{c.key};
  }
}

TEST(PullDown, HighlightFollowsThePointerWhileTheButtonIsHeld) {
  Script s;
  s.Press(26, 1).Wait(kHold).Move(26, 5).Wait(kHold).Move(26, 6).Wait(kHold);
  s.Move(26, 7).Wait(kHold);
  const Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
  ASSERT_FALSE(o.returned);  // the button is still down
  EXPECT_EQ(o.run.Attr(3, 24), kNormal);
  EXPECT_EQ(o.run.Attr(5, 24), kNormal);  // Octal left behind
  EXPECT_EQ(o.run.Attr(5, 25), kHotOnNormal);
  EXPECT_EQ(o.run.Attr(7, 24), kSelected);  // Binary under the pointer
  EXPECT_EQ(o.run.Attr(7, 25), kHotOnSelected);
  // The separator the pointer passed is never rewritten.
  EXPECT_EQ(o.run.Text(6, 23, 15), "\xC3" + Repeat('\xC4', 13) + "\xB4");
  for (int col = 23; col <= 37; ++col) EXPECT_EQ(o.run.Attr(6, col), kNormal) << col;
}

TEST(PullDown, PressingTheOpenTitleTakesTheHighlightAway) {
  Script s;
  Tap(s, 26, 1).Press(26, 1).Wait(kHold);
  const Outcome o = RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop});
  ASSERT_FALSE(o.returned);
  EXPECT_EQ(o.run.Char(2, 23), 218);  // still open while the button is down
  EXPECT_EQ(o.run.Attr(3, 24), kNormal);
  EXPECT_EQ(o.run.Attr(3, 25), kHotOnNormal);
}

TEST(PullDown, PressOnAnotherTitleStartsItsDropDownWithoutAHighlight) {
  // Item 3 is current in the first drop-down; in the new one the pointer
  // reaching item 3 must still highlight it.
  Script s;
  s.Enter().Down().Wait(kHold).Press(26, 1).Wait(kHold).Move(26, 5).Wait(kHold);
  const Outcome o = RunMenu(CalcTables(), s);
  ASSERT_FALSE(o.returned);
  EXPECT_EQ(o.run.Attr(3, 24), kNormal);
  EXPECT_EQ(o.run.Attr(5, 24), kSelected);
  EXPECT_EQ(o.run.Attr(5, 25), kHotOnSelected);
}

TEST(PullDown, MouseEnabledZeroIgnoresTheMouseEvenWhenAClickCalled) {
  Script s;
  Tap(Tap(s, 26, 1), 45, 1).Esc();
  const Outcome o =
      RunMenu(CalcTables(), s, Call{.activation = Activation::kMenuLoop, .mouse_enabled = 0});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 1);
  EXPECT_EQ(o.item, 0);
  // Started as from the keyboard: the start title with coloured hot letters.
  EXPECT_EQ(o.run.Attr(1, 1), kSelected);
  EXPECT_EQ(o.run.Attr(1, 2), kHotOnSelected);
  EXPECT_EQ(o.run.Attr(1, 24), kHotOnNormal);
  EXPECT_EQ(o.run.Attr(1, 42), kNormal);
  EXPECT_EQ(o.run.Char(2, 23), ' ');
}

// --- Esc, titles without items ---------------------------------------------

TEST(PullDown, EscKeepsTheTitleForTheNextCall) {
  std::int16_t first_menu = -1, first_item = -1, second_menu = -1, second_item = -1;
  MenuTables t = CalcTables();
  const HeadlessResult r =
      RunHeadless(Script().Right().Right().Esc().Enter().Enter(), [&](Machine& m) {
        ClearToBlue(m);
        std::int16_t menu = 1, item = 0;
        PullDown(m, t, MenuStyle{}, 1, 1, menu, 4, 1, menu, item);
        first_menu = menu;
        first_item = item;
        item = 0;
        PullDown(m, t, MenuStyle{}, 1, 1, menu, 4, 1, menu, item);
        second_menu = menu;
        second_item = item;
      });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(first_menu, 3);
  EXPECT_EQ(first_item, 0);
  EXPECT_EQ(second_menu, 3);
  EXPECT_EQ(second_item, 1);
  // The caller's texts come back as they were given.
  const MenuTables loaded = CalcTables();
  EXPECT_EQ(t.texts, loaded.texts);
  EXPECT_EQ(t.marks, loaded.marks);
}

TEST(PullDown, EscWithADropDownOpenClosesItAndBeeps) {
  const Outcome o = RunMenu(CalcTables(), Script().Enter().Down().Esc());
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 1);
  EXPECT_EQ(o.item, 0);
  EXPECT_TRUE(Beeped(o.run));
  EXPECT_EQ(o.run.Char(2, 1), ' ');
  EXPECT_EQ(o.run.Attr(5, 5), kBackground);
  EXPECT_EQ(o.run.Attr(1, 1), kSelected);  // the bar is left as it was
}

class TitleWithoutItems : public ::testing::TestWithParam<Way> {};

TEST_P(TitleWithoutItems, IsChosenWithItemZero) {
  static constexpr MenuItemDef kFile[] = {{"Open", 1, 1, 0}, {"Save", 1, 1, 0}};
  static constexpr MenuDef kMenuDefs[] = {{8, kFile}, {0, {}}};
  static constexpr auto kMenus = PackMenus<kMenuDefs>();
  static constexpr std::int16_t kHot[] = {1, 1};
  MenuTables t;
  LoadMenus(t, " File Quit", kHot, kMenus);
  Script s;
  GetParam().steps(s);
  const Outcome o =
      RunMenu(t, s, Call{.activation = Activation::kMenuLoop, .start_menu = GetParam().start});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.menu, 2);
  EXPECT_EQ(o.item, 0);
  EXPECT_FALSE(Beeped(o.run));
  // No box for Quit, and File's is gone.
  for (int col = 1; col <= 12; ++col) EXPECT_EQ(o.run.Attr(2, col), kBackground) << col;
}

// Alt+Enter and the like reach the engine as plain keys once it runs.
INSTANTIATE_TEST_SUITE_P(
    Ways, TitleWithoutItems,
    ::testing::Values(Way{"Enter", [](Script& s) { s.AltPrefixed(13); }, 2},
                      Way{"HotLetter", [](Script& s) { s.AltPrefixed('q'); }},
                      Way{"RightFromAnOpenDropDown",
                          [](Script& s) { s.AltPrefixed('f').Wait(kHold).Right().Enter(); }},
                      Way{"ClickOnItsLastLetter", [](Script& s) { Tap(s, 10, 1); }}),
    WayName);

// --- Item texts, disabled items, marks ---------------------------------------

constexpr MenuItemDef kOptionItems[] = {{"   Padded  ", 1, 1, 0},
                                        {"~", 0, 0, 0},
                                        {"Greyed", 1, 0, 0},
                                        {"Checked", 1, 1, 1},
                                        {"A very long item text", 3, 1, 0}};
constexpr MenuDef kOptionMenuDefs[] = {{12, kOptionItems}};
constexpr auto kOptionMenus = PackMenus<kOptionMenuDefs>();
constexpr std::int16_t kOptionHot[] = {1};
constexpr int kOptionDisabled = 0x78;

MenuTables OptionTables() {
  MenuTables t;
  LoadMenus(t, " Options", kOptionHot, kOptionMenus);
  return t;
}

TEST(PullDown, ItemsShowInTheirFieldAndColour) {
  const Outcome o = RunMenu(OptionTables(), Script().Enter(),
                            Call{.style = MenuStyle{.disabled = kOptionDisabled}});
  ASSERT_FALSE(o.returned);
  // Leading blanks become exactly one; the field is the menu's width.
  EXPECT_EQ(o.run.Text(3, 2, 12), " Padded     ");
  EXPECT_EQ(o.run.Attr(3, 13), kSelected);
  EXPECT_EQ(o.run.Attr(3, 3), kHotOnSelected);
  EXPECT_EQ(o.run.Text(4, 1, 14), "\xC3" + Repeat('\xC4', 12) + "\xB4");
  // A disabled item: its colour throughout, no hot letter.
  EXPECT_EQ(o.run.Text(5, 2, 12), " Greyed     ");
  for (int col = 2; col <= 13; ++col) EXPECT_EQ(o.run.Attr(5, col), kOptionDisabled) << col;
  // A positive mark: the bullet in the leading blank's place.
  EXPECT_EQ(o.run.Text(6, 2, 12),
            "\x07"
            "Checked    ");
  EXPECT_EQ(o.run.Attr(6, 3), kHotOnNormal);
  // Cut to width - 1 characters; the hot letter counts within the text.
  EXPECT_EQ(o.run.Text(7, 2, 12), " A very long");
  EXPECT_EQ(o.run.Char(7, 14), 179);
  EXPECT_EQ(o.run.Attr(7, 5), kHotOnNormal);
  EXPECT_EQ(o.run.Attr(7, 4), kNormal);
}

TEST(PullDown, TextsComeBackTrimmedAndCut) {
  const Outcome o = RunMenu(OptionTables(), Script().Enter().Esc());
  ASSERT_TRUE(o.returned);
  const auto& texts = o.tables.texts[1];
  EXPECT_EQ(texts[1], "Padded");
  EXPECT_EQ(texts[2], "~");
  EXPECT_EQ(texts[3], "Greyed");
  EXPECT_EQ(texts[4], "Checked");
  EXPECT_EQ(texts[5], "A very long");
  EXPECT_EQ(o.tables.enabled[1][2], 1);  // a separator can never be refused
  EXPECT_EQ(o.tables.marks[1][4], 1);    // Esc changes no mark
}

class DisabledItem : public ::testing::TestWithParam<Way> {};

TEST_P(DisabledItem, IsRefusedWithABeep) {
  Script s;
  GetParam().steps(s);
  const Outcome o = RunMenu(OptionTables(), s, Call{.activation = Activation::kMenuLoop});
  ASSERT_TRUE(o.returned);
  EXPECT_EQ(o.item, GetParam().item);
  EXPECT_TRUE(Beeped(o.run));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DisabledItem,
    ::testing::Values(
        Way{"Enter", [](Script& s) { s.AltPrefixed(13).Wait(kHold).Down().Enter().Up().Enter(); },
            1, 1},
        Way{"HotLetter", [](Script& s) { s.AltPrefixed(13).Wait(kHold).Key('g').Key('c'); }, 1, 4},
        Way{"Release", [](Script& s) { Tap(Tap(Tap(s, 3, 1), 5, 5), 5, 7); }, 1, 5}),
    WayName);

struct MarkCase {
  char letter;
  std::array<std::int16_t, 5> marks;
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, ChoosingAnItemChangesItsMark) {
  static constexpr MenuItemDef kView[] = {{"Alpha", 1, 1, -2},
                                          {"Beta", 1, 1, 2},
                                          {"Gamma", 1, 1, -2},
                                          {"Check", 1, 1, 1},
                                          {"Other", 1, 1, -1}};
  static constexpr MenuDef kMenuDefs[] = {{10, kView}};
  static constexpr auto kMenus = PackMenus<kMenuDefs>();
  static constexpr std::int16_t kHot[] = {1};
  MenuTables t;
  LoadMenus(t, " View", kHot, kMenus);
  const MarkCase c = GetParam();
  Script s;
  s.Enter();
  c.letter == 27 ? s.Esc() : s.Key(static_cast<std::uint8_t>(c.letter));
  const Outcome o = RunMenu(t, s);
  ASSERT_TRUE(o.returned);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(o.tables.marks[1][i], c.marks[i - 1]) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, Marks,
                         ::testing::Values(
                             // A radio item turns the other positive marks of its menu negative.
                             MarkCase{'a', {2, -2, -2, -1, -1}}, MarkCase{'g', {-2, -2, 2, -1, -1}},
                             // A radio item already on stays on, and changes nothing else.
                             MarkCase{'b', {-2, 2, -2, 1, -1}},
                             // Check boxes flip.
                             MarkCase{'c', {-2, 2, -2, -1, -1}}, MarkCase{'o', {-2, 2, -2, 1, 1}},
                             // Nothing chosen, nothing changed.
                             MarkCase{27, {-2, 2, -2, 1, -1}}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                           return info.param.letter == 27
                                      ? std::string("Esc")
                                      : "Letter" + std::string(1, info.param.letter);
                         });

// --- Blink ------------------------------------------------------------------

TEST(PullDown, BlinkOnRequestOnlyForAChosenItem) {
  struct Case {
    std::int16_t item_in;
    bool choose;
    bool blinks;
  };
  for (const Case c : {Case{-1, true, true}, Case{0, true, false}, Case{-1, false, false}}) {
    Script s;
    c.choose ? s.Enter().Enter() : s.Esc();
    const Outcome o = RunMenu(CalcTables(), s, Call{.close = 0, .item = c.item_in});
    ASSERT_TRUE(o.returned);
    EXPECT_EQ(o.item, c.choose ? 1 : 0);
    // Six waits of up to a clock tick each; the first may end at the next tick.
    const auto five_ticks = static_cast<std::int64_t>(5 * 1000 / kTicksPerSecond);
    if (c.blinks) {
      EXPECT_GE(o.run.elapsed_ms, five_ticks) << c.item_in;
      EXPECT_EQ(o.run.Attr(3, 2), kSelected);  // it ends highlighted
    } else {
      EXPECT_LT(o.run.elapsed_ms, 55) << c.item_in;
    }
  }
}

}  // namespace
}  // namespace cv3
