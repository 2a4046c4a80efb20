// The mouse when a terminal loses a release report.
#include <gtest/gtest.h>

#include "platform/mouse.h"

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

}  // namespace
}  // namespace cv3
