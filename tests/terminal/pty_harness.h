// A program under test in a pseudo-terminal, its output fed to libvterm, a
// real terminal emulator whose answers (device attributes, cursor reports)
// go back to the program as a terminal's would. Every wait is bounded.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/glyphs.h"

extern char** environ;

namespace cv3::testing {

class PtyTerm {
 public:
  PtyTerm(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyTerm::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, &PtyTerm::OnTermProp,
                                                    nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }

  ~PtyTerm() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vt_);
  }

  PtyTerm(const PtyTerm&) = delete;
  PtyTerm& operator=(const PtyTerm&) = delete;

  // Starts argv with the environment given as NAME=VALUE overrides (a bare
  // NAME removes the variable). Returns false when the pty or fork fails.
  bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return false;
    tcgetattr(slave_, &initial_);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      const std::string name(entry.substr(0, entry.find('=')));
      bool overridden = false;
      for (const std::string& o : env) overridden |= o.substr(0, o.find('=')) == name;
      if (!overridden) env_strings.emplace_back(entry);
    }
    for (const std::string& o : env) {
      if (o.find('=') != std::string::npos) env_strings.push_back(o);
    }
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      close(master_);
      // A new session with the pty as its controlling terminal, on 0, 1, 2.
      if (login_tty(slave_) != 0) _exit(126);
      execve(argp[0], argp.data(), envp.data());
      _exit(127);
    }
    return true;
  }

  // Feeds output to the emulator until pred holds or timeout_ms passes.
  bool PumpUntil(const std::function<bool()>& pred, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (pred()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      PumpOnce(static_cast<int>(std::min<long long>(left, 50)));
    }
  }

  // As PumpUntil, but pred is only asked between frames: a frame can reach
  // us in several reads, and half a frame shows half a screen.
  bool PumpUntilFrame(const std::function<bool()>& pred, int timeout_ms = 5000) {
    return PumpUntil([&] { return FrameComplete() && pred(); }, timeout_ms);
  }
  // A frame of more than one run is a synchronized update: whole once its end
  // marker has come. A single run on one row carries no marker but is one
  // small write, so with no update open, output that has been quiet for a
  // moment is whole too.
  bool FrameComplete() const {
    if (update_open_) return false;
    if (raw_.size() >= kSyncEnd.size() &&
        raw_.compare(raw_.size() - kSyncEnd.size(), kSyncEnd.size(), kSyncEnd) == 0) {
      return true;
    }
    return std::chrono::steady_clock::now() - last_read_ >= std::chrono::milliseconds(kQuietMs);
  }

  // Feeds whatever arrives within ms.
  void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits for the program to end, pumping its output meanwhile; the wait
  // status, or nothing when it has not ended within timeout_ms.
  std::optional<int> WaitExit(int timeout_ms = 5000) {
    std::optional<int> status;
    PumpUntil(
        [&] {
          int st = 0;
          if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status = st;
            pid_ = -1;
          }
          return status.has_value();
        },
        timeout_ms);
    if (status) Pump(100);  // what it wrote last
    return status;
  }

  // Sends a key, then its release report ms later, as a terminal that
  // reports releases (its kitty flags still pushed) sends it when the user
  // lets go of the key. Once the program has popped the flags, the
  // terminal reports no release, so none is sent.
  void SendThenRelease(std::string_view key, std::string release, int ms) {
    Send(key);
    scheduled_release_ = std::move(release);
    release_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }

  // What the terminal sent that no one read: what a shell would find typed
  // at its prompt once the program has ended.
  std::string UnreadInput() {
    termios was{};
    tcgetattr(slave_, &was);
    termios now = was;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &now);
    std::string unread;
    char buf[256];
    for (ssize_t n; (n = read(slave_, buf, sizeof buf)) > 0;) {
      unread.append(buf, static_cast<std::size_t>(n));
    }
    tcsetattr(slave_, TCSANOW, &was);
    return unread;
  }

  void Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
  }

  // 1-based, as the PC counts.
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  char32_t Char(int row, int col) const {
    const VTermScreenCell cell = Cell(row, col);
    return cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
  }
  // A row's text as UTF-8, trailing blanks kept.
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= cols_; ++c) cv3::AppendUtf8(Char(row, c), s);
    return s;
  }
  bool RowStartsWith(int row, std::string_view text) const {
    return Row(row).compare(0, text.size(), text) == 0;
  }
  bool ScreenContains(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r) {
      if (Row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  VTermPos CursorPos() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }
  const termios& initial_termios() const { return initial_; }
  const std::string& raw() const { return raw_; }

  // A slow terminal: its answers to the program's queries wait until
  // ReleaseAnswers.
  void HoldAnswers() { hold_answers_ = true; }
  void ReleaseAnswers() {
    hold_answers_ = false;
    Send(held_answers_);
    held_answers_.clear();
  }

  // Act as a terminal with the kitty keyboard protocol: answer its query.
  bool answer_kitty = false;
  // Act as a terminal with synchronized update: report mode 2026 as known
  // (libvterm itself does not know it).
  bool answer_sync = true;
  bool altscreen = false;
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int mouse = VTERM_PROP_MOUSE_NONE;
  // A release report in flight while the program turns the reports off:
  // sent when the pop of the kitty flags is read, before the terminal
  // answers anything that follows the pop.
  std::string release_at_pop;

 private:
  bool hold_answers_ = false;
  std::string held_answers_;

  void PumpOnce(int timeout_ms) {
    if (!scheduled_release_.empty()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= release_at_) {
        if (!popped_) Send(scheduled_release_);
        scheduled_release_.clear();
      } else {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(release_at_ - now).count() + 1;
        timeout_ms = static_cast<int>(std::min<long long>(timeout_ms, left));
      }
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buf[8192];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    const std::size_t scanned = raw_.size() >= 3 ? raw_.size() - 3 : 0;
    const std::size_t start = raw_.size();
    raw_.append(buf, static_cast<std::size_t>(n));
    last_read_ = std::chrono::steady_clock::now();
    TrackUpdate(static_cast<std::size_t>(n));
    // The query is answered before the emulator answers the device
    // attributes request that follows it, as a real terminal would.
    if (answer_kitty && raw_.find("\x1b[?u", scanned) != std::string::npos) {
      Answer("\x1b[?0u");
    }
    const std::size_t query_from = start >= 8 ? start - 8 : 0;
    if (answer_sync && raw_.find("\x1b[?2026$p", query_from) != std::string::npos) {
      Answer("\x1b[?2026;2$y");
    }
    std::size_t fed = 0;
    if (const std::size_t pop = raw_.find("\x1b[<u", scanned);
        !popped_ && pop != std::string::npos) {
      // Up to the pop the terminal still reports releases; what it answers
      // after the pop comes after the release in flight.
      fed = pop > start ? pop - start : 0;
      vterm_input_write(vt_, buf, fed);
      if (!release_at_pop.empty()) Send(release_at_pop);
      popped_ = true;
    }
    vterm_input_write(vt_, buf + fed, static_cast<std::size_t>(n) - fed);
    // Flags pushed again (back from a stop): releases are reported again.
    if (popped_ && raw_.rfind("\x1b[>27u") > raw_.rfind("\x1b[<u")) popped_ = false;
  }

  // Whether the newest synchronized-update marker among the n bytes just
  // read (and the few before them, for a marker split across reads) opens
  // an update.
  void TrackUpdate(std::size_t n) {
    const std::size_t overlap = kSyncBegin.size() - 1;
    const std::size_t from = raw_.size() - n >= overlap ? raw_.size() - n - overlap : 0;
    const std::string_view fresh = std::string_view(raw_).substr(from);
    const std::size_t begin = fresh.rfind(kSyncBegin);
    const std::size_t end = fresh.rfind(kSyncEnd);
    if (begin == std::string_view::npos && end == std::string_view::npos) return;
    update_open_ =
        begin != std::string_view::npos && (end == std::string_view::npos || end < begin);
  }

  void Answer(std::string_view bytes) {
    if (hold_answers_) {
      held_answers_.append(bytes);
    } else {
      Send(bytes);
    }
  }
  static void OnOutput(const char* s, size_t len, void* user) {
    static_cast<PtyTerm*>(user)->Answer(std::string_view(s, len));
  }

  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<PtyTerm*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN:
        self->altscreen = val->boolean != 0;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible = val->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape = val->number;
        break;
      case VTERM_PROP_MOUSE:
        self->mouse = val->number;
        break;
      default:
        break;
    }
    return 1;
  }

  static constexpr std::string_view kSyncBegin = "\x1b[?2026h";
  static constexpr std::string_view kSyncEnd = "\x1b[?2026l";
  // Long against the gap between two reads of one write, short against
  // the suite's pace (a clock second).
  static constexpr int kQuietMs = 30;

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios initial_{};
  std::string raw_;
  std::chrono::steady_clock::time_point last_read_{};
  bool update_open_ = false;
  bool popped_ = false;  // the program popped its kitty flags
  std::string scheduled_release_;
  std::chrono::steady_clock::time_point release_at_{};
};

}  // namespace cv3::testing
