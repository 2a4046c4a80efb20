// A headless display that also keeps the screen shown at every timed wait:
// what a screen holds for a moment (a message held two seconds, a refusal)
// is gone by the time the run ends, so the tests read it from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "toolkit/headless_run.h"
#include "toolkit/machine.h"

namespace cv3 {

class RecordingDisplay final : public Display {
 public:
  RecordingDisplay(VirtualClock& clock, Script script)
      : clock_(clock), inner_(clock, std::move(script)) {}
  void Present(const Screen& screen) override { inner_.Present(screen); }
  void Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) override {
    ++waits;
    if (deadline_ms > clock_.MonotonicMs()) held.push_back(inner_.shown);
    inner_.Wait(deadline_ms, kind, out);
  }

  std::vector<Screen> held;  // the screen at each timed wait, in order
  int waits = 0;             // every wait, timed or not

 private:
  VirtualClock& clock_;
  HeadlessDisplay inner_;
};

// A headless machine on the recording display, its clock at the tests' usual
// start (Sunday, January 5 1992, 10:00), over a drive table of the test's
// own (none: the defaults).
struct RecordingMachine {
  explicit RecordingMachine(Script script, const std::string& root = "/nonexistent-cv3-root",
                            const std::string& table = "")
      : display(clock, std::move(script)),
        pc(display, clock, speaker, printer),
        m(pc, {}, root, DosDrives(root, table, "")) {}

  VirtualClock clock{DateTime{1992, 1, 5, 10, 0, 0, 0}};
  RecordingDisplay display;
  RecordingSpeaker speaker;
  MemoryPrinter printer;
  Pc pc;
  Machine m;
};

}  // namespace cv3
