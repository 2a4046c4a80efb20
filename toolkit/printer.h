// Printer readiness and the print-out sequence of the calculator's screens.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "toolkit/machine.h"
namespace cv3 {

bool PrinterReady(Machine& m, int port);
// Tests port 1; when it is not ready, shows the message box for two seconds
// and sets row and column to where the message stands (4, 19).
void CheckPrinter(Machine& m, std::int16_t& row, std::int16_t& column);

inline constexpr std::string_view kAskComputation =
    "Would you like a print out of this computation?";
inline constexpr std::string_view kAskAnswer = "Would you like a print out of the answer?";

// How a screen reads the answer to its question: one key, or a typed line.
enum class AnswerRead { kKey, kLine };

// Centres the question on row 13, reads the answer at (13, 65); on Y or y
// checks the printer, calls send_lines to print the result lines and ends
// with one empty line. Returns whether it printed. The continue prompt that
// follows is the screen's own.
bool PrintOutSequence(Machine& m, std::string_view question, AnswerRead read,
                      const std::function<void(Console&)>& send_lines);

}  // namespace cv3
