// The renderer's bytes played into libvterm in-process: after every frame the
// emulator must show exactly the screen (glyph, colours, blink, cursor) in
// each colour mode and terminal size, however the frames were built up.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <random>
#include <string>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/renderer.h"

namespace cv3 {
namespace {

// Random edits go into an in-memory Screen, the renderer turns each frame into bytes, and a
// libvterm terminal plays them before its cells are compared with the Screen. One Renderer and one
// Emulator live through a whole run, so a wrong incremental update stays on the emulated screen
// for later checks to meet. ExpectShows works out the colours from the attribute byte with the
// tables here, each indexed by a 4-bit colour number, while glyphs go through the shared
// Cp437ToUnicode. The order within a frame is fixed: edit, render, feed, compare.
constexpr std::array<std::uint32_t, 16> kVgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Indexes into the 256-colour palette, whose cube starts at 16 and counts 36 per red step, 6 per
// green and 1 per blue: colour 6 is 16 + 3*36 + 1*6 = 130.
constexpr std::array<int, 16> kCube = {16, 19, 34, 37, 124, 127, 130, 145,
                                       59, 63, 83, 87, 203, 207, 227, 231};
// ANSI numbers colours with red as bit 0 and blue as bit 2, the reverse of the attribute byte, so
// blue 1 becomes 4 and brown 6 becomes 3, while 0, 2, 5 and 7 stay.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

class Emulator {
 public:
  Emulator(int rows, int cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer rather than a copy of the table. The fourth slot
    // is the one for terminal properties.
    static const VTermScreenCallbacks kCallbacks = {
        nullptr, nullptr, nullptr, &Emulator::OnTermProp, nullptr, nullptr, nullptr, nullptr};
    // The registered user pointer is this object, so it must stay at the same address while the
    // terminal lives.
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    // The reset comes after the callbacks are set, so the initial cursor properties it reports
    // reach the two fields below.
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");  // as the terminal enters it
  }
  // The screen belongs to the terminal and is freed along with it.
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // Takes 1-based positions like Screen and shifts them to libvterm's 0-based ones: Cell(1, 1)
  // reads row 0, column 0.
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  // Returned 0-based, unlike the arguments of Cell, so callers subtract 1 from the Screen's cursor
  // before comparing.
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursor_visible = true;
  int cursor_shape = 0;

 private:
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
    return 1;
  }
  VTerm* vt_;
  VTermScreen* screen_;
};

struct Case {
  const char* name;
  ColorMode mode;
  // With this set, attribute bit 7 selects the bright backgrounds 8 to 15 instead of blinking.
  bool blink_bright;
  int term_cols, term_rows, screen_rows;
};

class RendererRoundTrip : public ::testing::TestWithParam<Case> {};

std::string Describe(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

// An ASSERT leaves just this function, at the first mismatch; the caller has to test for a fatal
// failure itself.
void ExpectShows(const Emulator& vt, const Screen& s, const Case& p, int frame) {
  // A terminal smaller than the screen shows its top left part, so the comparison is clipped to
  // the smaller of the two sizes.
  const int rows = std::min(s.rows(), p.term_rows);
  const int cols = std::min(80, p.term_cols);
  for (int r = 1; r <= p.term_rows; ++r) {
    for (int c = 1; c <= p.term_cols; ++c) {
      const VTermScreenCell got = vt.Cell(r, c);
      if (r > rows || c > cols) {
        ASSERT_TRUE(got.chars[0] == 0 || got.chars[0] == ' ')
            << "frame " << frame << " outside the screen at " << Describe(r, c);
        // The default background is required here, so clearing the margin in a screen colour would
        // fail even though the cells are blank.
        ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg)) << "frame " << frame << Describe(r, c);
        continue;
      }
      const Cell want = s.At(r, c);
      // libvterm reports 0 for a cell with no character in it, which looks the same as a space.
      const char32_t ch = got.chars[0] ? static_cast<char32_t>(got.chars[0]) : U' ';
      ASSERT_EQ(static_cast<std::uint32_t>(ch), static_cast<std::uint32_t>(Cp437ToUnicode(want.ch)))
          << "frame " << frame << " glyph at " << Describe(r, c);
      // Attribute 0x9E gives foreground 14, background 1 and blink; with blink_bright it becomes
      // background 9 and no blink.
      const int fg = want.attr & 15;
      int bg = (want.attr >> 4) & 7;
      bool blink = (want.attr & 0x80) != 0;
      if (p.blink_bright && blink) {
        bg |= 8;
        blink = false;
      }
      ASSERT_EQ(got.attrs.blink != 0, blink) << "frame " << frame << " blink at " << Describe(r, c);
      switch (p.mode) {
        case ColorMode::kTrueColor:
          // The colour is a union, so its kind is checked before the RGB members are read.
          ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got.fg) && VTERM_COLOR_IS_RGB(&got.bg));
          ASSERT_EQ((got.fg.rgb.red << 16) | (got.fg.rgb.green << 8) | got.fg.rgb.blue,
                    static_cast<int>(kVgaRgb[fg]))
              << "frame " << frame << " fg at " << Describe(r, c);
          ASSERT_EQ((got.bg.rgb.red << 16) | (got.bg.rgb.green << 8) | got.bg.rgb.blue,
                    static_cast<int>(kVgaRgb[bg]))
              << "frame " << frame << " bg at " << Describe(r, c);
          break;
        case ColorMode::k256:
        case ColorMode::k16: {
          const auto& table = p.mode == ColorMode::k256 ? kCube : kAnsi;
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg) && VTERM_COLOR_IS_INDEXED(&got.bg));
          ASSERT_EQ(got.fg.indexed.idx, table[fg]) << "frame " << frame << Describe(r, c);
          ASSERT_EQ(got.bg.indexed.idx, table[bg]) << "frame " << frame << Describe(r, c);
          break;
        }
      }
    }
  }
  // A cursor outside the clipped part must be hidden: on a 60 by 20 terminal, one at row 10,
  // column 70 counts as invisible. Position and shape are compared just when it shows.
  const bool visible = s.cursor_visible && s.cursor_row <= rows && s.cursor_col <= cols;
  ASSERT_EQ(vt.cursor_visible, visible) << "frame " << frame;
  if (visible) {
    ASSERT_EQ(vt.Cursor().row, s.cursor_row - 1) << "frame " << frame;
    ASSERT_EQ(vt.Cursor().col, s.cursor_col - 1) << "frame " << frame;
    ASSERT_EQ(vt.cursor_shape, s.cursor_shape == CursorShape::kBlock
                                   ? VTERM_PROP_CURSORSHAPE_BLOCK
                                   : VTERM_PROP_CURSORSHAPE_UNDERLINE);
  }
}

TEST_P(RendererRoundTrip, EveryFrameShowsExactlyTheScreen) {
  const Case& p = GetParam();
  Emulator vt(p.term_rows, p.term_cols);
  Renderer renderer(Renderer::Options{p.mode, p.blink_bright, false});
  renderer.Resize(p.term_cols, p.term_rows);
  Screen s;
  s.SetRows(p.screen_rows);
  s.Fill({' ', 0x17});
  // The fixed seed repeats the same edits from run to run with the same standard library, so a
  // failing frame number can be reproduced.
  std::mt19937 rng(1234);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  for (int frame = 0; frame < 150; ++frame) {
    // A mix of what programs do: scattered cells, runs in one colour (text),
    // runs with a changed cell every few columns, whole rows, the cursor.
    // Every third frame or so only a clock ticks, as in an idle menu loop.
    const bool clock_only = pick(0, 2) == 0;
    if (clock_only) {
      const int col = pick(70, 79);
      // The end of the run is drawn anew at each step, so its length varies within a frame's few
      // cells.
      for (int c = col; c <= col + pick(0, 2); ++c) s.PutChar(2, c, '0' + pick(0, 9));
    }
    const int edits = clock_only ? 0 : pick(0, 12);
    for (int e = 0; e < edits; ++e) {
      const int row = pick(1, s.rows());
      const int col = pick(1, 80);
      const std::uint8_t attr = static_cast<std::uint8_t>(pick(0, 255));
      switch (pick(0, 4)) {
        case 0:
          s.Put(row, col, static_cast<std::uint8_t>(pick(0, 255)), attr);
          break;
        case 1:
          // The bound is redrawn on each pass here too, which makes short runs far likelier than
          // ones near 30.
          for (int c = col; c < col + pick(1, 30); ++c) {
            s.Put(row, c, static_cast<std::uint8_t>(pick(32, 126)), attr);
          }
          break;
        case 2:
          // Steps of 1 to 6 leave up to five untouched cells between changes, which exercises both
          // adjacent writes and short cursor moves.
          for (int c = col; c <= 80; c += pick(1, 6)) s.PutChar(row, c, 'a' + pick(0, 25));
          break;
        case 3:
          // Character codes cover the full 0 to 255, so those that are control codes to a terminal
          // must arrive as glyphs.
          for (int c = 1; c <= 80; ++c)
            s.Put(row, c, static_cast<std::uint8_t>(pick(0, 255)), attr);
          break;
        case 4:
          // A clock: a few cells near the end of one row, frame after frame,
          // reached by short moves from where the last frame left the cursor.
          for (int c = pick(68, 80); c <= 80; c += pick(1, 3)) s.PutChar(2, c, '0' + pick(0, 9));
          break;
      }
    }
    if (pick(0, 3) == 0) {
      s.cursor_visible = pick(0, 1) == 1;
      // Drawn over the whole screen, not the terminal, so the smaller setup also gets cursors that
      // fall outside its window.
      s.cursor_row = pick(1, s.rows());
      s.cursor_col = pick(1, 80);
      s.cursor_shape = pick(0, 1) ? CursorShape::kBlock : CursorShape::kUnderline;
    }
    if (frame == 75) renderer.Invalidate();  // a repaint in the middle of it all
    // Starts empty for each frame, so the emulator receives just the new bytes and keeps its
    // earlier contents.
    std::string out;
    renderer.Render(s, out);
    vt.Feed(out);
    ExpectShows(vt, s, p, frame);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The sizes cover an exact fit, a clipped screen and margins: 43 rows on an 81 by 50 terminal
// leave one column and seven rows to be checked as blank. The names become test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Setups, RendererRoundTrip,
    ::testing::Values(Case{"TrueColor80x25", ColorMode::kTrueColor, false, 80, 25, 25},
                      Case{"Cube256", ColorMode::k256, false, 80, 25, 25},
                      Case{"Ansi16BlinkBright", ColorMode::k16, true, 80, 25, 25},
                      Case{"Fifty", ColorMode::k256, false, 80, 50, 50},
                      Case{"LargerTerminal", ColorMode::kTrueColor, false, 100, 30, 25},
                      Case{"SmallerTerminal", ColorMode::k16, false, 60, 20, 25},
                      Case{"FortyThreeOnFifty", ColorMode::k256, true, 81, 50, 43}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace cv3
