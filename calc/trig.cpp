#include "calc/trig.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "calc/algebra.h"
#include "platform/pc/fixedtext.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/printer.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

// What a function gives for x: the arctangent two values (radians and
// degrees), the others one. Single-precision results are held exactly.
using Values = std::array<double, 2>;

// The angle of x whole degrees, held in single precision and not rounded to
// a whole number.
float AngleOf(std::int32_t degrees) { return static_cast<float>(degrees) * kDegreeFactor; }

Values Arctangent(std::int32_t x) {
  const float a = std::atan(static_cast<float>(x));
  return {a, a * 180 / kPi};
}
Values Cosine(std::int32_t x) { return {std::cos(AngleOf(x)), 0}; }
// The only double-precision result. Beyond e^709 it is infinite and shows as
// the number text of an infinity; the screen does not test for it.
Values Exponent(std::int32_t x) { return {std::exp(static_cast<double>(x)), 0}; }
// A negative x has no real logarithm or root: the result is NaN and shows as
// such; the screens do not test for it.
Values Logarithm(std::int32_t x) { return {std::log(static_cast<float>(x)), 0}; }
Values Sine(std::int32_t x) { return {std::sin(AngleOf(x)), 0}; }
Values SquareRoot(std::int32_t x) { return {std::sqrt(static_cast<float>(x)), 0}; }
Values Tangent(std::int32_t x) { return {std::tan(AngleOf(x)), 0}; }

// One line of results: text, then (when it shows x) x as a number and
// after_x, then the value as a number.
struct ResultLine {
  int row;  // on the screen, from column 20; printed lines have none
  FixedText<26> text;
  bool shows_x;
  FixedText<4> after_x;
  int value;  // which of the Values
};

constexpr ResultLine kArctangentLines[] = {{8, "The result in radians is: ", false, "", 0},
                                           {9, "The result in degrees is: ", false, "", 1}};
constexpr ResultLine kDegreesLine[] = {{9, "The result in degrees is: ", false, "", 0}};
constexpr ResultLine kResultLine[] = {{8, "The result is: ", false, "", 0}};
constexpr ResultLine kLogarithmPrinted[] = {{0, "The natural logarithm of", true, "is", 0}};
constexpr ResultLine kSquareRootLine[] = {{8, "The square root of", true, "is: ", 0}};

// The function itself is not in the row but passed with it: a table of
// function pointers needs load-time relocations, as spans and string_views
// would, and so costs every process a private page.
struct FunctionScreen {
  FixedText<22> title;
  FixedText<48> prompt;
  InputType input;
  bool double_result;
  FixedList<ResultLine, 2> shown;
  FixedList<ResultLine, 2> printed;
  FixedText<47> question;
  AnswerRead read;
};

enum FunctionScreenIndex {
  kArctangent,
  kCosine,
  kExponent,
  kLogarithm,
  kSine,
  kSquareRoot,
  kTangent
};

constexpr std::string_view kWhatValue = "What is the value?  ";

constexpr FunctionScreen kFunctionScreens[] = {
    {"Arctangent Calculator", kWhatValue, InputType::kInt16, false, kArctangentLines,
     kArctangentLines, kAskAnswer, AnswerRead::kKey},
    {"Cosine Calculator", kWhatValue, InputType::kInt16, false, kDegreesLine, kDegreesLine,
     kAskAnswer, AnswerRead::kKey},
    {"Exponent Calculator", "What power do you wish to raise 'e' to?  ", InputType::kInt32, true,
     kResultLine, kResultLine, kAskAnswer, AnswerRead::kKey},
    {"Logarithmic Calculator", "What natural logarithm do you want to display?  ",
     InputType::kInt16, false, kResultLine, kLogarithmPrinted, kAskAnswer, AnswerRead::kKey},
    {"Sine Calculator", kWhatValue, InputType::kInt16, false, kDegreesLine, kDegreesLine,
     kAskAnswer, AnswerRead::kKey},
    {"Square Root Calculator", "What is the number?  ", InputType::kInt16, false, kSquareRootLine,
     kSquareRootLine, kAskComputation, AnswerRead::kLine},
    {"Tangent Calculator", kWhatValue, InputType::kInt16, false, kDegreesLine, kDegreesLine,
     kAskComputation, AnswerRead::kKey},
};

void ShowResultLine(Console& c, const FunctionScreen& screen, const ResultLine& line,
                    std::int32_t x, const Values& values) {
  c.Locate(line.row, 20);
  c.PrintText(line.text);
  if (line.shows_x) {
    c.PrintNumber(x);
    c.PrintText(line.after_x);
  }
  const double value = values[static_cast<std::size_t>(line.value)];
  if (screen.double_result) {
    c.PrintNumber(value);
  } else {
    c.PrintNumber(static_cast<float>(value));
  }
  c.PrintLine("");
}

void PrintResultLine(Console& p, const FunctionScreen& screen, const ResultLine& line,
                     std::int32_t x, const Values& values) {
  p.PrinterText(line.text);
  if (line.shows_x) {
    p.PrinterNumber(x, false);  // a whole number: its digits at any precision
    p.PrinterText(line.after_x);
  }
  p.PrinterNumber(values[static_cast<std::size_t>(line.value)], !screen.double_result);
  p.PrinterLine("");
}

void RunFunctionScreen(Machine& m, const FunctionScreen& screen,
                       Values (*compute)(std::int32_t x)) {
  Console& c = m.console;
  MouseOff(m);
  // The start-up leaves these colours; set here so the screen stands alone.
  UseTextColors(m);
  for (;;) {
    OpenFunctionWindow(m, screen.title, screen.prompt);
    const auto x = static_cast<std::int32_t>(c.InputValue("", screen.input).number);
    if (x == 0) {
      MouseOn(m);
      return;
    }

    const Values values = compute(x);
    for (const ResultLine& line : screen.shown) ShowResultLine(c, screen, line, x, values);

    const bool printed = PrintOutSequence(m, screen.question, screen.read, [&](Console& p) {
      for (const ResultLine& line : screen.printed) PrintResultLine(p, screen, line, x, values);
    });
    if (!printed) continue;
    ContinueAfterPrintOut(m, Continue::kEnter);
  }
}

}  // namespace

void ArctangentCalculator(Machine& m) {
  RunFunctionScreen(m, kFunctionScreens[kArctangent], Arctangent);
}
void CosineCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kCosine], Cosine); }
void ExponentCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kExponent], Exponent); }
void LogarithmCalculator(Machine& m) {
  RunFunctionScreen(m, kFunctionScreens[kLogarithm], Logarithm);
}
void SineCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kSine], Sine); }
void SquareRootCalculator(Machine& m) {
  RunFunctionScreen(m, kFunctionScreens[kSquareRoot], SquareRoot);
}
void TangentCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kTangent], Tangent); }

}  // namespace cv3
