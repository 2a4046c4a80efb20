// The real terminal: raw input, the alternate screen, SGR mouse, focus
// reports, bracketed paste, the kitty keyboard protocol when the terminal
// confirms it (xterm's Alt-sends-escape modes when it does not), and frames
// as synchronized updates where it reports that mode, all entered by Open and
// left by Restore, on every way out (see restore.h). Ctrl-Z and SIGTSTP
// leave them too and stop the program; SIGCONT enters them again. SIGTERM,
// SIGHUP, SIGINT and SIGQUIT are read as SIGTSTP is, and a wait ends the
// program on one through its normal exit (ProgramEnd::signal).
// Speaks xterm's "Control Sequences" (ctlseqs: the private modes 1049,
// 1000-1006, 1036, 1039, 2004 and 2026, DECRQM, DECSCUSR) and the kitty
// keyboard protocol (its flags pushed, queried and popped).
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keydecoder.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/renderer.h"

namespace cv3 {

class Terminal final : public Display {
 public:
  struct Options {
    int in_fd = 0;
    int out_fd = 1;
    // How long a lone Esc waits for the rest of a sequence (CV3_ESCDELAY).
    int esc_delay_ms = 25;
    ColorMode color = ColorMode::k256;
    // CV3_BLINK=bright: attribute bit 7 is a bright background.
    bool blink_bright = false;
    // What the message of a window too small names as needing the room.
    std::string title = "This program";
    // NO_COLOR set and not empty: no colour code is sent (Renderer).
    bool no_color = false;
  };

  // Options for standard input and output from the environment: COLORTERM
  // and TERM (DetectColorMode), CV3_ESCDELAY (0..1000 ms), CV3_BLINK,
  // NO_COLOR.
  static Options OptionsFromEnvironment();
  // A CV3_ESCDELAY value as milliseconds: a whole number from 0 to 1000,
  // digits only; nullopt for anything else.
  static std::optional<int> EscDelayMs(std::string_view value);

  // Checks that input and output are terminals, reads the size, enters the
  // modes and asks the terminal for the kitty keyboard protocol and
  // synchronized update, whose replies the first Present reads after its
  // frame (see FinishProbe). On failure returns null, sets *error
  // to a one-line message ("standard input is not a terminal") and changes nothing.
  static std::unique_ptr<Terminal> Open(const Options& options, std::string* error);

  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the screen; in a window smaller than it, nothing (Wait shows why).
  void Present(const Screen& screen) override;
  // Returns on input, at the deadline, or at a resize (SIGWINCH); after a
  // resize the next Present repaints fully. While the window is smaller
  // than the screen last presented, Wait shows what size it needs and
  // sleeps, whatever the deadline, until the window is large enough; Esc
  // then ends the program (status 1, both sizes in its message), Ctrl-C as
  // always, and every other key is dropped.
  void Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) override;
  std::optional<std::uint8_t> ShiftState() override;
  bool CanShowRows(int rows) const { return columns_ >= Screen::kColumns && rows_ >= rows; }
  // Idempotent. Turns the reports off (kitty flags popped, mouse, focus and
  // paste reports), drains what the terminal sent before it took that (CSI
  // 6n, then read until its reply or 200 ms), then restores the modes, so
  // no late report (a key's release, a mouse move) reaches the shell.
  void Restore() override;
  void WriteRaw(std::string_view bytes) override;
  std::string TakePaste() override { return decoder_.TakePaste(); }

  bool IsLinuxConsole() const { return linux_console_; }
  // The signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) that ended the program, or
  // came while it ended (read by Restore); 0 when none.
  int end_signal() const { return end_signal_; }
  bool KittyKeyboard() const { return kitty_; }
  bool SynchronizedUpdate() const { return sync_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  Terminal(const Options& options, bool linux_console);

  bool WriteAll(std::string_view bytes);
  void ReadSize();
  bool Fits() const { return CanShowRows(needed_rows_); }
  // Clears the window to the suite's colours and shows WaitingMessage.
  void ShowWaitingMessage();
  // Sleeps until the window can show the screen (see Wait).
  void WaitForRoom();
  // Reads what is there within timeout_ms into the decoder; false at end of
  // input.
  bool ReadInput(int timeout_ms, std::vector<InputEvent>& out, bool* interrupted);
  // Reads input for up to wait_ms, handing each event to take, until take
  // reports the reply it waits for (true), the time runs out or input ends.
  void ReadUntilReply(int wait_ms, const std::function<bool(const InputEvent&)>& take);
  // The kitty flags pushed, or xterm's Alt modes set, as the probe found,
  // and frames as synchronized updates where the terminal has them.
  void EnterKeyboardModes();
  // Reads the probe's replies (Open asked the terminal for the kitty keyboard
  // protocol and synchronized update, one round trip, up to ~300 ms after
  // Open) and enters the modes they call for. The first frame goes out
  // before this wait, so the round trip does not hold it back; Present,
  // Wait and Restore call it.
  void FinishProbe();
  // The exit's order, for Restore and Suspend alike (see Restore).
  void LeaveModes();
  // The signal handlers' copy of the restore, for the modes now entered.
  void ArmSignalRestore();
  // Raw mode and every mode of the start; save_alt_modes: XTSAVE first (not
  // after a stop we did not restore for, when ours are still set).
  void EnterModes(bool save_alt_modes);
  // Ctrl-Z or SIGTSTP: restores the terminal as an exit does, stops until
  // SIGCONT, then enters the modes again for a full repaint.
  void Suspend();
  // The job-control signals that have come (SIGTSTP, SIGCONT) are acted on.
  void TakeJobSignals();
  // Reads the signal descriptor: which job-control signals came; the first
  // end signal is kept in end_signal_.
  struct JobSignals {
    bool stop = false;
    bool resumed = false;
  };
  JobSignals ReadJobSignals();
  // Ends the program the normal way when an end signal has come.
  void EndOnSignal();

  Options options_;
  termios original_{};
  termios raw_{};
  bool linux_console_ = false;
  bool kitty_ = false;
  bool sync_ = false;     // the terminal reported mode 2026
  bool restored_ = true;  // until Open has entered the modes
  int columns_ = Screen::kColumns;
  int rows_ = 25;
  int needed_rows_ = 25;  // the rows of the screen last presented
  Renderer renderer_;
  KeyDecoder decoder_;
  HostClock clock_;
  std::int64_t esc_since_ms_ = -1;
  std::vector<InputEvent> early_events_;  // keys typed during the probe
  std::int64_t probe_deadline_ms_ = -1;   // the probe's replies not yet read
  sigset_t original_mask_{};
  sigset_t wait_mask_{};  // the mask inside ppoll: SIGWINCH let through
  struct sigaction original_winch_ {};
  // SIGTSTP and SIGCONT are held and read from this descriptor, so a stop
  // asked for from outside is acted on between two frames, never inside one.
  int job_fd_ = -1;
  int end_signal_ = 0;  // SIGTERM, SIGHUP, SIGINT or SIGQUIT, once one came
  // The parent left SIGTSTP at its default: there is job control to give
  // the terminal back to.
  bool job_control_ = false;
  std::int64_t last_read_ms_ = 0;
  std::string frame_;
};

// The message of a window smaller than need_columns by need_rows, as lines
// that fit in it: wrapped to its width (less a margin in a wide one), cut to
// its height, in a shorter form where the full one does not fit.
std::vector<std::string> WaitingMessage(std::string_view title, int need_columns, int need_rows,
                                        int columns, int rows);

// The bytes that leave every mode Open entered, in two parts: the reports
// off, then (after the input is drained) the modes back.
struct TerminalRestore {
  // Only for a frame a signal may have cut off: the normal ways out leave
  // between whole frames, and a terminal told to end an update it never
  // began may complain of it.
  std::string cut_frame;
  std::string reports_off;
  std::string modes;
};
TerminalRestore TerminalRestoreSequences(bool kitty, bool sync, bool linux_console);

}  // namespace cv3
