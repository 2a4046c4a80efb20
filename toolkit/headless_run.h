// Runs a screen, or a whole program, on the headless machine: a script of
// input against a virtual clock that starts at a given date and time. The
// result holds the screen, how the program ended, the printer's output and
// the tones.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/headless.h"
#include "platform/pc/printer.h"
#include "platform/pc/program.h"
#include "platform/pc/speaker.h"
#include "platform/terminal/screen.h"
#include "toolkit/machine.h"

namespace cv3 {

struct HeadlessOptions {
  DateTime start{1992, 1, 5, 10, 0, 0, 0};
  std::vector<std::string> args;
  std::string root = "/nonexistent-cv3-root";
  // The drive table (empty: <root>/drives.cfg) and the home for drive D:
  // when there is no table; the user's own settings are never read here.
  std::string drives_file;
  std::string home;
  std::uint8_t printer_status = kPrnReady;
  bool mouse_installed = true;
  std::optional<std::uint8_t> shift_state;  // act as the Linux console
  // Adds script steps when the script runs out (see HeadlessDisplay).
  std::function<bool(Script&)> more_input;
  // Runs on the machine before the body (set up state, a drive table...).
  std::function<void(Machine&)> setup;
};

struct HeadlessResult {
  Screen screen;        // the program's screen buffer at the end
  RunEnd end;           // how it ended (kScriptEnd: it waited for more input)
  std::string printed;  // what reached the printer
  std::vector<Tone> tones;
  std::int64_t elapsed_ms = 0;  // virtual time that passed
  DateTime clock_at_end;

  std::string Row(int row) const { return screen.RowText(row); }
  std::string Text(int row, int col, int len) const { return screen.Text(row, col, len); }
  std::uint8_t Attr(int row, int col) const { return screen.At(row, col).attr; }
  std::uint8_t Char(int row, int col) const { return screen.At(row, col).ch; }
};

HeadlessResult RunHeadless(Script script, const std::function<void(Machine&)>& body,
                           const HeadlessOptions& options = {});

}  // namespace cv3
