/*
 * Builds a temporary machine from local devices, runs the body on it and copies out the results
 * before those locals go.
 */
#include "toolkit/headless_run.h"

#include "platform/disks/dosdrives.h"

namespace cv3 {

HeadlessResult RunHeadless(Script script, const std::function<void(Machine&)>& body,
                           const HeadlessOptions& options) {
  VirtualClock clock(options.start);
  HeadlessDisplay display(clock, std::move(script));
  display.shift_state = options.shift_state;
  display.more_input = options.more_input;
  RecordingSpeaker speaker;
  MemoryPrinter printer;
  printer.status = options.printer_status;
  Pc pc(display, clock, speaker, printer);
  pc.mouse.installed = options.mouse_installed;
  // Passing the drives explicitly avoids the constructor that reads CV3_DRIVES and HOME from the
  // environment.
  Machine m(pc, options.args, options.root,
            DosDrives(options.root, options.drives_file, options.home));
  HeadlessResult r;
  // Setup shares this call with the body, so r.end covers both.
  r.end = RunToEnd([&] {
    if (options.setup) options.setup(m);
    body(m);
  });
  r.screen = pc.screen;
  r.printed = printer.output;
  r.tones = speaker.tones;
  r.elapsed_ms = clock.MonotonicMs();
  r.clock_at_end = clock.Now();
  return r;
}

}  // namespace cv3
