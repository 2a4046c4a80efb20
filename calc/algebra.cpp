/*
 * Runs two interactive screens, one that evaluates a typed expression and one that divides two
 * whole numbers, and supplies window and key-wait steps that the base and angle screens reuse.
 * Each pass of a screen redraws its window, reads the input, shows the result and offers a
 * print-out before the next entry. The expression goes through Evaluate, whose code selects either
 * the result or messages from a table. Both screens hide the mouse cursor while they work and show
 * it again before they return.
 */
#include "calc/algebra.h"

#include <cstdint>
#include <string>

#include "calc/eval.h"
#include "calc/stripchr.h"
#include "frame/showtims.h"
#include "platform/pc/fixedtext.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

// The longest result line the standard calculator's window shows.
constexpr std::size_t kMaxResultLine = 40;

struct EvalMessage {
  std::int16_t code;
  int row;
  // 26 is exactly the length of "Syntax: Numeric Expression", the longest message in the table.
  FixedText<26> text;
};

// An empty expression gets two lines: the syntax and an example.
constexpr EvalMessage kEvalMessages[] = {
    {kEvalMissingNumber, 9, "Missing number."},    {kEvalUnbalanced, 9, "Unbalanced parentheses."},
    {kEvalEmpty, 6, "Syntax: Numeric Expression"}, {kEvalEmpty, 7, "Example: 2+3*4"},
    {kEvalDivisionByZero, 9, "Division by zero."},
};
constexpr EvalMessage kOtherError = {0, 9, "ERROR!"};

// Goes through the whole table instead of stopping at the first match, because kEvalEmpty has two
// rows and both must appear. That code comes only from an entry of nothing but blanks, since
// StandardCalculator returns on an empty entry before it calls Evaluate.
void ShowEvalError(Machine& m, std::int16_t code) {
  bool shown = false;
  for (const EvalMessage& message : kEvalMessages) {
    if (message.code != code) continue;
    Center(m, message.text, message.row);
    shown = true;
  }
  if (!shown) Center(m, kOtherError.text, kOtherError.row);
}

}  // namespace

void WaitForAnyKey(Machine& m) { m.console.WaitKeyCode(); }

void WaitForEnter(Machine& m) {
  while (m.console.WaitKeyCode() != "\r") {
  }
}

void OpenFunctionWindow(Machine& m, std::string_view title, std::string_view prompt) {
  WipeWorkArea(m);
  DrawBox(m, 5, 10, 10, 70, 6, kTextForeground, kWorkBackground, "");
  Center(m, title, 3);
  Center(m, prompt, 6);
}

void OpenEntryWindow(Machine& m, int bottom) {
  // Hidden on every opening, not once per screen, because FractionConverter shows the cursor again
  // after each print-out.
  MouseOff(m);
  WipeWorkArea(m);
  DrawBox(m, 3, 10, bottom, 70, 6, kTextForeground, kWorkBackground, "");
}

void ContinueAfterPrintOut(Machine& m, Continue key) {
  // The bounds here are top, bottom, left, right, while DrawBox takes top, left, bottom, right.
  Wipe(m, 10, 14, 10, 70, kWorkBackground);
  if (key == Continue::kEnter) {
    Center(m, "Press ENTER to continue.", 12);
    WaitForEnter(m);
  } else {
    Center(m, "Press any key to continue.", 12);
    WaitForAnyKey(m);
  }
}

void StandardCalculator(Machine& m) {
  Console& c = m.console;
  MouseOff(m);
  for (;;) {
    UseTextColors(m);
    WipeWorkArea(m);
    ShowBanner(m);
    Center(m, "Standard Calculator", 3);
    DrawBox(m, 4, 10, 15, 70, 2, kTextForeground, kWorkBackground, "");
    Center(m, "What are the numbers to calculate?", 5);
    c.Locate(7, 12);
    const std::string entry = c.InputValue("", InputType::kText).text;
    if (entry.empty()) {
      c.ClearScreen();
      MouseOn(m);
      return;
    }

    // Evaluate does not set value for a blank or unbalanced entry, so value is used only after the
    // code has been checked.
    float value = 0;
    std::int16_t code = kEvalOk;
    Evaluate(entry, value, code);
    if (code != kEvalOk) {
      ShowEvalError(m, code);
      // The next pass wipes the work area, so without the pause the message would vanish at once.
      c.Pause(2);
      continue;
    }

    Center(m, "The result is:", 10);
    const std::string result_line = entry + " =" + NumberText(value);
    // The entry counts as typed, blanks included. 2+3*4 makes "2+3*4 = 14", 10 characters; with a
    // one-digit result, an entry of 36 characters just fits and one of 37 is refused.
    if (result_line.size() > kMaxResultLine) {
      Center(m, "The equation is too long.  Please break it down.", 16);
      c.Pause(2);
      continue;
    }
    if (value >= 0) {
      Center(m, result_line, 11);
      const bool printed = PrintOutSequence(m, kAskComputation, AnswerRead::kKey,
                                            [&](Console& p) { p.PrinterLine(result_line); });
      // Without a print-out the next entry starts directly, past the key prompt below.
      if (!printed) continue;
      // The result lines, rows 11-13 inside the box: the screen's own layout.
      Wipe(m, 10, 14, 10, 70, kWorkBackground);
    } else {
      // A negative result shows the value alone and offers no print-out.
      c.Locate(11, 33);
      c.PrintText(" ");
      c.PrintNumber(value);
      c.PrintLine("");
    }
    Center(m, "Press any key to continue.", 13);
    WaitForAnyKey(m);
  }
}

void FractionConverter(Machine& m) {
  Console& c = m.console;
  // The start-up leaves these colours; set here so the screen stands alone.
  UseTextColors(m);
  for (;;) {
    OpenEntryWindow(m, 10);
    c.Locate(5, 29);
    const auto numerator = static_cast<std::int16_t>(
        c.InputValue("Enter the numerator:   ", InputType::kInt16).number);
    if (numerator == 0) break;
    c.Locate(6, 29);
    const auto denominator = static_cast<std::int16_t>(
        c.InputValue("Enter the denominator: ", InputType::kInt16).number);
    // Leaving on 0 also keeps a zero divisor out of the division below.
    if (denominator == 0) break;

    // Both operands become float first, as whole-number division would turn 3/4 into 0 instead of
    // 0.75. Every 16-bit integer is exact in single precision.
    const float value = static_cast<float>(numerator) / static_cast<float>(denominator);
    c.Locate(8, 29);
    c.PrintText("The value is: ");
    c.PrintNumber(value);
    c.PrintLine("");

    const bool printed = PrintOutSequence(m, kAskComputation, AnswerRead::kKey, [&](Console& p) {
      // The denominator loses its sign blank, which StripChars moves to its
      // end: 3/4 prints as " 3/4  =".
      std::string denominator_text = NumberText(denominator);
      // StripChars needs somewhere to put this count; nothing here reads it.
      std::int16_t kept = 0;
      StripChars(denominator_text, " ", kept);
      p.PrinterText(NumberText(numerator) + "/" + denominator_text + " =");
      p.PrinterNumber(value);
      p.PrinterLine(".");
    });
    if (!printed) continue;
    ContinueAfterPrintOut(m, Continue::kEnter);
    WipeWorkArea(m);
    MouseOn(m);
  }
  WipeWorkArea(m);
  MouseOn(m);
}

}  // namespace cv3
