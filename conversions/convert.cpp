#include "conversions/convert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/util_edit.h"
#include "services/util_files.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/printer.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

// The window, as the calculator's screens frame theirs.
constexpr int kTitleRow = 3;
constexpr int kBoxTop = 4, kBoxBottom = 20, kBoxLeft = 10, kBoxRight = 70;
constexpr int kValueRow = 6;
constexpr int kValueWidth = 20;
// The two lists stand side by side below the value, at most this many lines
// shown at a time.
constexpr int kListTop = 8;
constexpr int kListRows = 10;
constexpr int kListGap = 2;
constexpr int kListFrameStyle = 4;
// Rows of the result, the question (fixed by the print-out sequence) and the
// continue prompt.
constexpr int kMessageRow = 9;
constexpr int kResultRow = 11;
constexpr int kQuestionRow = 13;
constexpr int kContinueRow = 15;
// A result line wider than the window's inside is split behind its "=".
constexpr std::size_t kMaxResultLine = kBoxRight - kBoxLeft - 3;

void OpenConversionWindow(Machine& m, const UnitCategory& category) {
  UseTextColors(m);
  WipeWorkArea(m);
  Center(m, std::string(category.title) + " Conversions", kTitleRow);
  DrawBox(m, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, 6, kTextForeground, kWorkBackground, "");
}

// Blanks the window's inside below the value.
void ClearBelowValue(Machine& m) {
  Wipe(m, kValueRow, kBoxBottom, kBoxLeft, kBoxRight, kWorkBackground);
}

// A refusal stands for two seconds (a key ends it early).
void Refuse(Machine& m, std::string_view message) {
  ClearBelowValue(m);
  UseTextColors(m);
  Center(m, message, kMessageRow);
  m.console.Pause(2);
}

int ListWidth(const UnitCategory& category) {
  std::size_t width = 0;
  for (const Unit& u : category.units) width = std::max(width, u.singular.size());
  return static_cast<int>(width);
}

// The unit picked in a list window; `second` places it right of the first.
const Unit& ChooseUnit(Machine& m, const UnitCategory& category, bool second,
                       std::string_view title) {
  const int width = ListWidth(category);
  const int window = width + 6;  // frame, blank, line, blank, divider, indicator, frame
  const int left = 41 - (2 * window + kListGap) / 2 + (second ? window + kListGap : 0);
  std::vector<std::string> lines;
  for (const Unit& u : category.units) lines.emplace_back(u.singular);
  int visible = kListRows;
  int chosen = 1;
  std::string marks;  // no marking
  ChooseFromList(m, kListTop, left, kTextForeground, kTextForeground, kWorkBackground,
                 kListFrameStyle, static_cast<int>(lines.size()), visible, width, lines, title,
                 chosen, marks);
  return category.units[static_cast<std::size_t>(std::max(chosen, 1) - 1)];
}

void ShowResult(Machine& m, const Conversion& result) {
  ClearBelowValue(m);
  UseTextColors(m);
  Center(m, "The result is:", kMessageRow);
  const std::string line = result.Line();
  if (line.size() <= kMaxResultLine) {
    Center(m, line, kResultRow);
  } else {
    Center(m, result.from_text + " =", kResultRow);
    Center(m, result.to_text, kResultRow + 1);
  }
}

void WaitForEnter(Machine& m) {
  while (m.console.WaitKeyCode() != "\r") {
  }
}

}  // namespace

void ConversionScreen(Machine& m, const UnitCategory& category) {
  MouseOff(m);
  for (;;) {
    OpenConversionWindow(m, category);
    std::string text;
    int column = 0;
    EditLine(m, kValueRow, column, kValueWidth, kTextForeground, kWorkBackground, "Value:", text);
    if (text.find_first_not_of(' ') == std::string::npos) break;
    const ReadResult read = ReadQuantity(text);
    if (read.status != ReadStatus::kOk) {
      Refuse(m, read.status == ReadStatus::kTooLarge ? kTooLarge : kNotANumber);
      continue;
    }

    const Unit& from = ChooseUnit(m, category, false, "[From]");
    // Refused before the second list: no unit to convert to can mend it.
    if (BelowAbsoluteZero(category, from, read.value)) {
      Refuse(m, kBelowAbsoluteZero);
      continue;
    }
    const Unit& to = ChooseUnit(m, category, true, "[To]");
    const Conversion result = ConvertUnits(category, from, to, read.value);
    if (result.status == ConvertStatus::kTooLarge) {
      Refuse(m, kTooLarge);
      continue;
    }

    ShowResult(m, result);
    const std::string line = result.Line();
    PrintOutSequence(m, kAskComputation, AnswerRead::kKey,
                     [&line](Console& p) { p.PrinterLine(line); });
    UseTextColors(m);
    Wipe(m, kQuestionRow - 1, kQuestionRow + 1, kBoxLeft, kBoxRight, kWorkBackground);
    Center(m, "Press ENTER to continue.", kContinueRow);
    WaitForEnter(m);
    break;
  }
  UseTextColors(m);
  WipeWorkArea(m);
  MouseOn(m);
}

}  // namespace cv3
