/*
 * Drives the toolkit's Console inside scripted runs of a headless machine. A Script supplies keys
 * and waits, the callback calls the console, and the returned result holds the final screen, the
 * tones, the printed text, the elapsed time and how the run ended. Values read while the machine
 * runs, such as the cursor position or a key, are checked in the callback or copied to locals for
 * the checks after it. One clock test carries state from run to run through an offset file in a
 * temporary folder.
 */
#include "toolkit/console.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

TEST(Console, PrintTextWrapsAndTheLastCellNeverScrolls) {
  auto r = RunHeadless(Script(), [](Machine& m) {
    Console& c = m.console;
    c.SetColor(14, 1);
    c.ClearScreen();
    c.Locate(1, 1);
    c.PrintText("top");
    c.Locate(3, 78);
    c.PrintText("abcde");  // wraps after column 80
    EXPECT_EQ(c.CursorRow(), 4);
    EXPECT_EQ(c.CursorColumn(), 3);
    c.Locate(25, 75);
    c.PrintText("12345X");  // X ends exactly in the last cell
    // The Z replaces the X in the same cell. Had the X scrolled the screen, 12345 would stand on
    // row 24 and the check of row 25 below would fail.
    c.Locate(25, 80);
    c.PrintText("Z");
  });
  EXPECT_EQ(r.Text(1, 1, 3), "top");  // nothing scrolled away
  EXPECT_EQ(r.Text(3, 78, 3), "abc");
  EXPECT_EQ(r.Text(4, 1, 2), "de");
  EXPECT_EQ(r.Text(25, 75, 6), "12345Z");
  EXPECT_EQ(r.Attr(25, 80), 0x1E);
}

TEST(Console, TextEndingInColumn80MovesTheCursorToTheNextRowSaveOnTheLastRow) {
  // row and column are where the print starts and length is the number of # it writes. cursor_row
  // and cursor_column are the position straight after that print, before the probe text "next"
  // goes out.
  struct Case {
    int row, column, length;
    bool line;  // PrintLine rather than PrintText
    int cursor_row, cursor_column;
    int next_row;       // where a following "next" lands
    bool next_scrolls;  // and whether it scrolls the screen first
  };
  // Traced for {9, 70, 20, true}: columns 70 to 80 take 11 characters, the other 9 go to row 10,
  // and the line end moves on to column 1 of row 11. Column 81 in the last case is no cell: it
  // marks a full last row whose scroll is still pending.
  const Case cases[] = {
      {3, 78, 3, false, 4, 1, 4, false},      // ends in column 80: column 1 of row 4
      {5, 1, 80, false, 6, 1, 6, false},      // a full row
      {5, 1, 80, true, 7, 1, 7, false},       // and its line end: row 6 stays empty
      {7, 1, 79, true, 8, 1, 8, false},       // one short of the edge: no empty row
      {9, 70, 20, true, 11, 1, 11, false},    // wrapped onto row 10, then the line end
      {24, 71, 10, false, 25, 1, 25, false},  // from the row above the last one
      {25, 71, 10, false, 25, 81, 25, true},  // the last cell: no scroll until more comes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " " << c.length);
    int row = 0, column = 0;
    std::string top_before_next;
    auto r = RunHeadless(Script(), [&](Machine& m) {
      Console& k = m.console;
      k.SetColor(14, 1);
      k.ClearScreen();
      k.Locate(1, 1);
      k.PrintText("top");
      k.Locate(c.row, c.column);
      const std::string text(static_cast<std::size_t>(c.length), '#');
      if (c.line) {
        k.PrintLine(text);
      } else {
        k.PrintText(text);
      }
      row = k.CursorRow();
      column = k.CursorColumn();
      // Read between the two prints, since the final screen could not tell whether the scroll came
      // with the # characters or with "next".
      top_before_next = m.pc.screen.Text(1, 1, 3);
      k.PrintText("next");
    });
    EXPECT_EQ(row, c.cursor_row);
    EXPECT_EQ(column, c.cursor_column);
    EXPECT_EQ(top_before_next, "top");  // nothing scrolled yet
    EXPECT_EQ(r.Text(c.next_row, 1, 4), "next");
    // After a scroll, "top" has left the screen and the blank row 2 has moved into its place.
    EXPECT_EQ(r.Text(1, 1, 3), c.next_scrolls ? "   " : "top");
    if (c.line && c.length == 80) {
      EXPECT_EQ(r.Row(c.row + 1), std::string(80, ' '));
    }
  }
}

TEST(Console, PrintLineOnTheLastRowScrolls) {
  auto r = RunHeadless(Script(), [](Machine& m) {
    Console& c = m.console;
    c.ClearScreen();
    c.Locate(1, 1);
    c.PrintText("gone");
    c.Locate(2, 1);
    c.PrintText("kept");
    c.Locate(25, 1);
    // Text alone would leave row 25 in place; the line end moves the rows up by one, so row 2
    // becomes row 1 and row 25 becomes row 24.
    c.PrintLine("last");
  });
  EXPECT_EQ(r.Text(1, 1, 4), "kept");
  EXPECT_EQ(r.Text(24, 1, 4), "last");
}

TEST(Console, ControlCodesActThroughTheCursor) {
  auto r = RunHeadless(Script(), [](Machine& m) {
    Console& c = m.console;
    c.ClearScreen();
    c.Locate(5, 1);
    // The literal is split because a hex escape takes in any hex digits behind it: \x07b would be
    // the single character 0x7B. The carriage return starts a new row here, and code 1 is shown as
    // a glyph.
    c.PrintText(
        std::string("a\x07"
                    "b\rc\x01"));
  });
  EXPECT_EQ(r.Text(5, 1, 2), "ab");  // the bell is not shown
  EXPECT_EQ(r.Text(6, 1, 2), "c\x01");
  ASSERT_EQ(r.tones.size(), 1u);
}

TEST(Console, TheShowPrintWritesEveryByteAsItsGlyph) {
  // Every code that PrintText obeys, and the ones it shows anyway.
  std::string every;
  // The counter is an int since an 8-bit one could never reach 256 and the loop would not end.
  for (int code = 0; code < 256; ++code) every.push_back(static_cast<char>(code));
  auto r = RunHeadless(Script(), [&](Machine& m) {
    Console& c = m.console;
    c.SetColor(14, 1);
    c.ClearScreen();
    c.Locate(1, 1);
    c.PrintText("bar");
    c.Locate(3, 1);
    // 256 characters are three full rows of 80 and 16 more, so the cursor ends on row 6 in column
    // 17.
    c.ShowText(every);  // rows 3-6
    EXPECT_EQ(c.CursorRow(), 6);
    EXPECT_EQ(c.CursorColumn(), 17);
    // As PrintText: wrapping at column 80, the last cell never scrolls, and
    // the line's end scrolls.
    c.Locate(25, 78);
    c.ShowText("\x0c\x0b\x07");
    c.Locate(24, 1);
    // The line end of this call just moves to row 25. The "x" then lands in column 1 there, clear
    // of the three glyphs in columns 78 to 80, and its own line end scrolls the screen.
    c.ShowLine("\x0d\x0a");
    c.ShowLine("x");
  });
  EXPECT_TRUE(r.tones.empty());  // the bell is a glyph too
  // The last ShowLine scrolled the screen up one row; nothing cleared it.
  for (int code = 0; code < 256; ++code) {
    // The block began on row 3 and stands on row 2 after the scroll. Code 79 is in column 80 of
    // row 2 and code 80 in column 1 of row 3.
    EXPECT_EQ(r.Char(2 + code / 80, 1 + code % 80), code) << code;
    EXPECT_EQ(r.Attr(2 + code / 80, 1 + code % 80), 0x1E) << code;
  }
  EXPECT_EQ(r.Text(23, 1, 2), "\x0d\x0a");
  EXPECT_EQ(r.Text(24, 1, 1), "x");
  EXPECT_EQ(r.Text(24, 78, 3), "\x0c\x0b\x07");
}

TEST(Console, NumbersPrintWithTheirSignPositionAndABlank) {
  auto r = RunHeadless(Script(), [](Machine& m) {
    Console& c = m.console;
    c.ClearScreen();
    c.Locate(1, 1);
    c.PrintNumber(std::int16_t{5});
    c.PrintText("|");
    c.PrintNumber(std::int16_t{-5});
    c.PrintText("|");
    c.PrintNumber(10000000.0f);
    c.PrintText("|");
    c.PrintFormatted("##& a.m.", {9, ":15"});
  });
  // PrintNumber adds a blank behind the number. The formatted text adds none: it ends in cell 26,
  // and the 27th character compared is an untouched blank cell.
  EXPECT_EQ(r.Text(1, 1, 27), " 5 |-5 | 1E+07 | 9:15 a.m. ");
}

TEST(Console, ReadScreenCharAndAttributeReadOneCellAndZeroOutsideTheScreen) {
  // The outside values start at 1, so the zeros checked below must come from the reads.
  std::uint8_t ch = 0, attr = 0, outside_ch = 1, outside_attr = 1;
  RunHeadless(Script(), [&](Machine& m) {
    m.console.SetColor(14, 1);
    m.console.Locate(5, 80);
    // The bell must not move the cursor either, or the Q would miss column 80.
    m.console.PrintText("\x07");  // the bell: nothing is written
    m.console.PrintText("Q");
    ch = m.console.ReadScreenChar(5, 80);
    attr = m.console.ReadScreenAttribute(5, 80);
    outside_ch = m.console.ReadScreenChar(5, 81);
    outside_attr = m.console.ReadScreenAttribute(26, 1);
  });
  EXPECT_EQ(ch, 'Q');
  EXPECT_EQ(attr, 0x1E);
  EXPECT_EQ(outside_ch, 0);
  EXPECT_EQ(outside_attr, 0);
}

TEST(Console, InKeyGivesTwoCharactersForExtendedKeys) {
  std::vector<std::string> keys;
  RunHeadless(Script().Right().Key('a'), [&](Machine& m) {
    for (int i = 0; i < 2; ++i) {
      // InKey returns an empty text when no key is waiting, so the loop waits for input between
      // its tries.
      std::string k;
      while ((k = m.console.InKey()).empty()) m.pc.WaitInput(-1, WaitKind::kInput);
      keys.push_back(k);
    }
  });
  ASSERT_EQ(keys.size(), 2u);
  // The length is given because a text built from a plain literal would stop at the leading zero.
  // M is code 77, the second half of the Right key.
  EXPECT_EQ(keys[0], std::string("\0M", 2));
  EXPECT_EQ(keys[1], "a");
}

// In typed, \r is Enter and \b is Backspace. redos counts the refused lines before the accepted
// one. A numeric case expects an empty text, and a text case expects the number 0.
struct InputCase {
  const char* typed;
  InputType type;
  int redos;
  double number;
  const char* text;
};

TEST(Console, InputValueRefusesWhatIsNotItsTypeAndAsksAgain) {
  // The second case is refused three times, for trailing letters, for a second item and for a
  // comma with nothing behind it, before -4 is taken. In the last case two Backspaces leave "1" of
  // "12x", and the 3 makes it 13.
  const InputCase cases[] = {
      {"40000\r7\r", InputType::kInt16, 1, 7, ""},
      {"12abc\r1,5\r3,\r-4\r", InputType::kInt16, 3, -4, ""},
      {"2.5\r", InputType::kInt16, 0, 2, ""},  // rounds half to even
      {"\r", InputType::kSingle, 0, 0, ""},
      {"2147483648\r-2147483648\r", InputType::kInt32, 1, -2147483648.0, ""},
      {"  \"a, b  \"\r", InputType::kText, 0, 0, "a, b  "},
      {"hello  \r", InputType::kText, 0, 0, "hello"},
      {"12x\b\b3\r", InputType::kInt16, 0, 13, ""},
  };
  for (const InputCase& c : cases) {
    InputResult got;
    auto r = RunHeadless(Script().Type(c.typed), [&](Machine& m) {
      m.console.ClearScreen();
      m.console.Locate(1, 1);
      got = m.console.InputValue("N? ", c.type);
      m.console.PrintText("done");
    });
    EXPECT_EQ(got.number, c.number) << c.typed;
    EXPECT_EQ(got.text, c.text) << c.typed;
    int redos = 0;
    // A refused line takes two rows, the typed one and the message. With three refusals the
    // accepted line is on row 7, so "done" is expected on row 8, or 2 * 3 + 2.
    for (int row = 1; row <= 25; ++row) {
      if (r.Row(row).rfind("Redo from start", 0) == 0) ++redos;
    }
    EXPECT_EQ(redos, c.redos) << c.typed;
    // After Enter the cursor stands at column 1 of the next row.
    EXPECT_EQ(r.Text(2 * c.redos + 2, 1, 4), "done") << c.typed;
  }
}

TEST(Console, PauseWaitsItsSecondsOrUntilAKeyWhichStaysWaiting) {
  std::string after;
  auto r = RunHeadless(Script().Wait(500).Key('q'), [&](Machine& m) {
    m.console.Pause(2);
    // The key that ended the pause must still be in the buffer, so this read gets it at once.
    after = m.console.InKey();
  });
  EXPECT_EQ(after, "q");
  EXPECT_GE(r.elapsed_ms, 500);
  EXPECT_LT(r.elapsed_ms, 600);
  auto full = RunHeadless(Script(), [](Machine& m) { m.console.Pause(2); });
  EXPECT_EQ(full.end.kind, RunEnd::Kind::kExit);
  // A pause that no key cuts short must last its full two seconds; the upper limit leaves 100 ms
  // of slack.
  EXPECT_GE(full.elapsed_ms, 2000);
  EXPECT_LT(full.elapsed_ms, 2100);
}

TEST(Console, DateAndTimeTexts) {
  HeadlessOptions o;
  o.start = {1992, 1, 5, 9, 5, 9, 0};
  std::string today, now;
  int dow = 0;
  double timer = 0;
  RunHeadless(
      Script(),
      [&](Machine& m) {
        today = m.console.Today();
        now = m.console.Now();
        dow = m.console.DayOfWeek();
        timer = m.console.Timer();
      },
      o);
  EXPECT_EQ(today, "01-05-1992");
  EXPECT_EQ(now, "09:05:09");
  EXPECT_EQ(dow, 1);  // a Sunday
  // The expected value is 32709 seconds since midnight. The tolerance is a little more than one
  // clock tick of 1/18.2 s, about 0.055 s.
  EXPECT_NEAR(timer, 9 * 3600 + 5 * 60 + 9, 0.06);
}

TEST(Console, SettingTheDateAndTimeChecksTheText) {
  RunHeadless(Script(), [](Machine& m) {
    // 2000 is a leap year although it is a century year, because it divides by 400.
    EXPECT_TRUE(m.console.SetToday("02-29-2000"));
    EXPECT_FALSE(m.console.SetToday("02-30-2000"));
    EXPECT_FALSE(m.console.SetToday("13-01-2000"));
    EXPECT_TRUE(m.console.SetNow("23:59:58"));
    EXPECT_FALSE(m.console.SetNow("24:00:00"));
    // The refused texts must change nothing, so the last accepted date and time are still there.
    EXPECT_EQ(m.console.Today(), "02-29-2000");
    EXPECT_EQ(m.console.Now(), "23:59:58");
  });
}

TEST(Console, CommandTail) {
  HeadlessOptions o;
  o.args = {"bw", "43"};
  std::string tail;
  RunHeadless(
      Script(), [&](Machine& m) { tail = m.console.CommandTail(); }, o);
  EXPECT_EQ(tail, "BW 43");
}

TEST(Console, FaultReportWaitsForAKeyAndEnds) {
  auto r = RunHeadless(Script().Key('x'), [](Machine& m) {
    m.console.ClearScreen();
    m.console.Locate(3, 1);
    m.console.Fault("Device timeout");
  });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "Device timeout");
  EXPECT_EQ(r.Text(3, 1, 14), "Device timeout");
  // The report starts at the cursor, on row 3 here, and the prompt follows on the next row.
  EXPECT_EQ(r.Text(4, 1, 31), "Hit any key to return to system");
}

TEST(Console, ARowCountThePcHasNoModeForIsIllegalFunctionCall) {
  // No key is scripted, yet the run must still end as a fault and not as the end of the script.
  auto r = RunHeadless(Script(), [](Machine& m) { m.console.SetScreenRows(30); });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "Illegal function call");
}

TEST(Console, PrinterFailureIsTheFaultOfItsStatus) {
  HeadlessOptions o;
  o.printer_status = kPrnSelected | kPrnOutOfPaper;
  auto r = RunHeadless(
      Script(), [](Machine& m) { m.console.PrinterLine("x"); }, o);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "Out of paper");
  auto ok = RunHeadless(Script(), [](Machine& m) {
    m.console.PrinterText("2+3 =");
    m.console.PrinterNumber(5.0);
    m.console.PrinterLine("");
  });
  // The number brings its own sign position and trailing blank, so " 5 " follows the equals sign
  // directly. The empty PrinterLine adds just the carriage return and line feed.
  EXPECT_EQ(ok.printed, "2+3 = 5 \r\n");
}

// Out of the single range the double-to-float conversion is not defined by
// the language (in practice the FPU's rounding mode decides between infinity
// and the largest single): the text is the overflowed single's, whatever the
// mode.
TEST(Console, PrinterNumberBeyondTheSingleRangeIsTheOverflowedSingle) {
  struct Case {
    double value;
    const char* printed;
  };
  constexpr Case kCases[] = {
      {1e39, " Inf "},
      {-1e39, "-Inf "},
      {1e300, " Inf "},
      {static_cast<double>(FLT_MAX), " 3.402823E+38 "},
      {-static_cast<double>(FLT_MAX), "-3.402823E+38 "},
  };
  // FLT_MAX converts exactly in each mode, while 1e39 would become infinity in some modes and the
  // largest single in others. Running the same table in the four modes shows that the text does
  // not depend on them.
  for (const int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD}) {
    for (const Case& c : kCases) {
      // Read at run time, so the conversion is not folded by the compiler.
      volatile double value = c.value;
      std::string printed;
      auto r = RunHeadless(Script(), [&](Machine& m) {
        // The rounding mode belongs to the thread and outlives the call, so it is put back at
        // once; otherwise it would also affect the code that runs after the print.
        const int saved = std::fegetround();
        std::fesetround(mode);
        m.console.PrinterNumber(value);
        std::fesetround(saved);
      });
      EXPECT_EQ(r.printed, c.printed) << c.value << " in rounding mode " << mode;
    }
  }
}

}  // namespace
}  // namespace cv3

namespace cv3 {
namespace {

TEST(Console, SettingTheClockKeepsTheOffsetForTheOtherPrograms) {
  const TempFolder folder("cv3clock");
  const std::string file = folder.Path("cv3clock-test.cfg");
  HeadlessOptions o;
  o.start = {2024, 5, 1, 8, 0, 0, 0};
  o.setup = [&](Machine& m) { m.pc.clock_file = file; };
  RunHeadless(
      Script(), [](Machine& m) { ASSERT_TRUE(m.console.SetToday("05-02-2024")); }, o);
  EXPECT_EQ(LoadClockOffset(file), 86400000);  // one day ahead of the host
  // This run starts at 8:00 on May 1 again and does not pick up the kept day. Setting 7:00 is
  // therefore one hour back, -3600000 ms; counted from May 2 it would be 23 hours ahead.
  RunHeadless(
      Script(), [](Machine& m) { ASSERT_TRUE(m.console.SetNow("07:00:00")); }, o);
  EXPECT_EQ(LoadClockOffset(file), -3600000);
  // A file that does not exist counts as no offset.
  EXPECT_EQ(LoadClockOffset(file + ".missing"), 0);
}

TEST(Console, AClockSettingThatCannotBeKeptStaysInForceAndIsToldAtTheEnd) {
  // The folder does not exist, so the offset cannot be written.
  const TempFolder folder("cv3clock");
  // The folder name carries an escape sequence that would clear a terminal, so the note's escaping
  // is tested along with the failed write.
  const std::string file = folder.Path("cv3-no-such-folder\x1b[2J/cv3clock.cfg");
  HeadlessOptions o;
  o.start = {2024, 5, 1, 8, 0, 0, 0};
  std::vector<std::string> notes;
  std::string today;
  o.setup = [&](Machine& m) { m.pc.clock_file = file; };
  RunHeadless(
      Script(),
      [&](Machine& m) {
        EXPECT_TRUE(m.pc.EndNotes().empty());
        // A failed ASSERT leaves just this callback. The checks after the run are still reached,
        // so notes must have a size check of its own before its first element is read.
        ASSERT_TRUE(m.console.SetToday("05-02-2024"));
        today = m.console.Today();
        notes = m.pc.EndNotes();
      },
      o);
  EXPECT_EQ(today, "05-02-2024");  // in force for the running program
  ASSERT_EQ(notes.size(), 1u);
  // The doubled backslash is one real backslash: the note must spell the escape byte as the four
  // characters \x1B.
  const std::string shown_file = folder.Path("cv3-no-such-folder\\x1B[2J/cv3clock.cfg");
  EXPECT_EQ(notes[0],
            "the date and time set were not kept in " + shown_file + ": No such file or directory");

  // A later setting that is kept takes the note back.
  const std::string good = folder.Path("cv3clock-kept.cfg");
  // Both settings happen in one run because the note belongs to the running machine: the first
  // setting fails and leaves it, the second succeeds and must remove it.
  RunHeadless(Script(), [&](Machine& m) {
    m.pc.clock_file = file;
    ASSERT_TRUE(m.console.SetNow("07:00:00"));
    m.pc.clock_file = good;
    ASSERT_TRUE(m.console.SetNow("07:00:00"));
    notes = m.pc.EndNotes();
  });
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace cv3
