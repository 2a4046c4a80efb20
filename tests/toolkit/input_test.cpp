#include "toolkit/input.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

InputEvent MouseAt(MouseAction action, std::uint8_t button) {
  return MouseEvent(action, 30, 12, button);
}

TEST(WaitKeyOrMouse, Results) {
  struct Case {
    const char* name;
    Script script;
    int expected;
    std::int64_t min_elapsed_ms;
  };
  const Case kCases[] = {
      {"key", Script().Key('a'), 'a', 0},
      {"Esc", Script().Esc(), 27, 0},
      {"extended key", Script().Right(), 256 + 77, 0},
      {"code 255", Script().Key(255), 255, 0},
      // Held for a while: the result waits for the buttons to come up.
      {"both buttons",
       Script()
           .Events({MouseAt(MouseAction::kPress, 0), MouseAt(MouseAction::kPress, 2)})
           .Wait(500)
           .Release(30, 12, 0)
           .Release(30, 12, 2),
       512 + 3, 500},
      {"right button", Script().Press(30, 12, 2).Wait(200).Release(30, 12, 2), 512 + 2, 200},
      // The buttons seen first count, not those added while held.
      {"left then right",
       Script().Press(30, 12, 0).Wait(100).Press(30, 12, 2).Release(30, 12, 0).Release(30, 12, 2),
       512 + 1, 100},
      {"key after a pause", Script().Wait(60000).Key('k'), 'k', 60000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::int16_t value = 0;
    int buttons_after = -1;
    auto r = RunHeadless(c.script, [&](Machine& m) {
      WaitKeyOrMouse(m, value);
      buttons_after = m.pc.mouse.buttons();
    });
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_EQ(value, c.expected);
    EXPECT_GE(r.elapsed_ms, c.min_elapsed_ms);
    EXPECT_EQ(buttons_after, 0);
  }
}

TEST(WaitKeyOrMouse, LimitOfOneTickRunsOutAfterAboutOneTick) {
  std::int16_t value = 1;
  auto r = RunHeadless(Script(), [&](Machine& m) { WaitKeyOrMouse(m, value); });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(value, 0);
  EXPECT_GT(r.elapsed_ms, 0);
  EXPECT_LE(r.elapsed_ms, 55);  // 1/18.2 s, less what the start tick had already run
}

TEST(WaitKeyOrMouse, LimitCountsTicks) {
  // 36 ticks is about two seconds; a key after three seconds comes too late.
  std::int16_t value = 36;
  auto r = RunHeadless(Script().Wait(3000).Key('z'), [&](Machine& m) { WaitKeyOrMouse(m, value); });
  EXPECT_EQ(value, 0);
  EXPECT_GE(r.elapsed_ms, 1923);  // 35 whole ticks
  EXPECT_LE(r.elapsed_ms, 1978);  // 36 ticks
  std::int16_t in_time = 36;
  RunHeadless(Script().Wait(1000).Key('z'), [&](Machine& m) { WaitKeyOrMouse(m, in_time); });
  EXPECT_EQ(in_time, 'z');
}

TEST(WaitKeyOrMouse, LimitZeroWaitsForEver) {
  bool returned = false;
  auto r = RunHeadless(Script().Wait(600000), [&](Machine& m) {
    std::int16_t value = 0;
    WaitKeyOrMouse(m, value);
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_GE(r.elapsed_ms, 600000);
}

TEST(WaitKeyOrMouse, DiscardsKeysBeforeAndAfterAndTheOldReleaseCount) {
  std::int16_t value = 0;
  std::string left_over = "unset";
  std::int16_t releases = -1;
  // A click in one read: its release counts a moment later, as a tap's.
  RunHeadless(Script()
                  .Events({MouseAt(MouseAction::kPress, 0), MouseAt(MouseAction::kRelease, 0)})
                  .Wait(100)
                  .Key('x')
                  .Events({KeyEvent('y'), KeyEvent('z')}),
              [&](Machine& m) {
                m.pc.WaitInput(-1, WaitKind::kInput);  // the click's press
                m.pc.WaitInput(-1, WaitKind::kInput);  // its release
                m.pc.WaitInput(-1, WaitKind::kInput);  // x waits in the buffer
                WaitKeyOrMouse(m, value);
                left_over = m.console.InKey();
                std::int16_t a = 6, b = 0, c = 0, d = 0;
                MouseDriver(m, a, b, c, d, 1);
                releases = b;
              });
  EXPECT_EQ(value, 'y');  // x was typed before the wait, z is emptied after it
  EXPECT_EQ(left_over, "");
  EXPECT_EQ(releases, 0);  // the click before the wait was cleared
}

TEST(WaitKeyOrMouse, WithoutAMouseDriverClicksAreNeverSeen) {
  HeadlessOptions options;
  options.mouse_installed = false;
  std::int16_t value = 0;
  RunHeadless(
      Script().Press(3, 3).Release(3, 3).Key('k'), [&](Machine& m) { WaitKeyOrMouse(m, value); },
      options);
  EXPECT_EQ(value, 'k');
}

TEST(Mouse, ServiceReadsGiveButtonsPositionAndCounts) {
  std::int16_t a = 3, b = 0, c = 0, d = 0;
  std::int16_t presses = -1;
  RunHeadless(Script().Press(11, 4), [&](Machine& m) {
    m.pc.WaitInput(-1, WaitKind::kInput);
    MouseDriver(m, a, b, c, d, 1);
    std::int16_t a5 = 5, b5 = 0, c5 = 0, d5 = 0;
    MouseDriver(m, a5, b5, c5, d5, 1);
    presses = b5;
  });
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 80);  // (column - 1) * 8
  EXPECT_EQ(d, 24);  // (row - 1) * 8
  EXPECT_EQ(presses, 1);
}

TEST(Mouse, CallWithTheMouseDisabledLeavesTheVariables) {
  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled);
    std::int16_t a = 3, b = 7, c = 8, d = 9;
    RunHeadless(Script().Press(2, 2), [&](Machine& m) {
      m.pc.WaitInput(-1, WaitKind::kInput);
      MouseCall(m, a, b, c, d, enabled);
    });
    if (enabled) {
      EXPECT_EQ(b, 1);
      EXPECT_EQ(c, 8);
      EXPECT_EQ(d, 8);
    } else {
      EXPECT_EQ(a, 3);
      EXPECT_EQ(b, 7);
      EXPECT_EQ(c, 8);
      EXPECT_EQ(d, 9);
    }
  }
}

TEST(Mouse, OnShowsAndOffHidesThePointer) {
  bool shown = false, hidden = true;
  RunHeadless(Script(), [&](Machine& m) {
    MouseOn(m);
    shown = m.pc.mouse.visible();
    MouseOff(m);
    hidden = !m.pc.mouse.visible();
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
}

TEST(Keyboard, ClearAltStateWhileAltIsHeldMakesTheNextLetterPlain) {
  for (bool clear : {true, false}) {
    SCOPED_TRACE(clear);
    bool held = false, held_after = true;
    std::string key;
    RunHeadless(Script().AltDown().AltKey('x'), [&](Machine& m) {
      m.pc.WaitInput(-1, WaitKind::kInput);
      held = AltHeld(m);
      if (clear) ClearAltState(m);
      held_after = AltHeld(m);
      while (!m.pc.keyboard.HasKey()) m.pc.WaitInput(-1, WaitKind::kInput);
      key = m.console.InKey();
    });
    EXPECT_TRUE(held);
    if (clear) {
      EXPECT_FALSE(held_after);
      EXPECT_EQ(key, "x");
    } else {
      EXPECT_TRUE(held_after);
      EXPECT_EQ(key, std::string("\0\x2d", 2));  // Alt+X
    }
  }
}

TEST(Keyboard, EscPrefixedAltOpensLikeAHeldAlt) {
  // As a menu loop does: wait for input, and when Alt is held drop the keys
  // typed before it, clear the Alt state and read the letter.
  std::string key, next = "unset";
  int passes = 0;
  auto r = RunHeadless(Script().Type("ab").AltPrefixed('s'), [&](Machine& m) {
    for (;;) {
      ++passes;
      if (AltHeld(m)) {
        FlushKeys(m);
        ClearAltState(m);
        key = m.console.InKey();
        next = m.console.InKey();
        return;
      }
      m.pc.WaitInput(-1, WaitKind::kInput);
    }
  });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(key, "s");
  EXPECT_EQ(next, "");  // a and b were flushed
  EXPECT_EQ(passes, 4);
}

TEST(Keyboard, FlushKeysDropsAHalfReadExtendedKey) {
  std::string first, second;
  RunHeadless(Script().Right().Key('z'), [&](Machine& m) {
    first = m.console.WaitKey();  // the 0 of Right; its 77 is still due
    FlushKeys(m);
    second = m.console.WaitKey();
  });
  EXPECT_EQ(first, std::string(1, '\0'));
  EXPECT_EQ(second, "z");
}

}  // namespace
}  // namespace cv3
