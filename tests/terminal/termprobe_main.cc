// A small program on the real terminal, for the pseudo-terminal tests: it
// draws a fixed scene, echoes decoded input on row 3 and leaves by the way
// a key (or a signal from the test) asks for.
//
//   termprobe [--exec PATH ARGS...]   the scene and the input loop
//   termprobe --report                prints the terminal state it finds
//
// Keys: q restore and return 0; e exit(3) without Restore (the exit hook);
// x restore and exec the --exec program; s SIGSEGV; c block cursor at 3,60;
// u underline cursor at 4,61; h cursor hidden; r size report on row 3.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/program.h"
#include "platform/terminal/restore.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"

namespace {

using cv3::Screen;

void Write(Screen& s, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
}

void Line(Screen& s, int row, const std::string& text, std::uint8_t attr) {
  std::string t = text;
  t.resize(59, ' ');
  Write(s, row, 1, t, attr);
}

void Frame(Screen& s, int top, int left, int bottom, int right, const std::uint8_t (&g)[6]) {
  // g: top-left, horizontal, top-right, vertical, bottom-left, bottom-right
  constexpr std::uint8_t kAttr = 0x1E;
  s.Put(top, left, g[0], kAttr);
  s.Put(top, right, g[2], kAttr);
  s.Put(bottom, left, g[4], kAttr);
  s.Put(bottom, right, g[5], kAttr);
  for (int c = left + 1; c < right; ++c) {
    s.Put(top, c, g[1], kAttr);
    s.Put(bottom, c, g[1], kAttr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.Put(r, left, g[3], kAttr);
    s.Put(r, right, g[3], kAttr);
  }
}

std::string Describe(const cv3::InputEvent& e) {
  char buf[96];
  switch (e.type) {
    case cv3::EventType::kKey:
      std::snprintf(buf, sizeof buf, "key ch=%d scan=%d mods=%d%s", e.ch, e.scan, e.mods,
                    e.esc_prefixed ? " esc" : "");
      return buf;
    case cv3::EventType::kMouse:
      std::snprintf(buf, sizeof buf, "mouse act=%d btn=%d col=%d row=%d",
                    static_cast<int>(e.action), e.button, e.col, e.row);
      return buf;
    case cv3::EventType::kAltPress:
      return "alt press";
    case cv3::EventType::kAltRelease:
      return "alt release";
    case cv3::EventType::kFocusIn:
      return "focus in";
    case cv3::EventType::kFocusOut:
      return "focus out";
    default:
      return "other";
  }
}

int Report() {
  termios t{};
  tcgetattr(0, &t);
  sigset_t mask;
  sigemptyset(&mask);
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::printf("REPORT icanon=%d echo=%d isig=%d icrnl=%d ixon=%d winch_blocked=%d\r\n",
              (t.c_lflag & ICANON) ? 1 : 0, (t.c_lflag & ECHO) ? 1 : 0, (t.c_lflag & ISIG) ? 1 : 0,
              (t.c_iflag & ICRNL) ? 1 : 0, (t.c_iflag & IXON) ? 1 : 0,
              sigismember(&mask, SIGWINCH));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--report") == 0) return Report();
  std::vector<char*> exec_argv;
  if (argc > 2 && std::strcmp(argv[1], "--exec") == 0) {
    for (int i = 2; i < argc; ++i) exec_argv.push_back(argv[i]);
    exec_argv.push_back(nullptr);
  }

  // Something on the main screen that must be back after every way out.
  std::fputs("termprobe main screen\r\n", stdout);
  std::fflush(stdout);

  std::string error;
  auto term = cv3::Terminal::Open(cv3::Terminal::OptionsFromEnvironment(), &error);
  if (!term) {
    std::fprintf(stderr, "termprobe: %s\n", error.c_str());
    return 2;
  }

  Screen s;
  s.Fill({' ', 0x17});
  Write(s, 1, 1, std::string(80, ' '), 0x70);
  Write(s, 1, 1, "TERMPROBE ROW ONE", 0x70);
  Write(s, 2, 1, "Sunday, January 05 1992", 0x1E);
  Write(s, 2, 68, "12:05:09 p.m.", 0x1E);
  Line(s, 3, "no input yet", 0x07);
  constexpr std::uint8_t kDouble[6] = {201, 205, 187, 186, 200, 188};
  constexpr std::uint8_t kSingle[6] = {218, 196, 191, 179, 192, 217};
  Frame(s, 5, 10, 9, 30, kDouble);
  Frame(s, 5, 40, 9, 60, kSingle);
  for (int code = 1; code <= 31; ++code) s.Put(12, code, static_cast<std::uint8_t>(code), 0x1E);
  s.Put(12, 32, 127, 0x1E);
  // Every foreground over a background that differs from it.
  for (int fg = 0; fg < 16; ++fg) {
    s.Put(14, fg + 1, 'X', static_cast<std::uint8_t>((((15 - fg) & 7) << 4) | fg));
  }
  s.Put(15, 1, 'B', 0x9E);  // blinking yellow on blue
  Write(s, 25, 1, std::string(80, ' '), 0x70);
  Write(s, 25, 1, "Corvane probe", 0x70);
  term->Present(s);

  // One clock second: two digits change.
  Write(s, 2, 74, "10", 0x1E);
  term->Present(s);
  // The bottom-right cell, which must not scroll the screen.
  s.Put(25, 80, 'Z', 0x4F);
  term->Present(s);

  int count = 0;
  std::vector<cv3::InputEvent> events;
  try {
    for (;;) {
      char ready[32];
      std::snprintf(ready, sizeof ready, "READY %dx%d", term->columns(), term->rows());
      Line(s, 4, ready, 0x07);
      term->Present(s);
      events.clear();
      term->Wait(-1, cv3::WaitKind::kInput, events);
      for (const cv3::InputEvent& e : events) {
        const std::uint8_t ch = e.type == cv3::EventType::kKey ? e.ch : 0;
        if (ch == 'q') {
          term->Restore();
          return 0;
        }
        if (ch == 'e') std::exit(3);
        if (ch == 's') raise(SIGSEGV);
        if (ch == 'x' && !exec_argv.empty()) {
          term->Restore();
          execv(exec_argv[0], exec_argv.data());
          std::perror("termprobe: exec");
          return 127;
        }
        std::string text = "#" + std::to_string(++count) + " ";
        if (ch == 'c' || ch == 'u') {
          s.cursor_visible = true;
          s.cursor_shape = ch == 'c' ? cv3::CursorShape::kBlock : cv3::CursorShape::kUnderline;
          s.cursor_row = ch == 'c' ? 3 : 4;
          s.cursor_col = ch == 'c' ? 60 : 61;
          text += "cursor";
        } else if (ch == 'h') {
          s.cursor_visible = false;
          text += "cursor";
        } else if (ch == 'r') {
          text += "size " + std::to_string(term->columns()) + "x" + std::to_string(term->rows()) +
                  " show25=" + std::to_string(term->CanShowRows(25)) +
                  " show43=" + std::to_string(term->CanShowRows(43)) +
                  " kitty=" + std::to_string(term->KittyKeyboard());
        } else {
          text += Describe(e);
        }
        Line(s, 3, text, 0x07);
      }
    }
  } catch (const cv3::ProgramEnd& end) {
    term->Restore();
    if (end.signal) cv3::EndBySignal(end.signal);
    return end.status;
  }
}
