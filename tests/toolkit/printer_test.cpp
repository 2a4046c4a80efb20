/*
 * Tries the printer helpers on a headless machine, where the test chooses the printer's status
 * byte and the script supplies the keys. The status decides whether the check passes quietly or
 * shows a message box for two seconds, and the user's answer decides whether the lines are
 * printed. Screen, printed text and elapsed time come from the run's result; other values leave
 * the body through variables captured by reference.
 */
#include "toolkit/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

// The attribute differs from the 0x1E and 0 that the message box run writes, so a cell left alone
// can be told from a redrawn one.
constexpr Cell kMark{'x', 0x17};

HeadlessOptions WithPrinter(std::uint8_t status) {
  HeadlessOptions o;
  o.printer_status = status;
  return o;
}

TEST(PrinterReady, LooksAtTimeOutErrorAndPaperBitsOnly) {
  struct Case {
    std::uint8_t status;
    bool ready;
  };
  // Adding 0x01, 0x02, 0x04, 0x08 or 0x20 to 0x90 makes the printer not ready, as in 0x90 + 0x20 =
  // 0xB0. Status 0x00 has none of these bits and still fails, so a test of them alone is not
  // enough.
  constexpr Case kCases[] = {
      {0x00, false},  // no printer answers at all
      {0x90, true},   // selected, not busy
      {0x10, true},  {0x80, true},  {0x40, true}, {0xD0, true}, {0x91, false},  // time-out
      {0x92, false}, {0x94, false},                                             // the reserved bits
      {0x98, false},                                                            // I/O error
      {0xB0, false},                                                            // out of paper
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    // Both start as the wrong answer, so a body that stored nothing would fail the checks.
    bool port1 = !c.ready, port2 = true;
    RunHeadless(
        Script(),
        [&](Machine& m) {
          port1 = PrinterReady(m, 1);
          port2 = PrinterReady(m, 2);
        },
        WithPrinter(c.status));
    EXPECT_EQ(port1, c.ready);
    EXPECT_FALSE(port2);  // there is no second port
  }
}

TEST(CheckPrinter, ReadyPrinterLeavesTheScreenAndTheVariables) {
  Screen before;
  // No screen position is -1, so a position stored in either variable would show.
  std::int16_t row = -1, column = -1;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    before = m.pc.screen;
    CheckPrinter(m, row, column);
  });
  EXPECT_EQ(r.screen.cells(), before.cells());
  EXPECT_EQ(row, -1);
  EXPECT_EQ(column, -1);
  EXPECT_EQ(r.elapsed_ms, 0);
}

TEST(CheckPrinter, NotReadyShowsTheMessageBoxForTwoSeconds) {
  std::int16_t row = 0, column = 0;
  auto r = RunHeadless(
      Script(),
      [&](Machine& m) {
        m.pc.screen.Fill(kMark);
        // Colour 14 on 1 makes attribute 1 * 16 + 14 = 0x1E, expected below in the box and the
        // blanked area.
        m.console.SetColor(14, 1);
        CheckPrinter(m, row, column);
      },
      WithPrinter(0));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 19);
  EXPECT_GE(r.elapsed_ms, 2000);
  EXPECT_LT(r.elapsed_ms, 2100);
  EXPECT_EQ(r.Text(4, 19, 42), "The printer is not ready. Please check it.");
  EXPECT_EQ(r.Attr(4, 19), 0x1E);
  // Codes 213, 190 and 179 are code page 437 frame characters: two opposite corners and the left
  // side, which put the box on rows 3 to 5, columns 10 to 70.
  EXPECT_EQ(r.screen.At(3, 10), (Cell{213, 0x1E}));
  EXPECT_EQ(r.screen.At(5, 70), (Cell{190, 0x1E}));
  EXPECT_EQ(r.screen.At(4, 10), (Cell{179, 0x1E}));
  EXPECT_EQ(r.screen.At(6, 9), (Cell{' ', 0}));  // its shadow
  // The rest of the work area is blank blue; the bar and the last row stay.
  EXPECT_EQ(r.screen.At(2, 40), (Cell{' ', 0x1E}));
  EXPECT_EQ(r.screen.At(12, 40), (Cell{' ', 0x1E}));
  EXPECT_EQ(r.Row(1), std::string(80, 'x'));
  EXPECT_EQ(r.Row(25), std::string(80, 'x'));
}

// The number prints with a blank on each side, giving "2+3*4 = 14 ". The empty PrinterLine ends
// that line, so the second line end expected below comes from PrintOutSequence itself.
void SendResult(Console& c) {
  c.PrinterText("2+3*4 =");
  c.PrinterNumber(14.0);
  c.PrinterLine("");
}

TEST(PrintOutSequence, PrintsTheLinesAndOneEmptyLineOnYesOnly) {
  struct Case {
    const char* name;
    AnswerRead read;
    Script script;
    bool prints;
  };
  // A line answer must be y alone once leading blanks are gone: "  y" prints, "Yes" does not.
  const Case kCases[] = {
      {"y", AnswerRead::kKey, Script().Key('y'), true},
      {"Y", AnswerRead::kKey, Script().Key('Y'), true},
      {"N", AnswerRead::kKey, Script().Key('N'), false},
      {"Enter", AnswerRead::kKey, Script().Enter(), false},
      {"extended", AnswerRead::kKey, Script().Right(), false},
      {"line y", AnswerRead::kLine, Script().Type("y").Enter(), true},
      {"line yes", AnswerRead::kLine, Script().Type("Yes").Enter(), false},
      {"line blanks y", AnswerRead::kLine, Script().Type("  y").Enter(), true},
      {"line n", AnswerRead::kLine, Script().Type("n").Enter(), false},
      {"line empty", AnswerRead::kLine, Script().Enter(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bool printed = !c.prints;
    auto r = RunHeadless(c.script, [&](Machine& m) {
      m.console.SetColor(14, 1);
      m.console.ClearScreen();
      m.console.Locate(11, 30);
      m.console.PrintText("2+3*4 = 14");
      printed = PrintOutSequence(m, kAskComputation, c.read, SendResult);
    });
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_EQ(printed, c.prints);
    EXPECT_EQ(r.printed, c.prints ? "2+3*4 = 14 \r\n\r\n" : "");
    // The question is centred on row 13 and the screen keeps its result.
    EXPECT_EQ(r.Text(13, 17, 47), std::string(kAskComputation));
    EXPECT_EQ(r.Text(11, 30, 10), "2+3*4 = 14");
    if (c.read == AnswerRead::kKey) {
      EXPECT_EQ(r.Char(13, 65), ' ');  // the key is not echoed
      // The question fills columns 17 to 63, so the cursor waits after one blank, at 65.
      EXPECT_EQ(r.screen.cursor_row, 13);
      EXPECT_EQ(r.screen.cursor_col, 65);
    } else {
      EXPECT_EQ(r.screen.cursor_row, 14);  // the typed line ended with Enter
    }
  }
}

// The yes brings up the two-second message, then printing faults. The fault ends the body inside
// PrintOutSequence, so reached_end stays false.
TEST(PrintOutSequence, PrinterOffShowsTheMessageBeforeThePrintFails) {
  bool reached_end = false;
  auto r = RunHeadless(
      Script().Key('y'),
      [&](Machine& m) {
        m.console.SetColor(14, 1);
        m.console.ClearScreen();
        PrintOutSequence(m, kAskAnswer, AnswerRead::kKey, SendResult);
        reached_end = true;
      },
      WithPrinter(0));
  EXPECT_FALSE(reached_end);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "Device fault");
  EXPECT_EQ(r.printed, "");
  EXPECT_GE(r.elapsed_ms, 2000);
  EXPECT_EQ(r.Text(4, 19, 42), "The printer is not ready. Please check it.");
  EXPECT_EQ(r.Char(3, 10), 213);
  // The message replaced the question.
  EXPECT_EQ(r.Row(13), std::string(80, ' '));
}

}  // namespace
}  // namespace cv3
