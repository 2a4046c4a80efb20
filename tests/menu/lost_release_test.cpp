// A terminal that loses a release report: the press comes and its release
// never does. Every wait for the buttons to go up ends on a key, a
// focus-out or a new press instead, so the program still hears the keyboard.
#include <gtest/gtest.h>

#include "menu/pulldown.h"
#include "toolkit/headless_run.h"
#include "toolkit/input.h"

namespace cv3 {
namespace {

constexpr std::string_view kBar = " File   Exit ";
constexpr std::int16_t kTitleHot[] = {1, 2};
constexpr MenuItemDef kFileItems[] = {{"Open", 1, 1, 0}, {"Close", 1, 1, 0}};
constexpr MenuItemDef kExitItems[] = {{"Exit To DOS", 9, 1, 0}};
constexpr MenuDef kMenuDefs[] = {{10, kFileItems}, {15, kExitItems}};
constexpr auto kMenus = PackMenus<kMenuDefs>();

InputEvent FocusOut() { return EventOf(EventType::kFocusOut); }

TEST(LostRelease, ThePullDownMenusStillHearTheKeyboard) {
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      // Pressed on the bar's first title, the release lost, then Esc.
      {"a key", Script().Press(3, 1).Wait(200).Esc()},
      {"a focus-out", Script().Press(3, 1).Wait(200).Events({FocusOut()}).Esc()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int16_t menu = 1, item = -1;
    int buttons_after = -1;
    MenuTables t;
    LoadMenus(t, kBar, kTitleHot, kMenus);
    const HeadlessResult r = RunHeadless(c.script, [&](Machine& m) {
      m.console.ClearScreen();
      // As the menu loop calls it: the mouse on the bar with a button down.
      m.pc.WaitInput(-1, WaitKind::kInput);
      PullDown(m, t, MenuStyle{}, 1, 1, menu, 4, 1, menu, item);
      buttons_after = m.pc.mouse.buttons();
    });
    // The call came back: it did not wait for a release that never comes.
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_EQ(item, 0);
    // And the menu loop that called it does not take the button for held.
    EXPECT_EQ(buttons_after, 0);
  }
}

TEST(LostRelease, ATimedWaitForAKeyOrAClickEndsOnAKeyAFocusOutOrANewPress) {
  const InputEvent focus_out = FocusOut();
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"a key", Script().Press(30, 12).Wait(100).Key('k')},
      {"a focus-out", Script().Press(30, 12).Wait(100).Events({focus_out})},
      {"a new press", Script().Press(30, 12).Wait(100).Press(31, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int16_t value = 0;
    const HeadlessResult r = RunHeadless(c.script, [&](Machine& m) { WaitKeyOrMouse(m, value); });
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_EQ(value, 512 + 1);  // the click that was pressed
  }
  // A later stray release is harmless: the next wait still takes a key.
  std::int16_t first = 0, second = 0;
  const HeadlessResult r = RunHeadless(
      Script().Press(30, 12).Key('a').Release(30, 12).Wait(100).Key('b'), [&](Machine& m) {
        WaitKeyOrMouse(m, first);
        WaitKeyOrMouse(m, second);
      });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(first, 512 + 1);
  EXPECT_EQ(second, 'b');
}

}  // namespace
}  // namespace cv3
