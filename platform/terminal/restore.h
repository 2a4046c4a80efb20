// The terminal's restore on every way out that does not pass through
// Terminal::Restore: a signal that ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT), a crash (SIGSEGV, SIGBUS, SIGFPE, SIGABRT), or exit() called
// from anywhere. Everything the handler needs is copied at start into one
// static buffer, the process's only global object, because a handler may
// neither allocate nor read the Terminal. The handlers run on an alternate
// signal stack (a stack overflow is a SIGSEGV too), use only write() and
// tcsetattr(), then let the signal take its default action.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace cv3 {

// The largest restore sequence the copy holds.
inline constexpr std::size_t kMaxRestoreBytes = 480;

// Copies the bytes to write to out_fd and the termios to put back on
// termios_fd, installs the handlers (leaving a signal the parent set to
// ignore, as nohup does with SIGHUP, ignored) and registers the exit hook.
// Returns false when bytes do not fit. Arming again replaces the copy.
bool ArmRestore(int termios_fd, int out_fd, const termios& original, std::string_view bytes);
// Replaces the bytes (the kitty keyboard flags pushed after the probe),
// with the signals held off so a handler never sees half a copy.
bool UpdateRestoreBytes(std::string_view bytes);
// After a normal restore: the handlers and the signal stack go back to what
// they were, and the exit hook does nothing.
void DisarmRestore();
bool RestoreArmed();

}  // namespace cv3
