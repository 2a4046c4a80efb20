#include "platform/terminal/restore.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
  std::size_t drain_at = 0;  // bytes[0, drain_at) stop the reports
  bool installed[kSignalCount] = {};
  struct sigaction previous[kSignalCount] = {};
  bool stack_set = false;
  stack_t previous_stack{};
  bool exit_hook = false;
};

SignalCopy restore_copy;
// Apart from the copy, whose -1s put it in the initialised data: all zeros,
// the stack takes no room in the file and no memory until a signal uses it.
alignas(16) char alt_stack[kAltStackBytes];

// Async-signal-safe, as everything the handler calls below.
bool WriteAllFromHandler(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;  // the terminal is gone
    }
  }
  return true;
}

std::int64_t MonotonicMsFromHandler() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads and drops input until the drain query's reply, CSI digits ; digits R,
// or until kDrainWaitMs have passed.
void DrainFromHandler(int fd) {
  const std::int64_t deadline = MonotonicMsFromHandler() + kDrainWaitMs;
  enum { kNone, kEsc, kCsi } state = kNone;
  for (;;) {
    const std::int64_t left = deadline - MonotonicMsFromHandler();
    if (left <= 0) return;
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\x1b') {
        state = kEsc;
      } else if (state == kEsc) {
        state = c == '[' ? kCsi : kNone;
      } else if (state == kCsi) {
        if (c == 'R') return;
        if ((c < '0' || c > '9') && c != ';') state = kNone;
      }
    }
  }
}

void RestoreFromCopy() {
  if (!restore_copy.armed || getpid() != restore_copy.pid) return;
  restore_copy.armed = 0;
  const int saved_errno = errno;
  const int out = restore_copy.out_fd;
  // When the terminal is gone, the termios may still be put back.
  if (WriteAllFromHandler(out, restore_copy.bytes, restore_copy.drain_at) &&
      WriteAllFromHandler(out, kDrainQuery.data(), kDrainQuery.size())) {
    DrainFromHandler(restore_copy.termios_fd);
  }
  WriteAllFromHandler(out, restore_copy.bytes + restore_copy.drain_at,
                      restore_copy.size - restore_copy.drain_at);
  tcsetattr(restore_copy.termios_fd, TCSANOW, &restore_copy.original);
  errno = saved_errno;
}

void OnFatalSignal(int sig) {
  RestoreFromCopy();
  EndBySignal(sig);
}

void OnExit() { RestoreFromCopy(); }

void BlockSignals(sigset_t* saved) {
  sigset_t all;
  sigemptyset(&all);
  for (int sig : kSignals) sigaddset(&all, sig);
  pthread_sigmask(SIG_BLOCK, &all, saved);
}

bool Fits(RestoreBytes bytes) {
  return bytes.reports_off.size() + bytes.modes.size() <= kMaxRestoreBytes;
}

void CopyBytes(RestoreBytes bytes) {
  std::memcpy(restore_copy.bytes, bytes.reports_off.data(), bytes.reports_off.size());
  std::memcpy(restore_copy.bytes + bytes.reports_off.size(), bytes.modes.data(),
              bytes.modes.size());
  restore_copy.drain_at = bytes.reports_off.size();
  restore_copy.size = bytes.reports_off.size() + bytes.modes.size();
}

}  // namespace

bool ArmRestore(int termios_fd, int out_fd, const termios& original, RestoreBytes bytes) {
  if (!Fits(bytes)) return false;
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
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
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
    // Installed and read back in one call; an end signal the parent ignores
    // gets its SIG_IGN back at once (all of them are blocked meanwhile, and
    // setting SIG_IGN drops one that came).
    if (sigaction(kSignals[i], &sa, &restore_copy.previous[i]) != 0) continue;
    const bool job_control = kSignals[i] == SIGINT || kSignals[i] == SIGTERM ||
                             kSignals[i] == SIGHUP || kSignals[i] == SIGQUIT;
    if (job_control && restore_copy.previous[i].sa_handler == SIG_IGN) {
      sigaction(kSignals[i], &restore_copy.previous[i], nullptr);
      continue;
    }
    restore_copy.installed[i] = true;
  }
  if (!restore_copy.exit_hook) restore_copy.exit_hook = std::atexit(OnExit) == 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return true;
}

bool UpdateRestoreBytes(RestoreBytes bytes) {
  if (!Fits(bytes)) return false;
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

// The default action, as if we had never caught it: the exit status and a
// core dump say which signal it was. Raised first, then unblocked, so a
// signal blocked here (inside its own handler, or read through the signal
// descriptor) is delivered too. Only async-signal-safe calls: the crash
// handlers end this way.
void EndBySignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace cv3
