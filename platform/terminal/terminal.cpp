#include "platform/terminal/terminal.h"

#include <linux/kd.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/pc/program.h"
#include "platform/pc/text.h"
#include "platform/terminal/restore.h"

namespace cv3 {

namespace {

// Modes entered at start: alternate screen, cursor hidden, autowrap off (so
// the bottom-right cell is written without scrolling), SGR mouse (press and
// release, motion while a button is held, SGR coordinates), focus reports,
// bracketed paste (a paste goes whole to the line input, never through the
// key buffer). Terminals that know none of these ignore them.
constexpr std::string_view kEnterModes =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1004h\x1b[?2004h";
// xterm's "meta sends escape" and "alt sends escape", saved first (XTSAVE)
// so the restore can give the user's own back (XTRESTORE): without them a
// stock xterm sends Alt+S as the eighth-bit character. A kitty-protocol
// terminal reports Alt itself and gets neither (kitty logs them as errors).
constexpr std::string_view kSaveAltModes = "\x1b[?1036;1039s";
constexpr std::string_view kAltSendsEscape = "\x1b[?1036h\x1b[?1039h";

// The start-up probe, one round trip: the kitty keyboard query, whether
// the terminal knows synchronized update (DECRQM 2026), then primary device
// attributes. Every terminal answers the last, so its reply ends the wait;
// the replies before it say what the terminal has.
constexpr std::string_view kProbe = "\x1b[?u\x1b[?2026$p\x1b[c";
constexpr int kSyncMode = 2026;
// Disambiguate (1), report event types (2), all keys as escape codes (8),
// associated text (16): Alt press and release arrive as keys of their own.
constexpr std::string_view kKittyPush = "\x1b[>27u";

// How the keyboard reports Alt: the kitty flags pushed, or xterm's Alt
// modes (saved first when the terminal has them as the user set them).
std::string KeyboardModes(bool kitty, bool save_alt_modes) {
  if (kitty) return std::string(kKittyPush);
  std::string modes;
  if (save_alt_modes) modes += kSaveAltModes;
  modes += kAltSendsEscape;
  return modes;
}
constexpr int kProbeWaitMs = 300;
// A paste whose end marker has not come after this long without a byte ends
// with what it has (a paste arrives in one burst, but a slow link pauses).
constexpr int kPasteGapMs = 500;
// Ctrl-Z, read as a key because ISIG is off.
constexpr std::uint8_t kSuspendKey = 26;

// SIGWINCH only has to interrupt ppoll; the size is read afresh after it.
void OnWinch(int) {}

// The signals that end the program are read through the job-control
// descriptor too: the program then ends through its normal exit (the
// terminal restored, the print job sent) and by the signal after it.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

bool IsEndSignal(std::uint32_t sig) {
  return std::find(std::begin(kEndSignals), std::end(kEndSignals), static_cast<int>(sig)) !=
         std::end(kEndSignals);
}

bool IsReply(const InputEvent& e) {
  return e.type == EventType::kCursorReport || e.type == EventType::kKittyFlags ||
         e.type == EventType::kDeviceAttributes || e.type == EventType::kModeReport;
}

}  // namespace

TerminalRestore TerminalRestoreSequences(bool kitty, bool sync, bool linux_console) {
  TerminalRestore r;
  // CAN first: a frame cut off by a signal may have left an escape sequence
  // open, which would swallow the start of what follows (and an update
  // open, which would hold back everything after it).
  r.cut_frame = "\x18";
  if (sync) r.cut_frame += "\x1b[?2026l";
  if (kitty) r.reports_off += "\x1b[<u";  // the flags live on the alternate screen's stack
  r.reports_off += "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1004l\x1b[?2004l";
  if (!kitty) r.modes = "\x1b[?1036;1039r";
  r.modes += "\x1b[?7h\x1b[0m";
  r.modes += linux_console ? "\x1b[?0c" : "\x1b[0 q";
  r.modes += "\x1b[?25h\x1b[?1049l";
  // The Linux console's bell pitch and length back to their defaults.
  if (linux_console) r.modes += "\x1b[10]\x1b[11]";
  return r;
}

Terminal::Options Terminal::OptionsFromEnvironment() {
  Options o;
  o.color = DetectColorMode(Env("COLORTERM").c_str(), Env("TERM").c_str());
  if (const std::optional<int> d = EscDelayMs(Env("CV3_ESCDELAY"))) o.esc_delay_ms = *d;
  o.blink_bright = Env("CV3_BLINK") == "bright";
  o.no_color = !Env("NO_COLOR").empty();
  return o;
}

std::optional<int> Terminal::EscDelayMs(std::string_view value) {
  if (value.empty()) return std::nullopt;
  int ms = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
    if (ms > 1000) return std::nullopt;
  }
  return ms;
}

Terminal::Terminal(const Options& options, bool linux_console)
    : options_(options),
      linux_console_(linux_console),
      renderer_(Renderer::Options{.color = options.color,
                                  .blink_bright = options.blink_bright,
                                  .linux_console = linux_console,
                                  // until the terminal says it has the mode
                                  .sync = false,
                                  .no_color = options.no_color}) {
  // A full frame is 2-4 kB: grown from empty, the string would leave each
  // outgrown buffer behind in the heap.
  frame_.reserve(4096);
}

std::unique_ptr<Terminal> Terminal::Open(const Options& options, std::string* error) {
  auto fail = [error](std::string message) -> std::unique_ptr<Terminal> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  if (!isatty(options.in_fd)) return fail("standard input is not a terminal");
  if (!isatty(options.out_fd)) return fail("standard output is not a terminal");

  // The Linux console: by name, or because it answers a keyboard ioctl that
  // only a virtual console knows.
  char kb_type = 0;
  const bool linux_console =
      Env("TERM") == "linux" || ioctl(options.in_fd, KDGKBTYPE, &kb_type) == 0;
  std::unique_ptr<Terminal> t(new Terminal(options, linux_console));
  if (tcgetattr(options.in_fd, &t->original_) != 0) {
    return fail(std::string("cannot read the terminal settings: ") + std::strerror(errno));
  }

  // SIGWINCH is held except inside ppoll, so a resize can only interrupt the
  // wait, never a write. The handler goes in before the size is read, so no
  // resize is missed.
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGWINCH);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &held, &t->original_mask_);
  t->wait_mask_ = t->original_mask_;
  sigaddset(&t->wait_mask_, SIGTSTP);
  sigaddset(&t->wait_mask_, SIGCONT);
  sigdelset(&t->wait_mask_, SIGWINCH);
  sigset_t job;
  sigemptyset(&job);
  sigaddset(&job, SIGTSTP);
  sigaddset(&job, SIGCONT);
  for (int sig : kEndSignals) sigaddset(&job, sig);
  t->job_fd_ = signalfd(-1, &job, SFD_NONBLOCK | SFD_CLOEXEC);
  if (t->job_fd_ >= 0) {
    // Held from here on, and inside ppoll too. Without the descriptor they
    // stay with the signal handlers' restore (restore.h).
    sigset_t end;
    sigemptyset(&end);
    for (int sig : kEndSignals) {
      sigaddset(&end, sig);
      sigaddset(&t->wait_mask_, sig);
    }
    pthread_sigmask(SIG_BLOCK, &end, nullptr);
  }
  struct sigaction tstp {};
  sigaction(SIGTSTP, nullptr, &tstp);
  t->job_control_ = tstp.sa_handler != SIG_IGN;
  struct sigaction sa {};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &t->original_winch_);
  t->ReadSize();

  t->ArmSignalRestore();
  t->restored_ = false;
  termios raw = t->original_;
  // Raw input: every key reaches us as bytes; Ctrl-C and Ctrl-Break are keys
  // (ISIG off), Ctrl-S and Ctrl-Q too (IXON off), Enter stays 13 (ICRNL off).
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  t->raw_ = raw;
  if (tcsetattr(options.in_fd, TCSADRAIN, &raw) != 0) {
    const int e = errno;
    DisarmRestore();
    sigaction(SIGWINCH, &t->original_winch_, nullptr);
    pthread_sigmask(SIG_SETMASK, &t->original_mask_, nullptr);
    if (t->job_fd_ >= 0) close(t->job_fd_);
    t->job_fd_ = -1;
    t->restored_ = true;
    return fail(std::string("cannot set the terminal to raw mode: ") + std::strerror(e));
  }
  // The Linux console answers none of the probe's questions; do not make it
  // wait for the replies.
  if (t->linux_console_) {
    t->WriteAll(kEnterModes);
    t->EnterKeyboardModes();
  } else if (t->WriteAll(std::string(kEnterModes) + std::string(kProbe))) {
    t->probe_deadline_ms_ = t->clock_.MonotonicMs() + kProbeWaitMs;
  } else {
    t->EnterKeyboardModes();
  }
  t->renderer_.Resize(t->columns_, t->rows_);
  return t;
}

Terminal::~Terminal() { Restore(); }

void Terminal::ReadSize() {
  winsize ws{};
  if ((ioctl(options_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) ||
      (ioctl(options_.in_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
    return;
  }
  // A serial line reports no size: the environment, then the VT100's 80x24.
  auto env = [](const char* name, int fallback) {
    const int n = std::atoi(Env(name).c_str());
    return n > 0 ? n : fallback;
  };
  columns_ = env("COLUMNS", 80);
  rows_ = env("LINES", 24);
}

bool Terminal::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(options_.out_fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{options_.out_fd, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    return false;
  }
  return true;
}

bool Terminal::ReadInput(int timeout_ms, std::vector<InputEvent>& out, bool* interrupted) {
  // The job-control signals only interrupt the program's own waits.
  pollfd p[2] = {{options_.in_fd, POLLIN, 0}, {job_fd_, POLLIN, 0}};
  const nfds_t count = interrupted && job_fd_ >= 0 ? 2 : 1;
  timespec ts{};
  timespec* tsp = nullptr;
  if (timeout_ms >= 0) {
    ts.tv_sec = timeout_ms / 1000;
    ts.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000;
    tsp = &ts;
  }
  const int r = ppoll(p, count, tsp, &wait_mask_);
  if (r < 0) {
    if (errno == EINTR && interrupted) *interrupted = true;
    return true;
  }
  if (r == 0) return true;
  if (count == 2 && (p[1].revents & POLLIN)) *interrupted = true;
  if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
  // More input than this (a paste) takes another read; a larger buffer
  // would only deepen the stack the idle wait touches.
  char buf[1024];
  const ssize_t n = read(options_.in_fd, buf, sizeof buf);
  if (n > 0) {
    last_read_ms_ = clock_.MonotonicMs();
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), out);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n < 0 && errno == EIO) {
    // A read from the background where SIGTTIN cannot stop us (ignored, or
    // no shell to stop for) fails too: that is no hang-up. Wait to be
    // brought back instead of ending or spinning.
    const pid_t foreground = tcgetpgrp(options_.in_fd);
    if (foreground > 0 && foreground != getpgrp()) {
      poll(nullptr, 0, 100);
      return true;
    }
  }
  return false;  // end of input, or the terminal hung up (EIO)
}

void Terminal::ReadUntilReply(int wait_ms, const std::function<bool(const InputEvent&)>& take) {
  const std::int64_t deadline = clock_.MonotonicMs() + wait_ms;
  std::vector<InputEvent> events;
  for (;;) {
    const std::int64_t now = clock_.MonotonicMs();
    if (now >= deadline) return;
    events.clear();
    if (!ReadInput(static_cast<int>(deadline - now), events, nullptr)) return;
    // Every event of the read is taken, also those behind the reply.
    bool answered = false;
    for (const InputEvent& e : events) answered = take(e) || answered;
    if (answered) return;
  }
}

void Terminal::EnterKeyboardModes() {
  WriteAll(KeyboardModes(kitty_, true));
  renderer_.SetSynchronizedUpdate(sync_);
  ArmSignalRestore();
}

void Terminal::FinishProbe() {
  if (probe_deadline_ms_ < 0) return;
  const std::int64_t left = std::max<std::int64_t>(probe_deadline_ms_ - clock_.MonotonicMs(), 0);
  probe_deadline_ms_ = -1;
  const int columns = columns_, rows = rows_;
  ReadUntilReply(static_cast<int>(left), [this](const InputEvent& e) {
    if (e.type == EventType::kKittyFlags) {
      kitty_ = true;
    } else if (e.type == EventType::kModeReport && e.value == kSyncMode) {
      // Set or reset, or always set; not "not recognised" nor "always reset".
      sync_ = sync_ || (e.setting >= 1 && e.setting <= 3);
    } else if (!IsReply(e)) {
      early_events_.push_back(e);  // type-ahead: keep it for the first Wait
    }
    return e.type == EventType::kDeviceAttributes;
  });
  EnterKeyboardModes();
  // A resize during the wait interrupted nothing.
  ReadSize();
  if (columns_ != columns || rows_ != rows) renderer_.Resize(columns_, rows_);
}

std::vector<std::string> WaitingMessage(std::string_view title, int need_columns, int need_rows,
                                        int columns, int rows) {
  const std::string nc = std::to_string(need_columns), nr = std::to_string(need_rows);
  const std::string c = std::to_string(columns), r = std::to_string(rows);
  // Longest first: the first whose wrapped lines fit in the window is shown,
  // so a tiny one still names both sizes and the way out. A sentence starts
  // a line of its own unless it fits whole behind the one before.
  const std::vector<std::vector<std::string>> forms = {
      {std::string(title) + " needs a window of " + nc + " columns by " + nr + " rows.",
       "This one is " + c + " by " + r + ".", "Enlarge it, or press Esc to leave."},
      {"Needs " + nc + " x " + nr + ", this window is " + c + " x " + r + ".",
       "Enlarge it, or Esc to leave."},
      {"Needs " + nc + "x" + nr + ", has " + c + "x" + r + ".", "Esc leaves."},
      {nc + "x" + nr, "Esc"},
  };
  const auto width =
      static_cast<std::size_t>(std::max(columns > 40 ? std::min(columns - 4, 60) : columns, 1));
  const auto height = static_cast<std::size_t>(std::max(rows, 1));
  std::vector<std::string> lines;
  for (const std::vector<std::string>& form : forms) {
    lines.clear();
    std::string line;
    const auto put = [&](std::string_view word) {
      if (!line.empty() && line.size() + 1 + word.size() <= width) {
        line += ' ';
        line += word;
        return;
      }
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      // A word wider than the window is cut into pieces that fit.
      while (word.size() > width) {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      }
      line = std::string(word);
    };
    for (const std::string& sentence : form) {
      if (!line.empty() && line.size() + 1 + sentence.size() > width) {
        lines.push_back(std::move(line));
        line.clear();
      }
      for (std::size_t at = 0; at < sentence.size();) {
        const std::size_t end = std::min(sentence.find(' ', at), sentence.size());
        put(std::string_view(sentence).substr(at, end - at));
        at = end + 1;
      }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    if (lines.size() <= height) break;
  }
  if (lines.size() > height) lines.resize(height);
  return lines;
}

void Terminal::Present(const Screen& screen) {
  if (restored_) return;
  needed_rows_ = screen.rows();
  // Too small a window shows the waiting message instead (see Wait).
  if (!Fits()) return;
  frame_.clear();
  renderer_.Render(screen, frame_);
  if (!frame_.empty()) WriteAll(frame_);
  FinishProbe();
}

void Terminal::ShowWaitingMessage() {
  const std::vector<std::string> lines =
      WaitingMessage(options_.title, Screen::kColumns, needed_rows_, columns_, rows_);
  std::string out;
  if (sync_) out += "\x1b[?2026h";
  // Yellow on blue, the suite's window colours, over the whole window;
  // without colour, what the renderer makes of 1Eh: bold.
  out += "\x1b[?25l\x1b[0;";
  if (options_.no_color) {
    out += '1';
  } else {
    AppendSgrColor(options_.color, false, 14, out);
    out += ';';
    AppendSgrColor(options_.color, true, 1, out);
  }
  out += 'm';
  const int top = (rows_ - static_cast<int>(lines.size())) / 2 + 1;
  for (int row = 1; row <= rows_; ++row) {
    std::string text(static_cast<std::size_t>(columns_), ' ');
    const int index = row - top;
    if (index >= 0 && index < static_cast<int>(lines.size())) {
      const std::string& line = lines[static_cast<std::size_t>(index)];
      text.replace((text.size() - line.size()) / 2, line.size(), line);
    }
    out += "\x1b[" + std::to_string(row) + "H" + text;
  }
  out += "\x1b[0m";
  if (sync_) out += "\x1b[?2026l";
  WriteAll(out);
  renderer_.Invalidate();
}

void Terminal::WaitForRoom() {
  const auto size_text = [](int columns, int rows) {
    return std::to_string(columns) + " columns by " + std::to_string(rows) + " rows";
  };
  // Type-ahead from the probe is dropped as every other key here is, but
  // Esc and Ctrl-C act.
  std::vector<InputEvent> events = std::move(early_events_);
  early_events_.clear();
  bool shown = false;
  for (;;) {
    for (const InputEvent& e : events) {
      if (e.type == EventType::kPaste) decoder_.TakePaste();
      if (e.type != EventType::kKey || (e.mods & kModAlt)) continue;
      if (e.ch == 27) {
        throw ProgramEnd{ProgramEnd::Kind::kExit,
                         1,
                         {},
                         "the window is " + size_text(columns_, rows_) + "; it needs " +
                             size_text(Screen::kColumns, needed_rows_)};
      }
      // Ctrl-C and Ctrl-Break end the program here as everywhere else.
      if (e.ch == 3) throw ProgramEnd{ProgramEnd::Kind::kExit, 130, {}, {}};
      if (e.ch == kSuspendKey && job_control_) {
        Suspend();
        ReadSize();  // the window may have changed while we were stopped
        shown = false;
      }
    }
    if (Fits()) break;
    if (!shown) ShowWaitingMessage();
    shown = true;
    events.clear();
    // No deadline: only a key, a resize or a job-control signal wakes us,
    // and a cut-off sequence after its delay.
    int timeout = -1;
    if (decoder_.InPaste()) {
      timeout = kPasteGapMs;
    } else if (decoder_.HasPending()) {
      timeout = options_.esc_delay_ms;
    }
    bool interrupted = false;
    if (!ReadInput(timeout, events, &interrupted)) {
      throw ProgramEnd{ProgramEnd::Kind::kExit, 128 + SIGHUP, {}, {}};
    }
    if (timeout >= 0 && clock_.MonotonicMs() >= last_read_ms_ + timeout) decoder_.Expire(events);
    if (interrupted) {
      TakeJobSignals();
      ReadSize();
      shown = false;
    }
    EndOnSignal();
  }
  // Large enough again: the next frame repaints the whole screen as it was.
  renderer_.Resize(columns_, rows_);
}

void Terminal::Wait(std::int64_t deadline_ms, WaitKind, std::vector<InputEvent>& out) {
  FinishProbe();
  if (!Fits()) {
    WaitForRoom();
    return;
  }
  if (!early_events_.empty()) {
    out.insert(out.end(), early_events_.begin(), early_events_.end());
    early_events_.clear();
    return;
  }
  for (;;) {
    std::int64_t now = clock_.MonotonicMs();
    std::int64_t until = deadline_ms;
    if (decoder_.InPaste()) {
      const std::int64_t paste_at = last_read_ms_ + kPasteGapMs;
      until = until < 0 ? paste_at : std::min(until, paste_at);
      esc_since_ms_ = -1;
    } else if (decoder_.HasPending()) {
      if (esc_since_ms_ < 0) esc_since_ms_ = now;
      const std::int64_t esc_at = esc_since_ms_ + options_.esc_delay_ms;
      until = until < 0 ? esc_at : std::min(until, esc_at);
    } else {
      esc_since_ms_ = -1;
    }
    const int timeout =
        until < 0 ? -1 : static_cast<int>(std::clamp<std::int64_t>(until - now, 0, 1 << 30));
    const std::size_t before = out.size();
    bool interrupted = false;
    if (!ReadInput(timeout, out, &interrupted)) {
      // The terminal is gone (its hang-up signal ignored, or not ours): the
      // program ends with the status a hang-up gives.
      throw ProgramEnd{ProgramEnd::Kind::kExit, 128 + SIGHUP, {}, {}};
    }
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), IsReply),
              out.end());
    bool suspend = false;
    if (job_control_) {
      const auto is_suspend = [](const InputEvent& e) {
        return e.type == EventType::kKey && e.ch == kSuspendKey && !(e.mods & kModAlt);
      };
      const auto kept_end =
          std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), is_suspend);
      suspend = kept_end != out.end();
      out.erase(kept_end, out.end());
    }
    if (suspend) Suspend();
    if (interrupted) TakeJobSignals();
    EndOnSignal();
    if (interrupted || suspend) {
      // A resize, or back from a stop: the whole screen is drawn again, once
      // the window is large enough for it.
      ReadSize();
      renderer_.Resize(columns_, rows_);
      if (!Fits()) WaitForRoom();
      return;
    }
    now = clock_.MonotonicMs();
    if (decoder_.InPaste()) {
      if (now >= last_read_ms_ + kPasteGapMs) decoder_.Expire(out);
    } else if (!decoder_.HasPending()) {
      esc_since_ms_ = -1;
    } else if (esc_since_ms_ >= 0 && now >= esc_since_ms_ + options_.esc_delay_ms) {
      decoder_.Expire(out);
      esc_since_ms_ = -1;
    }
    if (out.size() > before) return;
    if (deadline_ms >= 0 && now >= deadline_ms) return;
  }
}

std::optional<std::uint8_t> Terminal::ShiftState() {
  if (!linux_console_ || restored_) return std::nullopt;
  // TIOCLINUX subcode 6: the console's shift state (bit 3 Alt, bit 2 Ctrl).
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(options_.in_fd, TIOCLINUX, &arg) != 0) return std::nullopt;
  return static_cast<std::uint8_t>(arg);
}

void Terminal::WriteRaw(std::string_view bytes) { WriteAll(bytes); }

void Terminal::LeaveModes() {
  const TerminalRestore r = TerminalRestoreSequences(kitty_, sync_, linux_console_);
  // The reports go off first and the drain's query follows them: whatever
  // the terminal sent before it took them (a key's release, a mouse move)
  // comes before the query's reply and is read here, not by the shell.
  if (WriteAll(r.reports_off + std::string(kDrainQuery))) {
    ReadUntilReply(kDrainWaitMs,
                   [](const InputEvent& e) { return e.type == EventType::kCursorReport; });
  }
  std::vector<InputEvent> events;
  decoder_.Expire(events);
  decoder_.ForgetPastes();
  WriteAll(r.modes);
  tcsetattr(options_.in_fd, TCSADRAIN, &original_);
}

void Terminal::EnterModes(bool save_alt_modes) {
  tcsetattr(options_.in_fd, TCSADRAIN, &raw_);
  WriteAll(std::string(kEnterModes) + KeyboardModes(kitty_, save_alt_modes));
  ArmSignalRestore();
  renderer_.Invalidate();
}

void Terminal::ArmSignalRestore() {
  const TerminalRestore r = TerminalRestoreSequences(kitty_, sync_, linux_console_);
  const std::string handler_off = r.cut_frame + r.reports_off;
  ArmRestore(options_.in_fd, options_.out_fd, original_, RestoreBytes{handler_off, r.modes});
}

void Terminal::Suspend() {
  LeaveModes();
  // While stopped, a signal that ends us finds the terminal restored.
  DisarmRestore();
  // The session leader has no shell to give the terminal to (a terminal
  // emulator started us): there the stop would never end, and the kernel
  // drops it anyway, so the program carries on at once.
  if (getsid(0) != getpid()) {
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // SIGTSTP is at its default action (we read it through job_fd_, never
    // handle it): let one through, and the stop happens here until SIGCONT.
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
    pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  }
  // The SIGCONT that woke us is this stop's own; a signal that ends the
  // program is kept for the wait to act on.
  ReadJobSignals();
  EnterModes(true);
}

Terminal::JobSignals Terminal::ReadJobSignals() {
  JobSignals got;
  signalfd_siginfo info{};
  while (job_fd_ >= 0 && read(job_fd_, &info, sizeof info) == sizeof info) {
    if (info.ssi_signo == SIGTSTP) got.stop = true;
    if (info.ssi_signo == SIGCONT) got.resumed = true;
    if (IsEndSignal(info.ssi_signo) && end_signal_ == 0) {
      end_signal_ = static_cast<int>(info.ssi_signo);
    }
  }
  return got;
}

void Terminal::EndOnSignal() {
  if (end_signal_ != 0) {
    throw ProgramEnd{ProgramEnd::Kind::kExit, 128 + end_signal_, {}, {}, end_signal_};
  }
}

void Terminal::TakeJobSignals() {
  const JobSignals got = ReadJobSignals();
  // A stop asked for with an end behind it: the end, at once.
  if (end_signal_ != 0) return;
  if (got.stop) {
    Suspend();
  } else if (got.resumed) {
    // Stopped by a signal we cannot catch (SIGSTOP): our modes were never
    // given back, so they are not saved again, only set again.
    EnterModes(false);
  }
}

void Terminal::Restore() {
  if (restored_) return;
  // What is given back is what was entered: the keyboard modes the answer
  // asks for go in first.
  FinishProbe();
  restored_ = true;
  LeaveModes();
  DisarmRestore();
  // Back to the signal state found, so an exec'd program gets its SIGWINCH.
  // A signal that came during the exit is taken first: given back, it would
  // end the program before its notes.
  ReadJobSignals();
  sigaction(SIGWINCH, &original_winch_, nullptr);
  if (job_fd_ >= 0) close(job_fd_);
  job_fd_ = -1;
  pthread_sigmask(SIG_SETMASK, &original_mask_, nullptr);
}

}  // namespace cv3
