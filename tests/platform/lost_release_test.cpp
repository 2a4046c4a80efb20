// The mouse when a terminal loses a release report.
#include <gtest/gtest.h>

#include <optional>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/mouse.h"

namespace cv3 {
namespace {

TEST(LostRelease, LosingTheButtonsCountsNoReleaseAndAStrayReleaseIsHarmless) {
  Mouse mouse;
  mouse.Accept(MouseEvent(MouseAction::kPress, 10, 1, 0));
  const std::uint32_t mark = mouse.interruptions();
  mouse.LoseButtons();
  EXPECT_EQ(mouse.buttons(), 0);
  EXPECT_NE(mouse.interruptions(), mark);
  std::int16_t a = kMouseReleaseCount, b = kMouseLeft, c = 0, d = 0;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 0);  // nothing was clicked
  mouse.Accept(MouseEvent(MouseAction::kRelease, 10, 1, 0));
  a = kMouseReleaseCount;
  b = kMouseLeft;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(mouse.buttons(), 0);
}

TEST(LostRelease, OnlyAPressOfAButtonAlreadyDownIsAnInterruption) {
  Mouse mouse;
  mouse.LoseButtons();  // nothing down: nothing to lose
  EXPECT_EQ(mouse.interruptions(), 0u);
  mouse.Accept(MouseEvent(MouseAction::kPress, 5, 5, 0));
  mouse.Accept(MouseEvent(MouseAction::kPress, 5, 5, 2));  // a chord with the right
  EXPECT_EQ(mouse.interruptions(), 0u);
  EXPECT_EQ(mouse.buttons(), 3);
  mouse.Accept(MouseEvent(MouseAction::kPress, 6, 5, 0));  // left again: its release was lost
  EXPECT_EQ(mouse.interruptions(), 1u);
}

// The kitty protocol's Alt release can be lost too: the next key says so,
// and F10 and Alt+letter reach the menus again.
TEST(LostRelease, AKittyAltWhoseReleaseIsLostLetsTheMenuKeysWorkAgain) {
  struct Case {
    const char* name;
    InputEvent key;
    std::optional<PcKey> popped_after_clear;  // what the key leaves in the buffer
  };
  InputEvent esc_x = KeyEvent('x', 0, kModAlt);
  esc_x.esc_prefixed = true;
  const Case cases[] = {
      {"F10, the bare Alt tap", KeyEvent(0, scan::kF10), std::nullopt},
      {"Alt+X as an Esc prefix", esc_x, PcKey{'x', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k;
    std::int64_t now = 1000;
    ASSERT_TRUE(k.Accept(EventOf(EventType::kAltPress), now));
    EXPECT_TRUE(k.AltHeld(now));
    k.ClearAltState();  // the menu loop has seen it; the release never comes
    now += 5000;
    k.Accept(c.key, now);
    EXPECT_TRUE(k.AltHeld(now));
    k.ClearAltState();
    EXPECT_EQ(k.Pop(), c.popped_after_clear);
  }
  // A plain key says Alt is up: it is no Alt combination.
  Keyboard k;
  k.Accept(EventOf(EventType::kAltPress), 0);
  k.ClearAltState();
  k.Accept(KeyEvent('s'), 100);
  EXPECT_FALSE(k.AltHeld(100));
  EXPECT_EQ(k.Pop(), (PcKey{'s', 0}));
}

}  // namespace
}  // namespace cv3
