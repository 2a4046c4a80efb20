#include "calc/degrad.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/algebra.h"
#include "calc/trig.h"
#include "platform/pc/fixedtext.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/numtext.h"
#include "toolkit/printer.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

constexpr char kDegreeSign = '\xF8';  // code 248 of code page 437

float ToRadians(float degrees) { return degrees * kDegreeFactor; }
float ToDegrees(float radians) { return radians * 180 / kPi; }

void ShowRadians(Console& c, float result) {
  c.PrintText("The radian value is: ");
  c.PrintNumber(result);
  c.PrintLine("");
}
void PrintRadians(Console& p, float degrees, float result) {
  p.PrinterNumber(degrees);
  p.PrinterText("=");
  p.PrinterNumber(result);
  p.PrinterLine("radians.");
}

void ShowDegrees(Console& c, float result) {
  c.PrintLine("The answer is: " + NumberText(result) + kDegreeSign);
}
void PrintDegrees(Console& p, float radians, float result) {
  p.PrinterNumber(radians);
  p.PrinterLine("radians =" + NumberText(result) + " degrees");
}

struct AngleScreen {
  FixedText<29> prompt;
  InputType input;
};

constexpr AngleScreen kDegreesScreen = {"Enter the number of degrees: ", InputType::kInt16};
constexpr AngleScreen kRadiansScreen = {"Enter the radian value: ", InputType::kSingle};

// What the screen does with an entry. Passed with the screen, not held in a
// table: a table of function pointers needs load-time relocations.
struct AngleFunctions {
  float (*convert)(float entry);
  void (*show)(Console& c, float result);
  void (*print)(Console& p, float entry, float result);
};

void RunAngleScreen(Machine& m, const AngleScreen& screen, AngleFunctions f) {
  Console& c = m.console;
  // The start-up leaves these colours; set here so the screen stands alone.
  UseTextColors(m);
  for (;;) {
    OpenEntryWindow(m, 7);
    c.Locate(4, 29);
    // Both input types are exact in single precision.
    const auto entry = static_cast<float>(c.InputValue(screen.prompt, screen.input).number);
    if (entry == 0) {
      WipeWorkArea(m);
      MouseOn(m);
      return;
    }

    const float result = f.convert(entry);
    c.Locate(6, 29);
    f.show(c, result);

    const bool printed = PrintOutSequence(m, kAskComputation, AnswerRead::kKey,
                                          [&](Console& p) { f.print(p, entry, result); });
    if (!printed) continue;
    ContinueAfterPrintOut(m, Continue::kAnyKey);
    WipeWorkArea(m);
  }
}

}  // namespace

void DegreesToRadians(Machine& m) {
  RunAngleScreen(m, kDegreesScreen, {ToRadians, ShowRadians, PrintRadians});
}
void RadiansToDegrees(Machine& m) {
  RunAngleScreen(m, kRadiansScreen, {ToDegrees, ShowDegrees, PrintDegrees});
}

}  // namespace cv3
