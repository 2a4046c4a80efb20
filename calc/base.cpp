#include "calc/base.h"

#include <string_view>

#include "calc/algebra.h"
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

// The digits' function is passed with the row, not held in it: a table of
// function pointers needs load-time relocations.
struct BaseScreen {
  FixedText<33> title;
  FixedText<19> label;
  AnswerRead read;
};

enum BaseScreenIndex { kHexScreen, kOctalScreen, kBinaryScreen };

constexpr BaseScreen kBaseScreens[] = {
    {"Decimal To Hexadecimal Calculator", "The hex value of", AnswerRead::kLine},
    {"Decimal To Octal Calculator", "The octal value of", AnswerRead::kLine},
    {"Decimal To Binary Calculator", "The binary value of", AnswerRead::kKey},
};

void RunBaseScreen(Machine& m, const BaseScreen& screen, std::string (*digits_of)(std::int32_t)) {
  Console& c = m.console;
  MouseOff(m);
  // The start-up leaves these colours; set here so the screen stands alone.
  UseTextColors(m);
  for (;;) {
    OpenFunctionWindow(m, screen.title, "What is the base-10 number?  ");
    const auto number = static_cast<std::int32_t>(c.InputValue("", InputType::kInt32).number);
    if (number == 0) return;

    const std::string digits = digits_of(number);
    c.Locate(8, 20);
    c.PrintText(screen.label);
    c.PrintNumber(number);
    c.PrintText("is: ");
    c.PrintLine(digits);

    const bool printed = PrintOutSequence(m, kAskComputation, screen.read, [&](Console& p) {
      p.PrinterText(screen.label);
      // At double precision the number text of any 32-bit integer is its
      // exact digits; single precision would turn 2147483647 into 2.147484E+09.
      p.PrinterNumber(number, false);
      p.PrinterText("is: ");
      p.PrinterLine(digits);
    });
    if (!printed) continue;
    ContinueAfterPrintOut(m, Continue::kEnter);
  }
}

}  // namespace

void DecimalToHex(Machine& m) { RunBaseScreen(m, kBaseScreens[kHexScreen], HexText); }
void DecimalToOctal(Machine& m) { RunBaseScreen(m, kBaseScreens[kOctalScreen], OctalText); }
void DecimalToBinary(Machine& m) { RunBaseScreen(m, kBaseScreens[kBinaryScreen], BinaryText); }

std::string BinaryText(std::int32_t number) {
  constexpr std::string_view kHexLetters = "ABCDEF";
  const std::string hex = HexText(number);
  std::string result;
  for (const char digit : hex) {
    const std::size_t letter = kHexLetters.find(digit);
    const int v = letter != std::string_view::npos
                      ? static_cast<int>(letter) + 10
                      : static_cast<int>(ValueOf(std::string_view(&digit, 1)));
    int sum = 0;
    for (int j = 3; j >= 0; --j) {
      if (v >= sum + (1 << j)) {
        result += '1';
        sum += 1 << j;
      } else {
        result += '0';
      }
    }
  }
  return result;
}

}  // namespace cv3
