// Our PC: the text screen, keyboard, mouse, clock, speaker and printer port,
// over a display (the real terminal or the headless machine).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/mouse.h"
#include "platform/terminal/screen.h"

namespace cv3 {

class Pc {
 public:
  // The PC beeps when a key finds the buffer full and is dropped.
  static constexpr Tone kFullBufferBeep{440, 100};

  Pc(Display& display, Clock& clock, Speaker& speaker, PrinterPort& printer)
      : display(display), clock(clock), speaker(speaker), printer(printer) {}

  // Shows the screen; the terminal writes only what changed.
  void Present() { display.Present(screen); }
  // Presents, then waits until input arrives or the deadline (monotonic ms,
  // negative: none) passes, and takes what arrived into keyboard and mouse.
  // Returns true when any input arrived.
  bool WaitInput(std::int64_t deadline_ms, WaitKind kind);
  // Takes what input has already arrived, without waiting. Presents first, as
  // every wait does: the screen reaches the terminal whenever the program
  // waits or polls for input (and before an exit or a hand-over), never per
  // cell, so a screen drawn between two polls costs one frame.
  void Poll() { WaitInput(clock.MonotonicMs(), WaitKind::kInput); }
  // Lets time pass (tones, animation); type-ahead still reaches the buffer.
  void Sleep(std::int64_t ms);
  // A tone of ms milliseconds that takes its time, as the PC speaker's does
  // (the console's Sound counts in clock ticks).
  void PlayTone(int frequency, int ms);

  bool AltHeld() { return keyboard.AltHeld(clock.MonotonicMs()); }
  // The text of the paste that came while a line input waited, taken once.
  std::string TakePaste() { return std::exchange(paste_, {}); }

  // Sets the PC date and time (the suite's clock offset) and keeps the
  // offset in clock_file, when there is one, for the suite's other programs.
  // An offset that cannot be kept stays in force for this program, and the
  // user is told at its end (EndNotes).
  void SetClock(const DateTime& t);
  // What the user must be told on standard error when the program ends: a
  // clock setting that was not kept, a print job that was lost. Texts from
  // outside are escaped.
  std::vector<std::string> EndNotes() const;

  std::string clock_file;
  // A line input waits for its line: a paste goes to it; at any other time a
  // paste is refused with one beep, never typed as keys.
  bool line_input_waiting = false;

  Screen screen;
  Keyboard keyboard;
  Mouse mouse;
  Display& display;
  Clock& clock;
  Speaker& speaker;
  PrinterPort& printer;

 private:
  std::vector<InputEvent> events_;
  // A click whose press and release came in one read (a touchpad tap, a
  // slow link): the release and what followed it, held back until due so
  // that the programs, which read the buttons' state, see the press.
  std::vector<InputEvent> held_;
  std::int64_t held_due_ms_ = 0;
  bool unseen_input_ = false;
  std::string clock_note_;
  std::string paste_;
};

}  // namespace cv3
