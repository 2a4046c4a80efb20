#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/palette.h"

namespace cv3 {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

void Write(Screen& s, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
}

// A menu screen as the programs draw it: bar, clock line, work area, banner.
Screen MenuScreen() {
  Screen s;
  s.Fill({' ', 0x1E});
  Write(s, 1, 1, std::string(80, ' '), 0x70);
  Write(s, 1, 2, "Calculator  Functions  Quit", 0x70);
  s.PutAttr(1, 2, 0x7C);
  Write(s, 2, 1, "Sunday, January 05 1992", 0x1E);
  Write(s, 2, 68, "12:05:08 p.m.", 0x1E);
  Write(s, 25, 1, std::string(80, ' '), 0x70);
  Write(s, 25, 1, "Corvane III", 0x70);
  Write(s, 25, 69, "Version 3.10", 0x70);
  return s;
}

std::string Render(Renderer& r, const Screen& s) {
  std::string out;
  r.Render(s, out);
  return out;
}

TEST(Renderer, ClockLineSecondsStayWithinTheByteBudget) {
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::k256, ColorMode::k16}) {
    Renderer r({mode, false, false});
    r.Resize(80, 25);
    Screen s = MenuScreen();
    Render(r, s);
    // The first tick after a full repaint may need to set the pen; every
    // later one, as the idle menu loop runs, is what the budget is about.
    Write(s, 2, 74, "09", 0x1E);
    Render(r, s);
    struct Tick {
      const char* time;
    } ticks[] = {{"12:05:10 p.m."}, {"12:05:11 p.m."}, {"12:05:20 p.m."},
                 {"12:06:00 p.m."}, {"12:10:00 p.m."}, {" 1:00:00 p.m."}};
    for (const Tick& t : ticks) {
      Write(s, 2, 68, t.time, 0x1E);
      const std::string out = Render(r, s);
      EXPECT_LT(out.size(), 40u) << t.time << " in mode " << static_cast<int>(mode);
      // Every tick is one run on the clock line: no synchronized update.
      EXPECT_EQ(out.find(kSyncBegin), std::string::npos) << t.time;
      EXPECT_EQ(out.find(kSyncEnd), std::string::npos) << t.time;
    }
    // A second that changes two digits: one cursor move and the digits.
    Write(s, 2, 68, " 1:00:01 p.m.", 0x1E);
    Render(r, s);
    Write(s, 2, 68, " 1:00:10 p.m.", 0x1E);
    const std::string out = Render(r, s);
    EXPECT_LE(out.size(), 9u) << "in mode " << static_cast<int>(mode);
    EXPECT_EQ(out.substr(out.size() - 2), "10");
    // The next one changes the digit left of the cursor: a backspace.
    Write(s, 2, 68, " 1:00:11 p.m.", 0x1E);
    EXPECT_EQ(Render(r, s), "\b1") << "in mode " << static_cast<int>(mode);
  }
}

TEST(Renderer, SynchronizedUpdateAroundEveryFrameButRunsAndFields) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> change;
    bool wrapped;
  } cases[] = {
      {"one run", [](Screen& s) { Write(s, 2, 74, "42", 0x1E); }, false},
      {"one run through an unchanged gap",
       [](Screen& s) {
         Write(s, 2, 72, "6", 0x1E);
         Write(s, 2, 74, "0", 0x1E);
       },
       false},
      {"one run and the cursor elsewhere",
       [](Screen& s) {
         Write(s, 10, 5, "abc", 0x1E);
         s.cursor_visible = true;
         s.cursor_row = 20;
         s.cursor_col = 3;
       },
       false},
      {"the cursor alone",
       [](Screen& s) {
         s.cursor_visible = true;
         s.cursor_row = 20;
         s.cursor_col = 3;
       },
       false},
      {"two runs on one row",
       [](Screen& s) {
         Write(s, 10, 5, "Redo from start", 0x1E);
         Write(s, 10, 60, "xyz", 0x1E);
       },
       true},
      {"runs on two rows",
       [](Screen& s) {
         Write(s, 10, 5, "Hit any key", 0x1E);
         Write(s, 11, 5, "abc", 0x1E);
       },
       true},
      {"a run that wraps to the next row",
       [](Screen& s) {
         Write(s, 10, 70, "abcdefghijk", 0x1E);
         Write(s, 11, 1, "cd", 0x1E);
       },
       true},
      // Fields: sixteen clocks' seconds, tens and hours on four rows.
      {"sixteen one-cell fields",
       [](Screen& s) {
         for (int row : {5, 9, 13, 17}) {
           for (int col : {10, 29, 49, 69}) Write(s, row, col, "4", 0x1E);
         }
       },
       false},
      {"sixteen eight-cell fields",
       [](Screen& s) {
         for (int row : {5, 9, 13, 17}) {
           for (int col : {3, 22, 42, 62}) Write(s, row, col, "11:00:00", 0x1E);
         }
       },
       false},
      {"fields beside one longer run",
       [](Screen& s) {
         Write(s, 5, 10, "4", 0x1E);
         Write(s, 9, 3, "12:00:00 p", 0x1E);
       },
       true},
      {"too many fields for one small write",
       [](Screen& s) {
         for (int row = 3; row <= 24; ++row) {
           for (int col : {10, 29, 49, 69}) Write(s, row, col, "4", 0x1E);
         }
       },
       true},
  };
  for (const Case& c : cases) {
    Renderer r({ColorMode::k256, false, false});
    r.Resize(80, 25);
    Screen s = MenuScreen();
    const std::string first = Render(r, s);
    // A repaint is always one update.
    EXPECT_EQ(first.substr(0, kSyncBegin.size()), kSyncBegin);
    EXPECT_EQ(first.substr(first.size() - kSyncEnd.size()), kSyncEnd);
    c.change(s);
    const std::string out = Render(r, s);
    ASSERT_FALSE(out.empty()) << c.what;
    if (c.wrapped) {
      EXPECT_EQ(out.substr(0, kSyncBegin.size()), kSyncBegin) << c.what;
      EXPECT_EQ(out.substr(out.size() - kSyncEnd.size()), kSyncEnd) << c.what;
    } else {
      EXPECT_EQ(out.find("\x1b[?2026"), std::string::npos) << c.what;
    }
    // Either way the frame brings the terminal to the screen: nothing is
    // left over for the next one.
    EXPECT_EQ(Render(r, s), "") << c.what;

    // A terminal that did not report the mode gets the same frames bare.
    const auto unwrapped = [](std::string frame) {
      if (frame.rfind(kSyncBegin, 0) == 0) {
        frame = frame.substr(kSyncBegin.size(), frame.size() - kSyncBegin.size() - kSyncEnd.size());
      }
      return frame;
    };
    Renderer bare({ColorMode::k256, false, false});
    bare.SetSynchronizedUpdate(false);
    bare.Resize(80, 25);
    Screen t = MenuScreen();
    EXPECT_EQ(Render(bare, t), unwrapped(first)) << c.what;
    c.change(t);
    EXPECT_EQ(Render(bare, t), unwrapped(out)) << c.what;
  }
}

TEST(Renderer, WritesNothingWhenNothingChanged) {
  Renderer r({ColorMode::kTrueColor, false, false});
  r.Resize(80, 25);
  Screen s = MenuScreen();
  s.cursor_visible = true;
  s.cursor_row = 10;
  s.cursor_col = 20;
  EXPECT_FALSE(Render(r, s).empty());
  EXPECT_EQ(Render(r, s), "");
  // Writing a cell with what it already holds is no change either.
  s.Put(2, 74, s.At(2, 74).ch, s.At(2, 74).attr);
  EXPECT_EQ(Render(r, s), "");
}

TEST(Renderer, FullRepaintClearsThenDrawsEveryVisibleCell) {
  Renderer r({ColorMode::k16, false, false});
  r.Resize(100, 30);
  Screen s = MenuScreen();
  std::string out = Render(r, s);
  EXPECT_EQ(out.substr(0, kSyncBegin.size() + 8), std::string(kSyncBegin) + "\x1b[0m\x1b[2J");
  EXPECT_NE(out.find("Version 3.10"), std::string::npos);
  r.Invalidate();
  EXPECT_EQ(Render(r, s), out);  // the same again, from nothing
  // Smaller terminal: clipped, never a glyph beyond its width or height.
  r.Resize(40, 10);
  out = Render(r, s);
  EXPECT_EQ(out.find("Version"), std::string::npos);
  EXPECT_EQ(out.find("Corvane"), std::string::npos);
  EXPECT_NE(out.find("Sunday, January 05 1992"), std::string::npos);
  // A different number of screen rows repaints fully too.
  s.SetRows(43);
  out = Render(r, s);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

TEST(Screen, RowsAndStorageChangeTogether) {
  Screen s;
  EXPECT_EQ(s.rows(), 25);
  EXPECT_EQ(s.cells().size(), 80u * 25);
  s.Put(1, 1, 'A', 0x1F);
  s.cursor_row = 25;
  for (int rows : {50, 25, 43, 50, 25}) {
    SCOPED_TRACE(rows);
    const int before = s.rows();
    s.SetRows(rows);
    EXPECT_EQ(s.rows(), rows);
    EXPECT_EQ(s.cells().size(), 80u * static_cast<unsigned>(rows));
    EXPECT_LE(s.cursor_row, rows);
    EXPECT_EQ(s.RowText(1)[0], 'A');
    // Rows that came with the switch are blank, not left over from before.
    for (int r = before + 1; r <= rows; ++r) EXPECT_EQ(s.At(r, 80), Cell{}) << r;
    EXPECT_TRUE(s.Contains(rows, 80));
    EXPECT_FALSE(s.Contains(rows + 1, 1));
    s.Put(rows, 80, 'z', 0x4E);
    s.Put(rows + 1, 1, 'y', 0x4E);  // dropped: past the last row
    EXPECT_EQ(s.RowText(rows).back(), 'z');
    EXPECT_EQ(s.RowText(rows + 1), "");
    s.Fill({'.', 0x07});
    s.Put(1, 1, 'A', 0x1F);
    s.cursor_row = rows;
  }
}

TEST(Renderer, OneSgrPerAttributeChangeAndOneMovePerRun) {
  Renderer r({ColorMode::kTrueColor, false, false});
  r.Resize(80, 25);
  Screen s = MenuScreen();
  Render(r, s);
  // A message in one colour on row 10, another in a second colour on row 12.
  Write(s, 10, 5, "Redo from start", 0x4F);
  Write(s, 12, 5, "Hit any key", 0x1E);
  const std::string out = Render(r, s);
  auto count = [&out](std::string_view what) {
    int n = 0;
    for (auto p = out.find(what); p != std::string::npos; p = out.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[10;5H"), 1);
  EXPECT_EQ(count("\x1b[12;5H"), 1);
  EXPECT_EQ(count("38;2;255;255;255"), 1);  // white on red, once
  EXPECT_EQ(count("38;2;255;255;85"), 1);   // back to yellow on blue, once
  EXPECT_NE(out.find("Redo from start"), std::string::npos);
  EXPECT_NE(out.find("Hit any key"), std::string::npos);
}

TEST(Renderer, CursorSequencesOnlyWhenTheCursorChanges) {
  struct Case {
    bool linux_console;
    const char* block;
    const char* underline;
  } cases[] = {{false, "\x1b[2 q", "\x1b[4 q"}, {true, "\x1b[?6c", "\x1b[?2c"}};
  for (const Case& c : cases) {
    Renderer r({ColorMode::k256, false, c.linux_console});
    r.Resize(80, 25);
    Screen s = MenuScreen();
    Render(r, s);
    s.cursor_visible = true;
    s.cursor_shape = CursorShape::kBlock;
    s.cursor_row = 5;
    s.cursor_col = 7;
    std::string out = Render(r, s);
    EXPECT_NE(out.find(c.block), std::string::npos);
    EXPECT_NE(out.find("\x1b[5;7H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    s.cursor_shape = CursorShape::kUnderline;
    out = Render(r, s);
    EXPECT_EQ(out, c.underline);
    s.cursor_visible = false;
    EXPECT_EQ(Render(r, s), "\x1b[?25l");
    // A cursor outside a smaller terminal is hidden, not put at its edge.
    s.cursor_visible = true;
    s.cursor_row = 24;
    r.Resize(80, 20);
    out = Render(r, s);
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
  }
}

TEST(Renderer, BlinkIsSgr5OrABrightBackground) {
  Renderer blink({ColorMode::k16, false, false});
  Renderer bright({ColorMode::k16, true, false});
  Screen s;
  s.Fill({' ', 0x07});
  s.Put(1, 1, 'A', 0x9E);
  blink.Resize(80, 25);
  bright.Resize(80, 25);
  const std::string a = Render(blink, s);
  const std::string b = Render(bright, s);
  EXPECT_NE(a.find(";5mA"), std::string::npos) << a;      // yellow on blue, blinking
  EXPECT_NE(b.find("93;104mA"), std::string::npos) << b;  // on light blue, steady
  EXPECT_EQ(b.find(";5m"), std::string::npos);
}

// NO_COLOR: from a normal-video pen, each attribute's monochrome change.
TEST(Renderer, NoColorIsOneRuleOnTheAttributeByte) {
  struct Case {
    std::uint8_t attr;
    bool blink_bright;
    std::string_view sgr;  // after the cursor move
  } cases[] = {
      {0x07, false, ""},             // grey on black: normal
      {0x70, false, "\x1b[7m"},      // the bar and the menus: reverse
      {0x0F, false, "\x1b[1m"},      // bright white: bold
      {0x87, false, "\x1b[5m"},      // bit 7: blink
      {0x1F, false, "\x1b[1m"},      // white on blue: the background is darker
      {0x1E, false, "\x1b[1m"},      // yellow on blue
      {0x71, false, "\x1b[7m"},      // blue on grey
      {0x30, false, "\x1b[7m"},      // black on cyan
      {0x4E, false, "\x1b[1m"},      // yellow on red
      {0x10, false, "\x1b[7m"},      // black on blue: blue is the brighter
      {0x77, false, ""},             // the same colour on itself: normal
      {0xF8, false, "\x1b[1;7;5m"},  // dark grey on grey, blinking
      {0xF8, true, "\x1b[1;7m"},     // ... or on bright white, not blinking
      {0x8F, true, "\x1b[1m"},       // bright white on dark grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    Renderer r({.color = ColorMode::kTrueColor, .blink_bright = c.blink_bright, .no_color = true});
    r.Resize(80, 25);
    Screen s;
    s.Fill({' ', 0x07});
    Render(r, s);
    s.Put(3, 5, 'x', c.attr);
    const std::string out = Render(r, s);
    EXPECT_EQ(out, "\x1b[3;5H" + std::string(c.sgr) + "x") << ::testing::PrintToString(out);
  }
}

TEST(Palette, ColorModeFromTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    ColorMode want;
  } cases[] = {
      {"truecolor", "xterm-256color", ColorMode::kTrueColor},
      {"24bit", "linux", ColorMode::kTrueColor},
      {nullptr, "xterm-256color", ColorMode::k256},
      {"", "tmux-256color", ColorMode::k256},
      {nullptr, "xterm-kitty", ColorMode::k256},
      {nullptr, "foot", ColorMode::k256},
      {nullptr, "wezterm", ColorMode::k256},
      {nullptr, "xterm", ColorMode::k256},
      {nullptr, "linux", ColorMode::k16},
      {nullptr, "vt100", ColorMode::k16},
      {nullptr, "ansi", ColorMode::k16},
      {nullptr, "dumb", ColorMode::k16},
      {nullptr, nullptr, ColorMode::k16},
      {"yes", "", ColorMode::k16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectColorMode(c.colorterm, c.term), c.want)
        << (c.colorterm ? c.colorterm : "(none)") << " / " << (c.term ? c.term : "(none)");
  }
}

TEST(Palette, SgrColoursPerMode) {
  struct Case {
    ColorMode mode;
    bool background;
    int pc;
    const char* want;
  } cases[] = {
      {ColorMode::kTrueColor, false, 14, "38;2;255;255;85"},
      {ColorMode::kTrueColor, true, 1, "48;2;0;0;170"},
      {ColorMode::kTrueColor, false, 6, "38;2;170;85;0"},
      {ColorMode::k256, false, 14, "38;5;227"},
      {ColorMode::k256, true, 1, "48;5;19"},
      {ColorMode::k256, true, 0, "48;5;16"},
      {ColorMode::k256, false, 15, "38;5;231"},
      {ColorMode::k256, false, 6, "38;5;130"},
      {ColorMode::k16, false, 1, "34"},
      {ColorMode::k16, false, 4, "31"},
      {ColorMode::k16, false, 6, "33"},
      {ColorMode::k16, true, 7, "47"},
      {ColorMode::k16, false, 9, "94"},
      {ColorMode::k16, false, 14, "93"},
      {ColorMode::k16, true, 12, "101"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSgrColor(c.mode, c.background, c.pc, out);
    EXPECT_EQ(out, c.want) << static_cast<int>(c.mode) << " " << c.background << " " << c.pc;
  }
}

TEST(Palette, NearestCubeColourIsExactWhereTheCubeHasIt) {
  // Every cube colour maps to itself, and never to the themed 0..15.
  for (int i = 16; i < 232; ++i) EXPECT_EQ(NearestCubeIndex(CubeColor(i)), i);
  EXPECT_EQ(CubeColor(130), (Rgb{0xAF, 0x5F, 0x00}));
  std::uint32_t worst = 0;
  for (int v = 0; v < 256; v += 5) {
    const int i = NearestCubeIndex({static_cast<std::uint8_t>(v), 0, 0});
    EXPECT_GE(i, 16);
    EXPECT_LE(i, 231);
    const int d = std::abs(CubeColor(i).r - v);
    worst = std::max<std::uint32_t>(worst, static_cast<std::uint32_t>(d));
  }
  EXPECT_LE(worst, 48u);  // half the widest step (0 to 95)
}

TEST(Glyphs, Cp437ShowsEveryCodeAsItsPcGlyph) {
  struct Case {
    int code;
    char32_t want;
  } cases[] = {
      {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {7, U'\u2022'},   {8, U'\u25D8'},
      {10, U'\u25D9'},  {13, U'\u266A'},  {16, U'\u25BA'},  {19, U'\u203C'},  {20, U'\u00B6'},
      {21, U'\u00A7'},  {27, U'\u2190'},  {28, U'\u221F'},  {31, U'\u25BC'},  {65, U'A'},
      {127, U'\u2302'}, {128, U'\u00C7'}, {155, U'\u00A2'}, {158, U'\u20A7'}, {159, U'\u0192'},
      {169, U'\u2310'}, {176, U'\u2591'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'},
      {188, U'\u255D'}, {196, U'\u2500'}, {197, U'\u253C'}, {201, U'\u2554'}, {205, U'\u2550'},
      {206, U'\u256C'}, {219, U'\u2588'}, {223, U'\u2580'}, {224, U'\u03B1'}, {225, U'\u00DF'},
      {227, U'\u03C0'}, {230, U'\u00B5'}, {236, U'\u221E'}, {240, U'\u2261'}, {248, U'\u00B0'},
      {249, U'\u2219'}, {250, U'\u00B7'}, {251, U'\u221A'}, {252, U'\u207F'}, {253, U'\u00B2'},
      {254, U'\u25A0'}, {255, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.want) << c.code;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // Nothing the terminal would take as a control.
    EXPECT_TRUE(u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)) << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(u, static_cast<char32_t>(code));
    }
    std::string utf8;
    AppendUtf8(u, utf8);
    EXPECT_EQ(Cp437Utf8(static_cast<std::uint8_t>(code)), utf8) << code;
  }
}

TEST(Glyphs, Utf8Encoding) {
  struct Case {
    char32_t in;
    const char* want;
  } cases[] = {
      {U'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2554, "\xE2\x95\x94"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(c.in, out);
    EXPECT_EQ(out, c.want) << static_cast<std::uint32_t>(c.in);
  }
}

}  // namespace
}  // namespace cv3
