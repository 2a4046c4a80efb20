// The real terminal side in a pseudo-terminal under libvterm: what a user
// sees (glyphs, colours, no scrolling), real input sequences, and the
// terminal restored on every way out.
#include "platform/terminal/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/terminal/restore.h"
#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::PtyTerm;

const std::vector<std::string> kTrueColorEnv = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                                "CV3_BLINK", "NO_COLOR"};

bool Ready(const PtyTerm& t, const char* size = "READY 80x25") { return t.RowStartsWith(4, size); }

// Starts the probe and waits for its scene.
void StartProbe(PtyTerm& t, const std::vector<std::string>& env = kTrueColorEnv,
                std::vector<std::string> extra_args = {}) {
  std::vector<std::string> argv = {CV3_TERMPROBE};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  ASSERT_TRUE(t.Spawn(argv, env));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return Ready(t); })) << "no scene; row 1: " << t.Row(1);
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(c, s);
  return s;
}

std::uint32_t RgbOf(const VTermColor& c) {
  return (static_cast<std::uint32_t>(c.rgb.red) << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

TEST(TerminalScene, BoxFramesControlGlyphsClockAndBottomRightCell) {
  PtyTerm t(25, 80);
  StartProbe(t);

  // Double frame at 5,10-9,30, single frame at 5,40-9,60.
  struct Glyph {
    int row, col;
    char32_t ch;
  } frames[] = {
      {5, 10, U'╔'}, {5, 11, U'═'}, {5, 29, U'═'}, {5, 30, U'╗'}, {6, 10, U'║'}, {8, 30, U'║'},
      {9, 10, U'╚'}, {9, 20, U'═'}, {9, 30, U'╝'}, {5, 40, U'┌'}, {5, 50, U'─'}, {5, 60, U'┐'},
      {7, 40, U'│'}, {7, 60, U'│'}, {9, 40, U'└'}, {9, 60, U'┘'},
  };
  for (const Glyph& g : frames) {
    EXPECT_EQ(Utf8(t.Char(g.row, g.col)), Utf8(g.ch)) << g.row << "," << g.col;
  }

  // Codes 1..31 and 127 written as cells show their PC glyphs.
  const std::u32string controls = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(Utf8(t.Char(12, i + 1)), Utf8(controls[i])) << "code " << (i < 31 ? i + 1 : 127);
  }

  // The second frame changed two digits of the clock.
  EXPECT_EQ(t.Row(2).substr(67, 13), "12:05:10 p.m.");
  // The bottom-right cell is written and nothing scrolled: row 1 and the
  // banner on row 25 are where they were drawn.
  EXPECT_EQ(Utf8(t.Char(25, 80)), "Z");
  EXPECT_TRUE(t.RowStartsWith(1, "TERMPROBE ROW ONE"));
  EXPECT_TRUE(t.RowStartsWith(25, "Corvane probe"));

  EXPECT_TRUE(t.altscreen);
  EXPECT_FALSE(t.cursor_visible);
  EXPECT_EQ(t.mouse, VTERM_PROP_MOUSE_DRAG);  // 1000 + 1002: press, release, drag
  // Autowrap goes off before the first frame.
  EXPECT_LT(t.raw().find("\x1b[?7l"), t.raw().find("\x1b[?2026h"));
  EXPECT_NE(t.raw().find("\x1b[?1006h"), std::string::npos);
  EXPECT_NE(t.raw().find("\x1b[?1004h"), std::string::npos);
  EXPECT_NE(t.raw().find("\x1b[?2004h"), std::string::npos);
  // libvterm has no kitty keyboard protocol: nothing may be pushed.
  EXPECT_EQ(t.raw().find("\x1b[>27u"), std::string::npos);

  t.Send("r");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#1 size"); }));
  EXPECT_TRUE(t.RowStartsWith(3, "#1 size 80x25 show25=1 show43=0 kitty=0")) << t.Row(3);

  t.Send("q");
  const auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// The colours of the probe's row 14 (foreground n over background
// (15 - n) & 7) and its blinking cell, in each colour mode.
struct ColorCase {
  const char* name;
  std::vector<std::string> env;
  enum Kind { kRgb, kIndexed } kind;
  std::array<std::uint32_t, 16> colors;  // RGB or palette index per PC colour
  bool blink_bright;
};

constexpr std::array<std::uint32_t, 16> kVgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

class TerminalColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(TerminalColors, PcColoursAreExactInEveryMode) {
  const ColorCase& c = GetParam();
  PtyTerm t(25, 80);
  StartProbe(t, c.env);

  auto value = [&](const VTermColor& col) -> std::uint32_t {
    if (c.kind == ColorCase::kRgb) {
      EXPECT_TRUE(VTERM_COLOR_IS_RGB(&col));
      return RgbOf(col);
    }
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&col));
    return col.indexed.idx;
  };
  // Yellow on blue, the window colours.
  const VTermScreenCell frame = t.Cell(5, 10);
  EXPECT_EQ(value(frame.fg), c.colors[14]);
  EXPECT_EQ(value(frame.bg), c.colors[1]);
  for (int fg = 0; fg < 16; ++fg) {
    const VTermScreenCell cell = t.Cell(14, fg + 1);
    EXPECT_EQ(value(cell.fg), c.colors[fg]) << "foreground " << fg;
    EXPECT_EQ(value(cell.bg), c.colors[(15 - fg) & 7]) << "background of " << fg;
  }
  // Attribute 9Eh: blink, or with CV3_BLINK=bright a bright blue background.
  const VTermScreenCell blink = t.Cell(15, 1);
  EXPECT_EQ(blink.attrs.blink, c.blink_bright ? 0u : 1u);
  EXPECT_EQ(value(blink.bg), c.colors[c.blink_bright ? 9 : 1]);
  EXPECT_EQ(value(blink.fg), c.colors[14]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TerminalColors,
    ::testing::Values(
        ColorCase{"TrueColor", kTrueColorEnv, ColorCase::kRgb, kVgaRgb, false},
        ColorCase{"TrueColorBlinkBright",
                  {"TERM=xterm-256color", "COLORTERM=24bit", "CV3_BLINK=bright", "NO_COLOR"},
                  ColorCase::kRgb,
                  kVgaRgb,
                  true},
        // The nearest 6x6x6 cube colours, never the themed 0-15.
        ColorCase{"Cube256",
                  {"TERM=xterm-256color", "COLORTERM", "CV3_BLINK", "NO_COLOR"},
                  ColorCase::kIndexed,
                  {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231},
                  false},
        // ANSI order: PC blue 1 is ANSI 4, PC red 4 is ANSI 1, brown is 3.
        ColorCase{"Ansi16",
                  {"TERM=ansi", "COLORTERM", "CV3_BLINK", "NO_COLOR"},
                  ColorCase::kIndexed,
                  {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15},
                  false}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return info.param.name; });

// The SGR parameters that select a colour (30-49, 90-107) anywhere in out.
std::vector<std::string> ColourCodes(const std::string& out) {
  std::vector<std::string> found;
  for (auto at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    const auto end = out.find_first_not_of("0123456789;:", at + 2);
    if (end == std::string::npos || out[end] != 'm') continue;
    const std::string params = out.substr(at + 2, end - at - 2);
    for (std::size_t p = 0; p <= params.size();) {
      const auto stop = std::min(params.find_first_of(";:", p), params.size());
      const int n = stop > p ? std::stoi(params.substr(p, stop - p)) : 0;
      if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) found.push_back(params);
      p = stop + 1;
    }
  }
  return found;
}

// NO_COLOR: not one colour code; a background brighter than the foreground
// is reverse video, a bright foreground bold, bit 7 blink.
TEST(TerminalColors, NoColorDrawsEveryAttributeAsAMonochromeAdapterDoes) {
  for (const char* blink : {"CV3_BLINK", "CV3_BLINK=bright"}) {
    SCOPED_TRACE(blink);
    const bool blink_bright = std::string(blink).find('=') != std::string::npos;
    PtyTerm t(25, 80);
    StartProbe(t, {"TERM=xterm-256color", "COLORTERM=truecolor", "NO_COLOR=1", blink});
    EXPECT_EQ(ColourCodes(t.raw()), std::vector<std::string>{});
    const auto luma = [](std::uint32_t rgb) {
      return 299 * (rgb >> 16) + 587 * ((rgb >> 8) & 255) + 114 * (rgb & 255);
    };
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE(fg);
      const VTermScreenCell cell = t.Cell(14, fg + 1);
      const int bg = (15 - fg) & 7;
      EXPECT_EQ(cell.attrs.reverse, luma(kVgaRgb[bg]) > luma(kVgaRgb[fg]) ? 1u : 0u);
      EXPECT_EQ(cell.attrs.bold, fg >= 8 ? 1u : 0u);
      EXPECT_EQ(cell.attrs.blink, 0u);
    }
    // Yellow on blue with bit 7: bold and blinking; with CV3_BLINK=bright the
    // bit is a bright blue background, still darker than yellow.
    const VTermScreenCell blinking = t.Cell(15, 1);
    EXPECT_EQ(blinking.attrs.bold, 1u);
    EXPECT_EQ(blinking.attrs.reverse, 0u);
    EXPECT_EQ(blinking.attrs.blink, blink_bright ? 0u : 1u);
    t.Send("q");
    EXPECT_TRUE(t.WaitExit());
  }
}

// A program under NO_COLOR, from the window too small through its menus.
TEST(TerminalColors, NoColorProgramSendsNoColourCode) {
  testing::SuiteRoot root;
  std::vector<std::string> env = root.Env();
  env.push_back("NO_COLOR=1");
  PtyTerm t(24, 80);
  ASSERT_TRUE(t.Spawn({testing::kBin + "/cv3rc"}, env));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("needs a window of 80 columns"); }));
  EXPECT_EQ(t.Cell(12, 1).attrs.bold, 1u);  // the window colours, 1Eh
  t.Resize(25, 80);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  t.Send("\x1bs");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.Row(3).find("Standard Calculator") != std::string::npos; }));
  EXPECT_EQ(ColourCodes(t.raw()), std::vector<std::string>{});
  EXPECT_EQ(t.Cell(1, 30).attrs.reverse, 1u);  // the bar, 70h
}

TEST(TerminalInput, RealSequencesReachTheProgramDecoded) {
  struct Case {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"a", "key ch=97 scan=0 mods=0"},
      {"\r", "key ch=13 scan=0 mods=0"},    // ICRNL off: Enter stays 13
      {"\x03", "key ch=3 scan=0 mods=0"},   // ISIG off: Ctrl-C is a key
      {"\x13", "key ch=19 scan=0 mods=0"},  // IXON off: Ctrl-S too
      {"\x1b[A", "key ch=0 scan=72 mods=0"},
      {"\x1bOP", "key ch=0 scan=59 mods=0"},
      {"\x1b", "key ch=27 scan=0 mods=0"},  // a lone Esc, after the Esc delay
      {"\x1bx", "key ch=120 scan=0 mods=2 esc"},
      {"\x1b[<0;5;7M", "mouse act=0 btn=0 col=5 row=7"},
      {"\x1b[<0;5;7m", "mouse act=1 btn=0 col=5 row=7"},
      {"\x1b[<2;80;25M", "mouse act=0 btn=2 col=80 row=25"},
      {"\x1b[O", "focus out"},
      {"\x1b[I", "focus in"},
  };
  PtyTerm t(25, 80);
  StartProbe(t);
  int n = 0;
  for (const Case& c : cases) {
    t.Send(c.bytes);
    const std::string want = "#" + std::to_string(++n) + " " + c.shown;
    EXPECT_TRUE(
        t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#" + std::to_string(n) + " "); }));
    EXPECT_TRUE(t.RowStartsWith(3, want))
        << "sent " << ::testing::PrintToString(c.bytes) << ", row 3: " << t.Row(3);
  }
}

TEST(TerminalInput, CursorShapePlaceAndVisibilityFollowTheScreen) {
  PtyTerm t(25, 80);
  StartProbe(t);
  EXPECT_FALSE(t.cursor_visible);
  t.Send("c");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#1 cursor"); }));
  t.Pump(50);
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(t.CursorPos().row, 2);
  EXPECT_EQ(t.CursorPos().col, 59);
  t.Send("u");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#2 cursor"); }));
  t.Pump(50);
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(t.CursorPos().row, 3);
  EXPECT_EQ(t.CursorPos().col, 60);
  t.Send("h");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#3 cursor"); }));
  t.Pump(50);
  EXPECT_FALSE(t.cursor_visible);
}

TEST(TerminalKitty, ConfirmedProtocolIsPushedAndAltKeysArrive) {
  PtyTerm t(25, 80);
  t.answer_kitty = true;
  StartProbe(t);
  const std::string& raw = t.raw();
  const auto alt = raw.find("\x1b[?1049h");
  const auto push = raw.find("\x1b[>27u");
  ASSERT_NE(push, std::string::npos);
  EXPECT_LT(alt, push);  // the flags belong to the alternate screen

  struct Case {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"\x1b[57443u", "alt press"},
      {"\x1b[57443;1:3u", "alt release"},
      {"\x1b", "key ch=27 scan=0 mods=0"},
      {"r", "size 80x25 show25=1 show43=0 kitty=1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    t.Send(c.bytes);
    const std::string want = "#" + std::to_string(++n) + " " + c.shown;
    EXPECT_TRUE(
        t.PumpUntilFrame([&] { return t.RowStartsWith(3, "#" + std::to_string(n) + " "); }));
    EXPECT_TRUE(t.RowStartsWith(3, want)) << "row 3: " << t.Row(3);
  }
}

TEST(TerminalResize, TooSmallWaitsAndLargerRepaintsWithBlankAround) {
  PtyTerm t(25, 80);
  StartProbe(t);

  // Smaller than the screen: the message instead of a clipped screen.
  t.Resize(20, 60);
  ASSERT_TRUE(t.PumpUntilFrame([&] {
    return t.ScreenContains("needs a window of 80 columns by 25 rows") &&
           t.ScreenContains("is 60 by 20");
  })) << t.Row(10);
  EXPECT_FALSE(t.ScreenContains("TERMPROBE"));
  EXPECT_TRUE(t.ScreenContains("This program"));

  t.Resize(30, 100);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return Ready(t, "READY 100x30"); })) << t.Row(4);
  EXPECT_TRUE(t.RowStartsWith(1, "TERMPROBE ROW ONE"));
  EXPECT_EQ(Utf8(t.Char(25, 80)), "Z");
  EXPECT_EQ(t.Row(2).substr(67, 13), "12:05:10 p.m.");
  // Blank around the screen, in the terminal's own colours.
  for (const auto& [row, col] : {std::pair{1, 81}, {25, 81}, {26, 1}, {30, 100}}) {
    const VTermScreenCell cell = t.Cell(row, col);
    EXPECT_EQ(cell.chars[0], 0u) << row << "," << col;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << col;
  }
}

// Every way out leaves the terminal as it was found.
struct WayOut {
  const char* name;
  const char* key;  // sent to the probe; null: a signal instead
  int signal;       // sent by the test (key null) or the one it must die of
  int exit_status;  // when it exits normally
};

class TerminalRestore : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestore, LeavesTheTerminalAsFound) {
  const WayOut& w = GetParam();
  PtyTerm t(25, 80);
  t.answer_kitty = true;
  // A key's release in flight while the reports go off: the way out must
  // read it, or the shell finds it typed at its prompt.
  t.release_at_pop = "\x1b[113;1:3u";
  StartProbe(t, kTrueColorEnv, {"--exec", CV3_TERMPROBE, "--report"});
  ASSERT_TRUE(t.altscreen);
  ASSERT_NE(t.mouse, VTERM_PROP_MOUSE_NONE);
  ASSERT_FALSE(t.cursor_visible);
  termios during{};
  tcgetattr(t.slave(), &during);
  ASSERT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));

  if (w.key) {
    t.Send(w.key);
  } else {
    kill(t.pid(), w.signal);
  }
  const auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value()) << "the probe did not end";
  if (w.key && w.signal) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == w.signal) << *status;
  } else if (!w.key) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == w.signal) << *status;
  } else {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == w.exit_status) << *status;
  }

  termios after{};
  ASSERT_EQ(tcgetattr(t.slave(), &after), 0);
  const termios& before = t.initial_termios();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);

  EXPECT_FALSE(t.altscreen);
  EXPECT_TRUE(t.RowStartsWith(1, "termprobe main screen")) << t.Row(1);
  EXPECT_FALSE(t.ScreenContains("TERMPROBE ROW ONE"));
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.mouse, VTERM_PROP_MOUSE_NONE);
  EXPECT_EQ(t.UnreadInput(), "");

  const std::string& raw = t.raw();
  const auto push = raw.find("\x1b[>27u");
  const auto pop = raw.rfind("\x1b[<u");
  const auto leave = raw.rfind("\x1b[?1049l");
  ASSERT_NE(push, std::string::npos);
  ASSERT_NE(pop, std::string::npos) << "kitty flags not popped";
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(push, pop);
  EXPECT_LT(pop, leave);  // popped on the alternate screen, where they were pushed
  // The reports go off, then the drain's query, then the modes come back.
  const auto drain = raw.rfind("\x1b[6n");
  ASSERT_NE(drain, std::string::npos);
  EXPECT_LT(pop, drain);
  for (const char* off : {"\x1b[?1000l", "\x1b[?1004l", "\x1b[?1006l", "\x1b[?2004l"}) {
    const auto at = raw.rfind(off);
    EXPECT_TRUE(at != std::string::npos && at > push && at < drain)
        << ::testing::PrintToString(off);
  }
  for (const char* back : {"\x1b[?7h", "\x1b[?25h"}) {
    EXPECT_GT(raw.rfind(back), drain) << ::testing::PrintToString(back);
  }

  if (std::string(w.name) == "Exec") {
    // The exec'd program found the terminal restored, SIGWINCH unblocked.
    EXPECT_TRUE(t.ScreenContains("REPORT icanon=1 echo=1 isig=1 icrnl=1 ixon=1 winch_blocked=0"))
        << t.Row(2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TerminalRestore,
    ::testing::Values(WayOut{"NormalExit", "q", 0, 0}, WayOut{"ExitWithoutRestore", "e", 0, 3},
                      WayOut{"Exec", "x", 0, 0}, WayOut{"Sigterm", nullptr, SIGTERM, 0},
                      WayOut{"Sighup", nullptr, SIGHUP, 0}, WayOut{"Sigsegv", "s", SIGSEGV, 0}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

TEST(TerminalOpen, RefusesInputOrOutputThatIsNotATerminal) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);

  std::string error;
  Terminal::Options o;
  o.in_fd = p[0];
  o.out_fd = slave;
  EXPECT_EQ(Terminal::Open(o, &error), nullptr);
  EXPECT_EQ(error, "standard input is not a terminal");
  o.in_fd = slave;
  o.out_fd = p[1];
  EXPECT_EQ(Terminal::Open(o, &error), nullptr);
  EXPECT_EQ(error, "standard output is not a terminal");
  // A refusal changes nothing.
  EXPECT_FALSE(RestoreArmed());
  termios t{};
  tcgetattr(slave, &t);
  EXPECT_TRUE(t.c_lflag & ICANON);
  for (int fd : {p[0], p[1], master, slave}) close(fd);
}

TEST(TerminalOpen, ReportsTheSizeAndWaitsOnTheMonotonicClock) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  Terminal::Options o;
  o.in_fd = o.out_fd = slave;
  o.esc_delay_ms = 25;
  std::string error;
  auto term = Terminal::Open(o, &error);
  ASSERT_NE(term, nullptr) << error;
  EXPECT_EQ(term->columns(), 100);
  EXPECT_EQ(term->rows(), 30);
  EXPECT_TRUE(term->CanShowRows(25));
  EXPECT_FALSE(term->CanShowRows(43));
  EXPECT_FALSE(term->IsLinuxConsole());
  EXPECT_TRUE(RestoreArmed());
  termios raw{};
  tcgetattr(slave, &raw);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));

  HostClock clock;
  std::vector<InputEvent> events;
  // A deadline already passed only collects what is there.
  term->Wait(clock.MonotonicMs() - 1, WaitKind::kInput, events);
  EXPECT_TRUE(events.empty());
  // No input: back at the deadline, not before it.
  const std::int64_t deadline = clock.MonotonicMs() + 60;
  term->Wait(deadline, WaitKind::kIdle, events);
  EXPECT_TRUE(events.empty());
  EXPECT_GE(clock.MonotonicMs(), deadline);
  // A key ends the wait long before its deadline.
  ASSERT_EQ(write(master, "\x1b[B", 3), 3);
  term->Wait(clock.MonotonicMs() + 3000, WaitKind::kInput, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].scan, scan::kDown);
  // A lone Esc becomes the Esc key once the Esc delay has passed.
  events.clear();
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  term->Wait(clock.MonotonicMs() + 3000, WaitKind::kInput, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ch, 27);

  term->Restore();
  term->Restore();  // idempotent
  EXPECT_FALSE(RestoreArmed());
  termios back{};
  tcgetattr(slave, &back);
  EXPECT_TRUE(back.c_lflag & ICANON);
  EXPECT_TRUE(back.c_lflag & ECHO);
  term.reset();
  close(master);
  close(slave);
}

}  // namespace
}  // namespace cv3
