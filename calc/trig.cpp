#include "calc/trig.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "calc/algebra.h"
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
  std::string_view text;
  bool shows_x;
  std::string_view after_x;
  int value;  // which of the Values
};

constexpr ResultLine kArctangentLines[] = {{8, "The result in radians is: ", false, "", 0},
                                           {9, "The result in degrees is: ", false, "", 1}};
constexpr ResultLine kDegreesLine[] = {{9, "The result in degrees is: ", false, "", 0}};
constexpr ResultLine kResultLine[] = {{8, "The result is: ", false, "", 0}};
constexpr ResultLine kLogarithmPrinted[] = {{0, "The natural logarithm of", true, "is", 0}};
constexpr ResultLine kSquareRootLine[] = {{8, "The square root of", true, "is: ", 0}};

struct FunctionScreen {
  std::string_view title;
  std::string_view prompt;
  InputType input;
  Values (*compute)(std::int32_t x);
  bool double_result;
  std::span<const ResultLine> shown;
  std::span<const ResultLine> printed;
  std::string_view question;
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
    {"Arctangent Calculator", kWhatValue, InputType::kInt16, Arctangent, false, kArctangentLines,
     kArctangentLines, kAskAnswer, AnswerRead::kKey},
    {"Cosine Calculator", kWhatValue, InputType::kInt16, Cosine, false, kDegreesLine, kDegreesLine,
     kAskAnswer, AnswerRead::kKey},
    {"Exponent Calculator", "What power do you wish to raise 'e' to?  ", InputType::kInt32,
     Exponent, true, kResultLine, kResultLine, kAskAnswer, AnswerRead::kKey},
    {"Logarithmic Calculator", "What natural logarithm do you want to display?  ",
     InputType::kInt16, Logarithm, false, kResultLine, kLogarithmPrinted, kAskAnswer,
     AnswerRead::kKey},
    {"Sine Calculator", kWhatValue, InputType::kInt16, Sine, false, kDegreesLine, kDegreesLine,
     kAskAnswer, AnswerRead::kKey},
    {"Square Root Calculator", "What is the number?  ", InputType::kInt16, SquareRoot, false,
     kSquareRootLine, kSquareRootLine, kAskComputation, AnswerRead::kLine},
    {"Tangent Calculator", kWhatValue, InputType::kInt16, Tangent, false, kDegreesLine,
     kDegreesLine, kAskComputation, AnswerRead::kKey},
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

void RunFunctionScreen(Machine& m, const FunctionScreen& screen) {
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

    const Values values = screen.compute(x);
    for (const ResultLine& line : screen.shown) ShowResultLine(c, screen, line, x, values);

    const bool printed = PrintOutSequence(m, screen.question, screen.read, [&](Console& p) {
      for (const ResultLine& line : screen.printed) PrintResultLine(p, screen, line, x, values);
    });
    if (!printed) continue;
    ContinueAfterPrintOut(m, Continue::kEnter);
  }
}

}  // namespace

void ArctangentCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kArctangent]); }
void CosineCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kCosine]); }
void ExponentCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kExponent]); }
void LogarithmCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kLogarithm]); }
void SineCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kSine]); }
void SquareRootCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kSquareRoot]); }
void TangentCalculator(Machine& m) { RunFunctionScreen(m, kFunctionScreens[kTangent]); }

}  // namespace cv3
