// Figures of the terminal renderer: bytes for a clock-line second, bytes and
// time of a full 80x25 repaint, and the time from a key byte to the frame it
// causes, through a real pseudo-terminal and the real Terminal.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"

namespace {

using cv3::ColorMode;
using cv3::Renderer;
using cv3::Screen;
using Clock = std::chrono::steady_clock;

void Write(Screen& s, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
}

Screen MenuScreen() {
  Screen s;
  s.Fill({' ', 0x1E});
  Write(s, 1, 1, std::string(80, ' '), 0x70);
  Write(s, 1, 2, "Calculator  Functions  Quit", 0x70);
  Write(s, 2, 1, "Sunday, January 05 1992", 0x1E);
  Write(s, 2, 68, "12:05:08 p.m.", 0x1E);
  Write(s, 25, 1, std::string(80, ' '), 0x70);
  Write(s, 25, 1, "Corvane III", 0x70);
  return s;
}

// Every cell a different glyph and most cells a different attribute: the
// worst a repaint can meet.
Screen VariedScreen() {
  Screen s;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      s.Put(r, c, static_cast<std::uint8_t>((r * 80 + c) * 7 % 256),
            static_cast<std::uint8_t>((r * 31 + c * 3) % 256));
    }
  }
  return s;
}

const char* ModeName(ColorMode m) {
  switch (m) {
    case ColorMode::kTrueColor:
      return "truecolor";
    case ColorMode::k256:
      return "256";
    case ColorMode::k16:
      return "16";
  }
  return "?";
}

void ClockSecond() {
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::k256, ColorMode::k16}) {
    Renderer r({mode, false, false});
    r.Resize(80, 25);
    Screen s = MenuScreen();
    std::string out;
    r.Render(s, out);
    out.clear();
    Write(s, 2, 74, "09", 0x1E);
    r.Render(s, out);
    const std::size_t first = out.size();
    out.clear();
    Write(s, 2, 74, "10", 0x1E);
    r.Render(s, out);
    std::printf("clock_second_first_after_repaint_%s: %zu bytes\n", ModeName(mode), first);
    std::printf("clock_second_%s: %zu bytes\n", ModeName(mode), out.size());
  }
}

void FullRepaint() {
  const Screen s = VariedScreen();
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::k256, ColorMode::k16}) {
    Renderer r({mode, false, false});
    r.Resize(80, 25);
    std::string out;
    constexpr int kRounds = 2000;
    std::size_t bytes = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      out.clear();
      r.Invalidate();
      r.Render(s, out);
      bytes = out.size();
    }
    const double us =
        std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kRounds;
    std::printf("full_repaint_bytes_%s: %zu bytes\n", ModeName(mode), bytes);
    std::printf("full_repaint_time_%s: %.1f us\n", ModeName(mode), us);
  }
}

// Reads the master until text appears in what was read since from; false
// after two seconds without it.
bool ReadUntil(int master, std::string& seen, std::size_t from, const std::string& text) {
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (seen.find(text, from) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[8192];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The glyph the n-th key puts on the screen. A one-cell change is a frame
// without synchronized-update markers, so the probe waits for the glyph
// itself: the letters with accents are multi-byte in UTF-8, never part of a
// cursor move or a colour, and each differs from the one before it.
std::uint8_t KeyGlyph(unsigned n) { return static_cast<std::uint8_t>(0x80 + n % 26); }

void KeyToFrame() {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::printf("key_to_frame_median: unavailable (no pty)\n");
    return;
  }
  std::thread program([slave] {
    cv3::Terminal::Options o;
    o.in_fd = o.out_fd = slave;
    o.color = ColorMode::kTrueColor;
    std::string error;
    auto term = cv3::Terminal::Open(o, &error);
    if (!term) return;
    Screen s = MenuScreen();
    term->Present(s);
    std::vector<cv3::InputEvent> events;
    unsigned n = 0;
    for (;;) {
      events.clear();
      term->Wait(-1, cv3::WaitKind::kInput, events);
      bool quit = false;
      for (const auto& e : events) {
        if (e.type != cv3::EventType::kKey) continue;
        if (e.ch == 'q') quit = true;
        s.Put(10, 10, KeyGlyph(n++), 0x1E);
      }
      if (quit) break;
      term->Present(s);
    }
    term->Restore();
  });

  std::string seen;
  bool ok = ReadUntil(master, seen, 0, "\x1b[c");
  // A terminal with synchronized update and without kitty.
  constexpr std::string_view kReplies = "\x1b[?2026;2$y\x1b[?62c";
  if (ok)
    ok = write(master, kReplies.data(), kReplies.size()) == static_cast<ssize_t>(kReplies.size());
  // The first frame goes out before the replies are read; the keyboard
  // modes follow them, and then the program waits for keys.
  if (ok) ok = ReadUntil(master, seen, 0, "\x1b[?1036h");
  std::vector<double> us;
  for (int i = 0; ok && i < 300; ++i) {
    const std::size_t from = seen.size();
    const auto t0 = Clock::now();
    if (write(master, "a", 1) != 1) break;
    if (!ReadUntil(master, seen, from,
                   std::string(cv3::Cp437Utf8(KeyGlyph(static_cast<unsigned>(i))))))
      break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const std::size_t from = seen.size();
  if (write(master, "q", 1) == 1 && ReadUntil(master, seen, from, "\x1b[6n")) {
    if (write(master, "\x1b[1;1R", 6) != 6) std::fprintf(stderr, "no cursor report\n");
  }
  program.join();
  close(master);
  close(slave);
  if (us.empty()) {
    std::printf("key_to_frame_median: unavailable\n");
    return;
  }
  std::sort(us.begin(), us.end());
  std::printf("key_to_frame_median: %.0f us\n", us[us.size() / 2]);
  std::printf("key_to_frame_p99: %.0f us\n", us[us.size() * 99 / 100]);
}

}  // namespace

int main() {
  ClockSecond();
  FullRepaint();
  KeyToFrame();
  return 0;
}
