// The terminal's restore on every way out that does not pass through
// Terminal::Restore: a crash (SIGSEGV, SIGBUS, SIGFPE, SIGABRT), exit()
// called from anywhere, and a signal that ends the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) where the terminal cannot read those through its signal
// descriptor (it then holds them, and the program ends the normal way).
// Everything the handler needs is copied at start into one static buffer,
// the process's only global object, because a handler may neither allocate
// nor read the Terminal. The handlers run on an alternate signal stack (a
// stack overflow is a SIGSEGV too), use only write(), read(), poll(),
// clock_gettime() and tcsetattr(), then let the signal take its default
// action.
// Speaks what the terminal entered, to leave it: xterm's "Control Sequences"
// (ctlseqs) modes and the kitty keyboard protocol's pop.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace cv3 {

// The largest restore sequence the copy holds, both parts together.
inline constexpr std::size_t kMaxRestoreBytes = 480;

// Between the two parts of a restore, what the terminal sent before it took
// the first is read and dropped: the cursor position query goes out, and
// input is read until its reply (CSI row ; col R) or for this long.
inline constexpr std::string_view kDrainQuery = "\x1b[6n";
inline constexpr int kDrainWaitMs = 200;

// A restore in the order that lets no late report reach the shell: first
// the bytes that stop the terminal's reports (kitty keyboard flags, mouse,
// focus, paste), then the drain, then the bytes that give its modes back.
struct RestoreBytes {
  std::string_view reports_off;
  std::string_view modes;
};

// Copies the bytes to write to out_fd and the termios to put back on
// termios_fd (the drain reads it too), installs the handlers (leaving a
// signal the parent set to ignore, as nohup does with SIGHUP, ignored) and
// registers the exit hook. Returns false when the bytes do not fit. Arming
// again replaces the copy.
bool ArmRestore(int termios_fd, int out_fd, const termios& original, RestoreBytes bytes);
// Replaces the bytes (the kitty keyboard flags pushed after the probe),
// with the signals held off so a handler never sees half a copy.
bool UpdateRestoreBytes(RestoreBytes bytes);
// After a normal restore: the handlers and the signal stack go back to what
// they were, and the exit hook does nothing.
void DisarmRestore();
bool RestoreArmed();

// Ends the process by sig at its default action, for a program that ended
// the normal way because sig asked it to: the shell sees which signal it was.
// Returns only when the default action is not to end.
void EndBySignal(int sig);

}  // namespace cv3
