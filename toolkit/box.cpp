#include "toolkit/box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/video.h"

namespace cv3 {

namespace {

constexpr std::uint8_t kBlank = ' ';

// DrawBox frames, styles 1-4 (5-8 are the same with a shadow).
struct BoxFrame {
  std::uint8_t top_left, bottom_left, top_right, bottom_right, vertical, horizontal;
};
constexpr std::array<BoxFrame, 4> kBoxFrames = {{
    {201, 200, 187, 188, 186, 205},  // double
    {213, 212, 184, 190, 179, 205},  // double top and bottom, single sides
    {214, 211, 183, 189, 186, 196},  // single top and bottom, double sides
    {218, 192, 191, 217, 179, 196},  // single
}};

// DrawDivider styles 1-8: 1-4 across a box of the same style, 5-8 down one.
struct Divider {
  bool vertical;
  std::uint8_t line, first_end, second_end;
};
constexpr std::array<Divider, 8> kDividers = {{
    {false, 205, 204, 185},
    {false, 205, 198, 181},
    {false, 196, 199, 182},
    {false, 196, 195, 180},
    {true, 186, 203, 202},
    {true, 186, 210, 208},
    {true, 179, 209, 207},
    {true, 179, 194, 193},
}};

// OpenWindow frames in drawing order: top-left, top line, top-right, right
// side, bottom-right, bottom line, bottom-left, left side.
enum FramePart { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft };
constexpr std::array<std::array<std::uint8_t, 8>, 6> kWindowFrames = {{
    {32, 32, 32, 32, 32, 32, 32, 32},
    {201, 205, 187, 186, 188, 205, 200, 186},
    {218, 196, 191, 179, 217, 196, 192, 179},
    {213, 205, 184, 179, 190, 205, 212, 179},
    {214, 196, 183, 186, 189, 196, 211, 186},
    {219, 223, 219, 219, 219, 220, 219, 219},
}};

// The brackets around a window title, per frame style: they cut the frame
// line so the title reads as set into it.
struct Brackets {
  std::uint8_t top_open, top_close, bottom_open, bottom_close;
};
constexpr std::array<Brackets, 6> kTitleBrackets = {{
    {32, 32, 32, 32},
    {181, 198, 181, 198},
    {180, 195, 180, 195},
    {181, 198, 181, 198},
    {180, 195, 180, 195},
    {223, 223, 220, 220},
}};

// Window shadow codes 2-5: which side of the box the strips lie on.
struct ShadowSide {
  bool below;  // else above
  bool right;  // else left
};
constexpr std::array<ShadowSide, 4> kShadowSides = {{
    {false, false},  // 2: above, left
    {false, true},   // 3: above, right
    {true, true},    // 4: below, right
    {true, false},   // 5: below, left
}};
constexpr std::uint8_t kShadowAttribute = 8;  // dark grey on black

// The save stack: word 0 counts the bytes in use, the areas follow it.
constexpr int kStackBytes = 4000;
constexpr int kTrailerWords = 3;

// Timing of the opening and closing effects; the PC program counted loop
// iterations, so only their order and pitches are fixed. An animation step
// pauses from 24 ms (small boxes) down to 4 ms (a full screen); a rising beep
// lasts 6 ms with a 3 ms gap. With at most five steps and eight beeps an
// opening stays under 200 ms. The closing sweep holds each pitch for 8 ms.
constexpr int kMaxStepPauseMs = 24;
constexpr int kMinStepPauseMs = 4;
constexpr int kCellsPerPauseMs = 80;
constexpr int kBeepMs = 6;
constexpr int kBeepGapMs = 3;
constexpr int kSingleBeepMs = 30;
constexpr int kBellMs = 250;  // as long as the console's own bell
constexpr int kSweepStepMs = 8;

constexpr int kRisingStart = 800;
constexpr int kRisingStep = 100;
constexpr int kSingleBeepDivisor = 880;

// Writes count copies of ch from (row, column) along the row; cells off the
// screen are dropped rather than wrapped, so a strip that pokes out of the
// screen never lands on the row beside it.
void PutRun(Machine& m, int row, int column, std::uint8_t ch, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) m.pc.screen.Put(row, column + i, ch, attr);
}

void DarkenRun(Machine& m, int row, int column, int count) {
  for (int i = 0; i < count; ++i) m.pc.screen.PutAttr(row, column + i, kShadowAttribute);
}

// The speaker timer is fed a divisor of 1193182 Hz. Like the PC's 16-bit
// counter, a divisor of 0 means 65536 (about 18 Hz) rather than a division by
// zero.
int TimerHz(int divisor) {
  const int d = divisor & 0xFFFF;
  return static_cast<int>(std::lround(1193182.0 / (d == 0 ? 65536 : d)));
}

// The rising series of an opening window: the counter drops before each
// beep, and the series ends for good when it would drop below 0, so its
// pitches run 700, 600 ... 0 whether the animation used them up or not.
struct RisingBeeps {
  Machine& m;
  int counter = kRisingStart;
  bool Beep() {
    counter -= kRisingStep;
    if (counter < 0) return false;
    m.pc.PlayTone(TimerHz(counter), kBeepMs);
    m.pc.Sleep(kBeepGapMs);
    return true;
  }
};

// One drawing of an OpenWindow box: blanks, then the frame; a box of one row
// has no room for a frame.
void DrawWindowBox(Machine& m, int top, int left, int bottom, int right, std::uint8_t attr,
                   const std::array<std::uint8_t, 8>& frame) {
  Screen& s = m.pc.screen;
  for (int r = top; r <= bottom; ++r) PutRun(m, r, left, kBlank, right - left + 1, attr);
  if (top == bottom) return;
  s.Put(top, left, frame[kTopLeft], attr);
  PutRun(m, top, left + 1, frame[kTop], right - left - 1, attr);
  s.Put(top, right, frame[kTopRight], attr);
  for (int r = top + 1; r < bottom; ++r) s.Put(r, right, frame[kRight], attr);
  s.Put(bottom, right, frame[kBottomRight], attr);
  PutRun(m, bottom, left + 1, frame[kBottom], right - left - 1, attr);
  s.Put(bottom, left, frame[kBottomLeft], attr);
  for (int r = top + 1; r < bottom; ++r) s.Put(r, left, frame[kLeft], attr);
}

struct Area {
  int top, left, bottom, right;
  int Cells() const { return (bottom - top + 1) * (right - left + 1); }
};

// Appends an area and its three words. False when it would not fit: the
// stack is left as it was.
bool PushArea(Machine& m, SaveBuffer& buffer, const Area& a, std::uint16_t restore_sound) {
  // The geometry words keep rows and columns in a byte each.
  if (a.bottom < a.top || a.right < a.left || a.bottom > 256 || a.right > 256) return false;
  const int used = buffer[0];
  if (used > kStackBytes) return false;
  const int bytes = (a.Cells() + kTrailerWords) * 2;
  if (used + bytes > kStackBytes) return false;
  int w = used / 2 + 1;
  const Screen& s = m.pc.screen;
  for (int r = a.top; r <= a.bottom; ++r) {
    for (int c = a.left; c <= a.right; ++c) {
      // A cell off the screen has nothing to keep; its word is 0 and the
      // restore drops it again.
      std::uint16_t word = 0;
      if (s.Contains(r, c)) word = static_cast<std::uint16_t>(s.At(r, c).attr << 8 | s.At(r, c).ch);
      buffer[w++] = word;
    }
  }
  buffer[w++] = static_cast<std::uint16_t>((a.top - 1) * 256 + (a.left - 1));
  buffer[w++] = static_cast<std::uint16_t>((a.bottom - 1) * 256 + (a.right - 1));
  buffer[w++] = restore_sound;
  buffer[0] = static_cast<std::uint16_t>(used + bytes);
  return true;
}

}  // namespace

void DrawBox(Machine& m, int top, int left, int bottom, int right, int style, int foreground,
             int background, std::string_view title) {
  const std::uint8_t attr = PcAttribute(foreground, background);
  if (style == 0) {
    for (int r = top; r <= bottom; ++r) PutRun(m, r, left, kBlank, right - left + 1, attr);
    return;
  }
  // Styles outside 0-8 name no frame: nothing is drawn.
  if (style < 1 || style > 8) return;
  if (style >= 5) {
    for (int r = top + 1; r <= bottom; ++r) PutRun(m, r, left - 1, kBlank, 1, 0);
    PutRun(m, bottom + 1, left - 1, kBlank, right - left, 0);
  }
  const BoxFrame& f = kBoxFrames[static_cast<std::size_t>((style - 1) % 4)];
  Screen& s = m.pc.screen;
  const int inner = right - left - 1;
  s.Put(top, left, f.top_left, attr);
  PutRun(m, top, left + 1, f.horizontal, inner, attr);
  s.Put(top, right, f.top_right, attr);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    s.Put(r, left, f.vertical, attr);
    PutRun(m, r, left + 1, kBlank, inner, attr);
    s.Put(r, right, f.vertical, attr);
  }
  s.Put(bottom, left, f.bottom_left, attr);
  PutRun(m, bottom, left + 1, f.horizontal, inner, attr);
  s.Put(bottom, right, f.bottom_right, attr);
  if (!title.empty()) FastPrint(m, title, top, left + 3, attr);
}

void DrawDivider(Machine& m, int row1, int column1, int row2, int column2, int style,
                 int foreground, int background) {
  if (style < 1 || style > 8) return;
  const Divider& d = kDividers[static_cast<std::size_t>(style - 1)];
  const std::uint8_t attr = PcAttribute(foreground, background);
  Screen& s = m.pc.screen;
  if (d.vertical) {
    for (int r = row1 + 1; r <= row2 - 1; ++r) s.Put(r, column1, d.line, attr);
  } else {
    PutRun(m, row1, column1, d.line, column2 - column1, attr);
  }
  s.Put(row1, column1, d.first_end, attr);
  s.Put(row2, column2, d.second_end, attr);
}

void OpenWindow(Machine& m, std::string_view title, int title_position, int top, int left,
                int bottom, int right, int attribute, int frame_style, int shadow, int sound,
                SaveBuffer& buffer) {
  const int shadow_code = std::abs(shadow);
  const bool animate = shadow < 0;
  const ShadowSide* side = nullptr;
  if (shadow_code >= 2 && shadow_code <= 5) {
    side = &kShadowSides[static_cast<std::size_t>(shadow_code - 2)];
  }

  Area saved{top, left, bottom, right};
  if (side) {
    if (side->below) {
      saved.bottom = bottom + 1;
    } else {
      saved.top = top - 1;
    }
    if (side->right) {
      saved.right = right + 2;
    } else {
      saved.left = left - 2;
    }
  }
  saved.top = std::max(saved.top, 1);
  saved.left = std::max(saved.left, 1);
  const std::uint16_t restore_sound = (sound == 1 && animate) ? 1 : 0;
  // Callers keep one drop-down on the stack. A window whose area does not
  // fit is not opened at all: drawing it unsaved would leave it on the
  // screen for good.
  if (!PushArea(m, buffer, saved, restore_sound)) return;

  const auto attr = static_cast<std::uint8_t>(attribute);
  std::uint8_t title_attr = attr;
  if (title_position < 0) {
    title_position = -title_position;
    // Colours swapped: the foreground loses its intensity bit to become the
    // background, the background brings its blink bit along as intensity.
    title_attr = PcAttribute(attr >> 4, attr & 7);
  }
  // Frame styles outside the table draw blanks, as style 0 does.
  const std::size_t style =
      (frame_style >= 0 && frame_style <= 5) ? static_cast<std::size_t>(frame_style) : 0;
  const auto& frame = kWindowFrames[style];
  const int rows = bottom - top + 1;
  const int columns = right - left + 1;

  RisingBeeps beeps{m};
  if (animate) {
    const int row_step = std::max(1, rows / 6);
    const int col_step = std::max(1, columns / 6);
    const int pause_ms = std::clamp(kMaxStepPauseMs - rows * columns / kCellsPerPauseMs,
                                    kMinStepPauseMs, kMaxStepPauseMs);
    int t = (top + bottom) / 2, b = t;
    int l = (left + right) / 2, r = l;
    for (;;) {
      DrawWindowBox(m, t, l, b, r, attr, frame);
      if (sound == 1) {
        beeps.Beep();
        beeps.Beep();
      }
      m.pc.Sleep(pause_ms);
      if (t - row_step <= top || b + row_step >= bottom || l - col_step <= left ||
          r + col_step >= right) {
        break;
      }
      t -= row_step;
      b += row_step;
      l -= col_step;
      r += col_step;
    }
  }

  DrawWindowBox(m, top, left, bottom, right, attr, frame);

  if (side) {
    const int strip_row = side->below ? bottom + 1 : top - 1;
    const int strip_from = side->right ? left + 2 : left - 2;
    DarkenRun(m, strip_row, strip_from, columns);
    const int column_from = side->right ? right + 1 : left - 2;
    const int row_from = side->below ? top + 1 : top - 1;
    for (int r = row_from; r < row_from + rows; ++r) DarkenRun(m, r, column_from, 2);
  }

  if (!title.empty()) {
    const int length = static_cast<int>(title.size());
    const bool on_bottom = title_position >= 4 && title_position <= 6;
    const int row = on_bottom ? bottom : top;
    int column = left + 2;
    if (title_position == 2 || title_position == 5) {
      column = left + columns / 2 - (length + 2) / 2;
    } else if (title_position == 3 || title_position == 6) {
      column = left + columns - length - 4;
    }
    const Brackets& br = kTitleBrackets[style];
    Screen& s = m.pc.screen;
    s.Put(row, column, on_bottom ? br.bottom_open : br.top_open, attr);
    FastPrint(m, title, row, column + 1, title_attr);
    s.Put(row, column + length + 1, on_bottom ? br.bottom_close : br.top_close, attr);
  }

  if (sound == 1) {
    // Without the animation the whole series sounds here.
    while (beeps.Beep()) {
    }
  } else if (sound == 2) {
    m.pc.PlayTone(TimerHz(kSingleBeepDivisor), kSingleBeepMs);
  } else if (sound == 3) {
    m.pc.PlayTone(0, kBellMs);  // frequency 0: the console bell
  }
}

void CloseWindow(Machine& m, SaveBuffer& buffer) {
  const int used = buffer[0];
  if (used < kTrailerWords * 2 || used > kStackBytes) return;
  const int last = used / 2;  // the restore-sound word of the last area
  const std::uint16_t restore_sound = buffer[static_cast<std::size_t>(last)];
  const std::uint16_t bottom_right = buffer[static_cast<std::size_t>(last - 1)];
  const std::uint16_t top_left = buffer[static_cast<std::size_t>(last - 2)];
  const Area a{(top_left >> 8) + 1, (top_left & 255) + 1, (bottom_right >> 8) + 1,
               (bottom_right & 255) + 1};
  if (a.bottom < a.top || a.right < a.left) return;
  // An area larger than what the stack holds was never pushed here.
  if (a.Cells() + kTrailerWords > last) return;
  int w = last - kTrailerWords - a.Cells() + 1;
  Screen& s = m.pc.screen;
  for (int r = a.top; r <= a.bottom; ++r) {
    for (int c = a.left; c <= a.right; ++c) {
      const std::uint16_t word = buffer[static_cast<std::size_t>(w++)];
      s.Put(r, c, static_cast<std::uint8_t>(word & 255), static_cast<std::uint8_t>(word >> 8));
    }
  }
  buffer[0] = static_cast<std::uint16_t>(used - (a.Cells() + kTrailerWords) * 2);
  if (restore_sound) {
    for (int divisor = 100; divisor <= 1000; divisor += 100) {
      m.pc.PlayTone(TimerHz(divisor), kSweepStepMs);
    }
  }
}

}  // namespace cv3
