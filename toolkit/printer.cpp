#include "toolkit/printer.h"

#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"

namespace cv3 {

namespace {
constexpr std::string_view kNotReady = "The printer is not ready. Please check it.";
}  // namespace

bool PrinterReady(Machine& m, int port) {
  // Our PC has one parallel port; any other answers as an absent one.
  if (port != 1) return false;
  const std::uint8_t status = m.pc.printer.Status();
  return status != 0 && (status & kPrnNotReadyMask) == 0;
}

void CheckPrinter(Machine& m, std::int16_t& row, std::int16_t& column) {
  if (PrinterReady(m, 1)) return;
  WipeWorkArea(m);
  DrawBox(m, 3, 10, 5, 70, 6, 14, 1, "");
  row = 4;
  column = 19;
  m.console.Locate(row, column);
  m.console.PrintLine(kNotReady);
  m.console.Pause(2);
}

bool PrintOutSequence(Machine& m, std::string_view question, AnswerRead read,
                      const std::function<void(Console&)>& send_lines) {
  Center(m, question, 13);
  m.console.Locate(13, 65);
  std::string answer;
  if (read == AnswerRead::kKey) {
    answer = m.console.WaitKey();
  } else {
    answer = m.console.InputValue("", InputType::kText).text;
  }
  // The whole answer, upper-cased, must be "Y": "yes" is not a yes here.
  if (answer != "Y" && answer != "y") return false;
  std::int16_t row = 0, column = 0;
  CheckPrinter(m, row, column);
  send_lines(m.console);
  m.console.PrinterLine("");
  return true;
}

}  // namespace cv3
