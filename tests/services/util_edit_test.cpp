/*
 * Checks the editing of a one-line text field at two levels. The EditKey tests feed key strings
 * straight into an EditState and compare text, cursor position and mode, first from a table of
 * cases and then with random keys. The EditLine tests run a key script on a headless machine
 * through Edit() and look at the screen, cursor and tones it leaves. A script without Enter ends
 * while EditLine still waits, so the screen shows the field in mid-edit; with Enter the text comes
 * back to the caller.
 */
#include "services/util_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/events.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

// Key codes as InKey gives them.
using Keys = std::vector<std::string>;
// The braces make a string of exactly two characters, so the leading NUL counts as data; built
// from a C string it would end there and be empty.
std::string Ext(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }
std::string Ctl(char code) { return std::string(1, code); }
Keys Typed(std::string_view text) {
  Keys k;
  for (char c : text) k.emplace_back(1, c);
  return k;
}
// Takes the list by value, so the left operand keeps its contents: to_two serves for both the
// Ctrl-T and the Ctrl-D case.
Keys operator+(Keys a, const std::string& key) {
  a.push_back(key);
  return a;
}

const std::string kLeft = Ext(scan::kLeft), kRight = Ext(scan::kRight), kIns = Ext(scan::kIns),
                  kDel = Ext(scan::kDel), kHome = Ext(scan::kHome), kEnd = Ext(scan::kEnd),
                  kCtrlLeft = Ext(scan::kCtrlLeft), kCtrlRight = Ext(scan::kCtrlRight);
const std::string kEsc = Ctl(27), kBackspace = Ctl(8), kCtrlD = Ctl(4), kCtrlT = Ctl(20);

// Expected state once all the keys are in. Positions count from 1 and may stand one behind the
// text: an empty field has 1, "abc" after typing has 4.
struct Case {
  const char* name;
  int width;
  const char* handed_in;  // nullptr: the field starts empty in insert mode
  Keys keys;
  std::string text;
  int position;
  bool insert;
  int refusals;
};

TEST(EditKey, EveryEditingKeyLeavesTheTextCursorAndMode) {
  // "one two three": o1 n2 e3 _4 t5 w6 o7 _8 t9 ... e13.
  const Keys to_two = Typed("one two three") + kHome + kCtrlRight;  // p = 5
  // With the cursor at 5, Ctrl-T takes "two " out of "one two three" and leaves "one three" with
  // the cursor still at 5, while Ctrl-D drops the rest and leaves "one ". The width limits
  // insertions, not what was handed in: "abcdef" in a field of 3 stays whole, yet refuses an "x"
  // in insert mode. In a field that started empty, Home is refused until something is typed, and
  // again after Esc.
  const Case cases[] = {
      {"typing appends", 10, nullptr, Typed("abc"), "abc", 4, true, 0},
      {"Home and x in insert mode", 10, nullptr, Typed("abc") + kHome + "x", "xabc", 2, true, 0},
      {"Home and x in overwrite mode", 10, nullptr, Typed("abc") + kIns + kHome + "x", "xbc", 2,
       false, 0},
      {"Ins switches back", 10, nullptr, Keys{kIns, kIns}, "", 1, true, 0},
      {"Ctrl-T removes the word and its blank", 20, nullptr, to_two + kCtrlT, "one three", 5, true,
       0},
      {"Ctrl-D cuts at the cursor", 20, nullptr, to_two + kCtrlD, "one ", 5, true, 0},
      {"Ctrl-T in the last word cuts as Ctrl-D", 20, nullptr,
       Typed("one two") + kLeft + kLeft + kLeft + kCtrlT, "one ", 5, true, 0},
      {"Ctrl-T at the end refuses", 20, nullptr, Typed("one") + kCtrlT, "one", 4, true, 1},
      {"Ctrl-T on an empty field refuses", 20, nullptr, Keys{kCtrlT}, "", 1, true, 1},
      {"Ctrl-D at the start empties", 20, nullptr, Typed("one") + kHome + kCtrlD, "", 1, true, 0},
      {"Ctrl-Left from the end goes to the last word", 20, nullptr, Typed("one two") + kCtrlLeft,
       "one two", 5, true, 0},
      {"Ctrl-Left twice goes to the start", 20, nullptr, Typed("one two") + kCtrlLeft + kCtrlLeft,
       "one two", 1, true, 0},
      {"Ctrl-Left from position 2 refuses", 20, nullptr,
       Typed("one two") + kHome + kRight + kCtrlLeft, "one two", 2, true, 1},
      {"Ctrl-Left on an empty field refuses", 20, nullptr, Keys{kCtrlLeft}, "", 1, true, 1},
      {"Ctrl-Right goes behind the next blank", 20, nullptr,
       Typed("one two three") + kHome + kCtrlRight + kCtrlRight, "one two three", 9, true, 0},
      {"Ctrl-Right in the last word goes to the end", 20, nullptr,
       Typed("one two") + kLeft + kLeft + kCtrlRight, "one two", 8, true, 0},
      {"Ctrl-Right at the end refuses", 20, nullptr, Typed("one") + kCtrlRight, "one", 4, true, 1},
      {"Left at the start refuses", 10, nullptr, Keys{kLeft}, "", 1, true, 1},
      {"Left and Right", 10, nullptr, Typed("abc") + kLeft + kLeft + kRight, "abc", 3, true, 0},
      {"Right beyond the end refuses", 10, nullptr, Typed("ab") + kRight, "ab", 3, true, 1},
      {"Del removes at the cursor", 10, nullptr, Typed("abc") + kHome + kDel, "bc", 1, true, 0},
      {"Del at the end refuses", 10, nullptr, Typed("abc") + kDel, "abc", 4, true, 1},
      {"Backspace removes before the cursor", 10, nullptr, Typed("abc") + kLeft + kBackspace, "ac",
       2, true, 0},
      {"Backspace at the start refuses", 10, nullptr, Typed("abc") + kHome + kBackspace, "abc", 1,
       true, 1},
      {"Home with nothing typed refuses", 10, nullptr, Keys{kHome}, "", 1, true, 1},
      {"End with nothing typed refuses", 10, nullptr, Keys{kEnd}, "", 1, true, 1},
      {"End goes behind the text", 10, nullptr, Typed("abc") + kHome + kEnd, "abc", 4, true, 0},
      {"Esc empties the field and editing goes on", 10, nullptr, Typed("abc") + kEsc + "z", "z", 2,
       true, 0},
      {"Home after Esc refuses again", 10, nullptr, Typed("abc") + kEsc + kHome, "", 1, true, 1},
      {"Esc keeps the mode", 10, nullptr, Typed("abc") + kIns + kEsc, "", 1, false, 0},
      {"a full field refuses an insertion inside", 3, nullptr, Typed("abc") + kHome + "x", "abc", 1,
       true, 1},
      {"a full field refuses at its end", 3, nullptr, Typed("abcd"), "abc", 4, true, 1},
      {"overwriting a full field", 3, nullptr, Typed("abc") + kIns + kHome + "x" + "y", "xyc", 3,
       false, 0},
      {"other control keys refuse", 10, nullptr, Keys{Ctl(1), Ctl(9), Ctl(26)}, "", 1, true, 3},
      {"other extended keys refuse", 10, nullptr, Keys{Ext(scan::kF1), Ext(scan::kUp)}, "", 1, true,
       2},
      {"a text handed in is overwritten", 10, "hello", Typed("J"), "Jello", 2, false, 0},
      {"Home and End work on a text handed in", 10, "hello", Keys{kEnd, kLeft}, "hello", 5, false,
       0},
      {"a text longer than the field stays whole", 3, "abcdef", Keys{kEnd, kBackspace}, "abcde", 6,
       false, 0},
      {"a long text handed in refuses insertions", 3, "abcdef", Keys{kIns, "x"}, "abcdef", 1, true,
       1},
      {"codes above 127 are characters", 10, nullptr, Keys{"\x81", "\xE1"}, "\x81\xE1", 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditState f;
    f.width = c.width;
    // A text handed in counts as typed, which is what lets Home and End work on it, and it starts
    // in overwrite mode, so "J" on "hello" gives "Jello" rather than "Jhello".
    if (c.handed_in) {
      f.text = c.handed_in;
      f.insert = false;
      f.typed = true;
    }
    int refusals = 0;
    for (const std::string& key : c.keys) {
      const EditOutcome o = EditKey(f, key);
      // No case contains Enter, so a kDone here is an error; the assertion ends the test rather
      // than go on to the next key.
      ASSERT_NE(o, EditOutcome::kDone);
      if (o == EditOutcome::kRefused) ++refusals;
    }
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.position, c.position);
    EXPECT_EQ(f.insert, c.insert);
    EXPECT_EQ(refusals, c.refusals);
    // Comes after the comparisons because EditKey may change the state it is given. Enter finishes
    // the field whatever the keys before it did.
    EXPECT_EQ(EditKey(f, "\r"), EditOutcome::kDone);
  }
}

struct Edited {
  HeadlessResult run;
  std::string text = "untouched";
  int column = -1;
};

// A positive width starts an empty field, so the default "untouched" must be gone after Enter; a
// negative one edits the given text in a field of that many columns, as -20 does with "one two
// three".
Edited Edit(Script script, int row, int column, int width, int colour, std::string prompt,
            std::string text = "untouched") {
  Edited e;
  e.text = std::move(text);
  e.run = RunHeadless(std::move(script), [&](Machine& m) {
    // Dots in a different attribute make cells that EditLine did not write stand out from blanks
    // that it did.
    m.pc.screen.Fill(Cell{'.', 0x07});
    e.column = column;
    EditLine(m, row, e.column, width, colour, 1, prompt, e.text);
  });
  return e;
}

TEST(EditLine, DrawsPromptAndMarkedFieldAndReturnsTheTextOnEnter) {
  const Edited e = Edit(Script().Type("abc").Enter(), 10, 5, 8, 14, "Files:");
  EXPECT_EQ(e.run.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(e.text, "abc");
  // The prompt at column 5, the field at 5 + 6 + 2 = 13 between triangles;
  // the blank between prompt and marker is not written.
  EXPECT_EQ(e.run.Text(10, 4, 19),
            ".Files:.\x10"
            "abc     \x11.");
  // Background 1 and foreground 14 make 1 * 16 + 14 = 0x1E; column 4, before the prompt, keeps the
  // fill's 0x07.
  EXPECT_EQ(e.run.Attr(10, 5), 0x1E);
  EXPECT_EQ(e.run.Attr(10, 13), 0x1E);
  EXPECT_EQ(e.run.Attr(10, 4), 0x07);
  EXPECT_TRUE(e.run.tones.empty());
}

TEST(EditLine, ColumnZeroCentresAndANegativeColourLeavesOutTheMarkers) {
  // 40 - (10 + 7) / 2 = 32; the field from 32 + 7 = 39.
  const Edited e = Edit(Script().Type("x").Enter(), 5, 0, 10, -15, "Name:");
  EXPECT_EQ(e.column, 32);
  // The field covers columns 39 to 48; the dots at 38 and 49 show that no marker was drawn there.
  EXPECT_EQ(e.run.Text(5, 31, 19), ".Name:..x         .");
  EXPECT_EQ(e.run.Attr(5, 39), 0x1F);
}

TEST(EditLine, TheCursorShowsTheModeWhileItWaits) {
  const Edited ins = Edit(Script().Type("ab"), 3, 1, 6, 14, "");
  EXPECT_EQ(ins.run.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_TRUE(ins.run.screen.cursor_visible);
  EXPECT_EQ(ins.run.screen.cursor_shape, CursorShape::kUnderline);
  EXPECT_EQ(ins.run.screen.cursor_row, 3);
  EXPECT_EQ(ins.run.screen.cursor_col, 3);  // no prompt: the field starts at column 1
  EXPECT_EQ(ins.run.Text(3, 1, 8), "ab    \x11.");

  const Edited over = Edit(Script().Extended(scan::kIns), 3, 1, 6, 14, "");
  EXPECT_EQ(over.run.screen.cursor_shape, CursorShape::kBlock);
}

TEST(EditLine, EditsAHandedInTextAndRedrawsWhatItRemoves) {
  // Overwrite mode at the start; Ctrl-T takes "two " away and the freed
  // columns are blanked.
  const Edited e = Edit(Script().Extended(scan::kCtrlRight).Key(20).Key('T').Enter(), 8, 1, -20, 14,
                        "Text:", "one two three");
  EXPECT_EQ(e.text, "one Three");
  EXPECT_EQ(e.run.Text(8, 7, 22), "\x10one Three           \x11");
}

TEST(EditLine, EscEmptiesTheFieldWithoutLeavingIt) {
  const Edited e = Edit(Script().Type("abc").Esc(), 4, 1, 5, 14, "P:");
  EXPECT_EQ(e.run.end.kind, RunEnd::Kind::kScriptEnd);
  // The field starts at 1 + 2 + 2 = 5, so its five blank cells and the cursor at 5 show that the
  // typed text is gone.
  EXPECT_EQ(e.run.Text(4, 5, 5), "     ");
  EXPECT_EQ(e.run.screen.cursor_col, 5);
  const Edited done = Edit(Script().Type("abc").Esc().Enter(), 4, 1, 5, 14, "P:");
  EXPECT_EQ(done.text, "");
}

TEST(EditLine, ARefusedKeySoundsTheRefusalTone) {
  const Edited e = Edit(Script().Left(), 4, 1, 5, 14, "P:");
  ASSERT_EQ(e.run.tones.size(), 3u);
  EXPECT_EQ(e.run.tones[0].frequency, 1000);
  EXPECT_EQ(e.run.tones[1].frequency, 1500);
  EXPECT_EQ(e.run.tones[2].frequency, 600);
}

TEST(EditLine, ALongTextStopsAtColumnEighty) {
  const Edited e = Edit(Script().Extended(scan::kEnd), 6, 70, -4, 14, "", std::string(15, 'x'));
  // Written from column 70 to 80 and no further: row 7 is untouched.
  EXPECT_EQ(e.run.Text(6, 70, 11), std::string(11, 'x'));
  EXPECT_EQ(e.run.Text(7, 1, 5), ".....");
  // The end of the text would lie at 70 + 15 = 85; the cursor is held at 80.
  EXPECT_EQ(e.run.screen.cursor_col, 80);
}

}  // namespace
}  // namespace cv3

namespace cv3 {
namespace {

// Any run of keys keeps the cursor on the text or just behind it, and the
// text within the field (or within a longer text handed in).
TEST(EditKey, RandomKeysKeepTheCursorAndTextInBounds) {
  const std::vector<std::string> keys = {"a",        " ",    "\x81", kLeft,     kRight,        kIns,
                                         kDel,       kHome,  kEnd,   kCtrlLeft, kCtrlRight,    kEsc,
                                         kBackspace, kCtrlD, kCtrlT, Ctl(1),    Ext(scan::kF1)};
  // The fixed seed gives the same keys each time the test is run, so a failure can be repeated
  // from the run and key numbers. The low bits of such a generator repeat after few steps, so the
  // high half is used.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int run = 0; run < 200; ++run) {
    EditState f;
    // Widths go from 0 to 7, so a field with no room is tried as well.
    f.width = static_cast<int>(next() % 8);
    // Odd runs hand in a text of 0 to 11 characters with a blank near the middle, which gives the
    // word keys a boundary.
    if (run % 2 == 1) {
      f.text = std::string(next() % 12, 'x');
      if (!f.text.empty()) f.text[f.text.size() / 2] = ' ';
      f.insert = false;
      f.typed = true;
    }
    // The text may fill the width or keep the length it came with, whichever is more: width 3 with
    // 9 characters gives 9, width 5 with 2 gives 5.
    const std::size_t limit =
        std::max<std::size_t>(static_cast<std::size_t>(f.width), f.text.size());
    for (int i = 0; i < 300; ++i) {
      const std::string& key = keys[next() % keys.size()];
      ASSERT_NE(EditKey(f, key), EditOutcome::kDone);
      ASSERT_GE(f.position, 1);
      ASSERT_LE(f.position, static_cast<int>(f.text.size()) + 1) << "run " << run << " key " << i;
      ASSERT_LE(f.text.size(), limit);
    }
  }
}

}  // namespace
}  // namespace cv3
