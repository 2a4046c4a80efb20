// The headless test machine: a display that plays a script of input steps
// against a virtual clock that advances only while the program waits. Each
// step is played at a wait that blocks (a poll sees nothing new), so the
// scripted user acts when the program is ready for it. When the script is
// used up and the program waits for input, the run ends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/program.h"
#include "platform/terminal/display.h"
#include "platform/terminal/events.h"

namespace cv3 {

// The script is used up and the program waits for more: the harness's own
// end of a run. HeadlessDisplay::Wait throws it and only RunToEnd catches it;
// program code never sees it by name.
struct ScriptEnd {};

// How a run on the headless machine ended: as the program ended, or
// (kScriptEnd) waiting for input the script no longer had.
struct RunEnd {
  enum class Kind { kExit, kExec, kFault, kScriptEnd };
  Kind kind = Kind::kExit;
  int status = 0;
  std::string path;     // kExec
  std::string message;  // kFault
};

// Runs body to its end; returning from it is an exit with status 0.
RunEnd RunToEnd(const std::function<void()>& body);

class Script {
 public:
  struct Step {
    std::vector<InputEvent> events;  // empty: a wait
    std::int64_t wait_ms = 0;
    std::vector<std::string> pastes;  // the texts of the step's kPaste events
  };

  Script& Key(std::uint8_t ch);
  Script& Extended(std::uint8_t scan);
  Script& Type(std::string_view text);  // one key per character
  Script& Enter() { return Key(13); }
  Script& Esc() { return Key(27); }
  Script& Up() { return Extended(scan::kUp); }
  Script& Down() { return Extended(scan::kDown); }
  Script& Left() { return Extended(scan::kLeft); }
  Script& Right() { return Extended(scan::kRight); }
  Script& F10() { return Extended(scan::kF10); }
  // Alt held and let go, as a terminal with the kitty protocol reports it.
  Script& AltDown();
  Script& AltUp();
  // Alt+key as terminals without it send it: an Esc prefix on the key.
  Script& AltPrefixed(std::uint8_t ch);
  // A key typed while Alt is physically held (kitty reports the modifier).
  Script& AltKey(std::uint8_t ch);
  // Mouse at a cell; button 0 left, 1 middle, 2 right.
  Script& Press(int col, int row, std::uint8_t button = 0);
  Script& Move(int col, int row, std::uint8_t button = 0);
  Script& Release(int col, int row, std::uint8_t button = 0);
  Script& Click(int col, int row, std::uint8_t button = 0) {
    return Press(col, row, button).Release(col, row, button);
  }
  // Raw terminal bytes, through the real decoder.
  Script& Bytes(std::string_view bytes);
  // A bracketed paste of text (CP437 bytes), as one event.
  Script& Paste(std::string_view text);
  // The user does nothing for ms.
  Script& Wait(std::int64_t ms);
  // Any events at once (one step).
  Script& Events(std::vector<InputEvent> events);

  std::deque<Step> steps;
};

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(VirtualClock& clock, Script script) : clock_(clock), script_(std::move(script)) {}

  void Present(const Screen& screen) override {
    shown = screen;
    ++presents;
  }
  void Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) override;
  std::optional<std::uint8_t> ShiftState() override { return shift_state; }
  std::string TakePaste() override;

  bool ScriptDone() const { return script_.steps.empty(); }

  Screen shown;  // what the last Present showed
  int presents = 0;
  std::optional<std::uint8_t> shift_state;  // set to act as the Linux console
  // Called when the script runs out: adds the next steps, or returns false
  // when the user is done. Long runs play without holding their whole script.
  std::function<bool(Script&)> more_input;

 private:
  VirtualClock& clock_;
  Script script_;
  std::optional<std::int64_t> step_end_;
  std::deque<std::string> pastes_;
  std::int64_t idle_after_end_ms_ = 0;
  int consecutive_polls_ = 0;
};

}  // namespace cv3
