#include "platform/terminal/restore.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cv3 {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// Room for the handler and, in a sanitizer build, its runtime's frames.
constexpr std::size_t kAltStackBytes = 64 * 1024;

// The signal handler's copy of the restore: the one global object.
struct SignalCopy {
  volatile sig_atomic_t armed = 0;
  pid_t pid = 0;  // a forked child must not restore its parent's terminal
  int termios_fd = -1;
  int out_fd = -1;
  termios original{};
  char bytes[kMaxRestoreBytes] = {};
  std::size_t size = 0;
  bool installed[kSignalCount] = {};
  struct sigaction previous[kSignalCount] = {};
  bool stack_set = false;
  stack_t previous_stack{};
  bool exit_hook = false;
  alignas(16) char alt_stack[kAltStackBytes] = {};
};

SignalCopy restore_copy;

// Async-signal-safe: write() and tcsetattr() only.
void RestoreFromCopy() {
  if (!restore_copy.armed || getpid() != restore_copy.pid) return;
  restore_copy.armed = 0;
  const int saved_errno = errno;
  std::size_t done = 0;
  while (done < restore_copy.size) {
    const ssize_t n =
        write(restore_copy.out_fd, restore_copy.bytes + done, restore_copy.size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the terminal is gone; the termios may still be put back
    }
  }
  tcsetattr(restore_copy.termios_fd, TCSANOW, &restore_copy.original);
  errno = saved_errno;
}

void OnFatalSignal(int sig) {
  RestoreFromCopy();
  // The default action, as if we had never caught it: the exit status and a
  // core dump say which signal it was.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

void OnExit() { RestoreFromCopy(); }

void BlockSignals(sigset_t* saved) {
  sigset_t all;
  sigemptyset(&all);
  for (int sig : kSignals) sigaddset(&all, sig);
  pthread_sigmask(SIG_BLOCK, &all, saved);
}

bool CopyBytes(std::string_view bytes) {
  if (bytes.size() > kMaxRestoreBytes) return false;
  std::memcpy(restore_copy.bytes, bytes.data(), bytes.size());
  restore_copy.size = bytes.size();
  return true;
}

}  // namespace

bool ArmRestore(int termios_fd, int out_fd, const termios& original, std::string_view bytes) {
  if (bytes.size() > kMaxRestoreBytes) return false;
  sigset_t saved;
  BlockSignals(&saved);
  restore_copy.termios_fd = termios_fd;
  restore_copy.out_fd = out_fd;
  restore_copy.original = original;
  restore_copy.pid = getpid();
  CopyBytes(bytes);
  restore_copy.armed = 1;

  if (!restore_copy.stack_set) {
    stack_t ss{};
    ss.ss_sp = restore_copy.alt_stack;
    ss.ss_size = sizeof restore_copy.alt_stack;
    ss.ss_flags = 0;
    if (sigaltstack(&ss, &restore_copy.previous_stack) == 0) restore_copy.stack_set = true;
  }
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: a crash inside the restore must not restart it.
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  for (int i = 0; i < kSignalCount; ++i) {
    if (restore_copy.installed[i]) continue;
    struct sigaction old {};
    if (sigaction(kSignals[i], nullptr, &old) != 0) continue;
    const bool job_control = kSignals[i] == SIGINT || kSignals[i] == SIGTERM ||
                             kSignals[i] == SIGHUP || kSignals[i] == SIGQUIT;
    if (job_control && old.sa_handler == SIG_IGN) continue;
    if (sigaction(kSignals[i], &sa, &restore_copy.previous[i]) == 0)
      restore_copy.installed[i] = true;
  }
  if (!restore_copy.exit_hook) restore_copy.exit_hook = std::atexit(OnExit) == 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return true;
}

bool UpdateRestoreBytes(std::string_view bytes) {
  if (bytes.size() > kMaxRestoreBytes) return false;
  sigset_t saved;
  BlockSignals(&saved);
  CopyBytes(bytes);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return true;
}

void DisarmRestore() {
  sigset_t saved;
  BlockSignals(&saved);
  restore_copy.armed = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    if (!restore_copy.installed[i]) continue;
    sigaction(kSignals[i], &restore_copy.previous[i], nullptr);
    restore_copy.installed[i] = false;
  }
  if (restore_copy.stack_set) {
    sigaltstack(&restore_copy.previous_stack, nullptr);
    restore_copy.stack_set = false;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool RestoreArmed() { return restore_copy.armed != 0; }

}  // namespace cv3
