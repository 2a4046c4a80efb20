// The small screen and timing operations the windows of the shared utility
// module share.
#include "services/util_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/text.h"
#include "toolkit/video.h"

namespace cv3 {

// Blocks until input arrives or ms have passed; what arrives goes to the
// key buffer and stays there.
void BlockFor(Machine& m, std::int64_t ms) {
  m.pc.WaitInput(m.pc.clock.MonotonicMs() + std::max<std::int64_t>(1, ms), WaitKind::kInput);
}

namespace {

void PlaceAt(Machine& m, int row, int column, int foreground, int background,
             std::string_view text) {
  m.console.SetColor(foreground, background);
  const int half = static_cast<int>(text.size()) / 2;
  if (column == 0) column = Screen::kColumns / 2 - half;
  if (column < 0) column = -column - half;
  m.console.Locate(row, column);
}

}  // namespace

void PrintAt(Machine& m, int row, int column, int foreground, int background,
             std::string_view text) {
  PlaceAt(m, row, column, foreground, background, text);
  m.console.PrintText(text);
}

void ShowAt(Machine& m, int row, int column, int foreground, int background,
            std::string_view text) {
  PlaceAt(m, row, column, foreground, background, text);
  m.console.ShowText(text);
}

void ScrollRegion(Machine& m, int top, int left, int bottom, int right, int lines, int direction,
                  std::string_view text) {
  if (direction != 1 && direction != -1) return;
  Screen& s = m.pc.screen;
  const std::uint8_t attr = m.console.ReadScreenAttribute(top - 1, left - 1);
  // The video service keeps the rectangle on the screen; a count of 0, or
  // one as high as the rectangle, blanks it all.
  const int r1 = std::max(top, 1), r2 = std::min(bottom, s.rows());
  const int c1 = std::max(left, 1), c2 = std::min(right, Screen::kColumns);
  if (r1 <= r2 && c1 <= c2) {
    const int height = r2 - r1 + 1;
    int n = lines & 0xFF;
    if (n == 0 || n > height) n = height;
    for (int i = 0; i < height; ++i) {
      // Up: rows take the row n below; down: the row n above, from the bottom.
      const int r = direction == 1 ? r1 + i : r2 - i;
      const int from = direction == 1 ? r + n : r - n;
      for (int c = c1; c <= c2; ++c) {
        s.At(r, c) = i < height - n ? s.At(from, c) : Cell{' ', attr};
      }
    }
  }
  FastPrint(m, text, direction == 1 ? bottom : top, left, attr);
}

int VerticalDividerStyle(int frame_style) {
  switch (frame_style) {
    case 1:
    case 5:
      return 5;
    case 2:
    case 6:
      return 7;
    case 3:
    case 7:
      return 6;
    case 4:
    case 8:
      return 8;
    default:
      return 0;  // no frame, no divider
  }
}

void RefusalTone(Machine& m) {
  m.console.Sound(1000, 1);
  m.console.Sound(1500, 1);
  m.console.Sound(600, 1);
}

void WaitSeconds(Machine& m, int n) {
  double target = m.console.Timer() + n;
  if (target > 86399.9) {
    target -= 86400;
    // First the count has to start again at midnight. A count seen dropping
    // counts as wrapped too, so a late wake-up past 1.0 s cannot wait a day.
    double last = m.console.Timer();
    for (;;) {
      const double now = m.console.Timer();
      if (now <= 1.0 || now < last) break;
      last = now;
      BlockFor(m, kMsPerDay - m.pc.clock.MsSinceMidnight());
    }
  }
  for (;;) {
    const double now = m.console.Timer();
    if (now >= target) return;
    const auto left_ms = static_cast<std::int64_t>(std::ceil((target - now) * 1000.0));
    BlockFor(m, std::max(left_ms, m.pc.clock.MsToTick()));
  }
}

}  // namespace cv3
