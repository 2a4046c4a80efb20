#include "toolkit/console.h"

#include <cmath>
#include <cstdio>

#include "platform/pc/errtext.h"

namespace cv3 {

namespace {
constexpr std::uint8_t kBell = 7, kTab = 9, kLineFeed = 10, kHome = 11, kFormFeed = 12,
                       kReturn = 13, kRight = 28, kLeft = 29, kUp = 30, kDown = 31;
constexpr int kMaxInputLength = 255;
// A paste cut at the line's length cap is told with one beep, as a key the
// full key buffer drops is.
constexpr Tone kCutPasteBeep = Pc::kFullBufferBeep;

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}
}  // namespace

void Console::SetScreenRows(int rows) {
  // A window too small for the rows is no fault: the terminal waits for it
  // to grow (Terminal::Wait).
  if (rows != 25 && rows != 43 && rows != 50) Fault("Illegal function call");
  pc_.screen.SetRows(rows);
  ClearScreen();
}

void Console::ClearScreen() {
  pc_.screen.Fill(Cell{' ', Attribute()});
  pc_.screen.cursor_row = 1;
  pc_.screen.cursor_col = 1;
  wrap_pending_ = false;
}

void Console::SetColor(std::optional<int> foreground, std::optional<int> background) {
  if (foreground) fg_ = *foreground & 31;
  if (background) bg_ = *background & 7;
}

void Console::Locate(std::optional<int> row, std::optional<int> column, std::optional<int> cursor) {
  Screen& s = pc_.screen;
  if ((row && (*row < 1 || *row > s.rows())) ||
      (column && (*column < 1 || *column > Screen::kColumns)) ||
      (cursor && (*cursor < 0 || *cursor > 1))) {
    Fault("Illegal function call");
  }
  if (row) s.cursor_row = *row;
  if (column) s.cursor_col = *column;
  if (row || column) wrap_pending_ = false;
  if (cursor) s.cursor_visible = *cursor == 1;
}

void Console::ScrollUp() {
  Screen& s = pc_.screen;
  for (int r = 1; r < s.rows(); ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) s.At(r, c) = s.At(r + 1, c);
  }
  for (int c = 1; c <= Screen::kColumns; ++c) s.At(s.rows(), c) = Cell{' ', Attribute()};
}

void Console::NewLine() {
  Screen& s = pc_.screen;
  wrap_pending_ = false;
  s.cursor_col = 1;
  if (s.cursor_row < s.rows()) {
    ++s.cursor_row;
  } else {
    ScrollUp();
  }
}

void Console::PutGlyph(std::uint8_t ch) {
  Screen& s = pc_.screen;
  if (wrap_pending_) NewLine();
  s.Put(s.cursor_row, s.cursor_col, ch, TextAttribute());
  if (s.cursor_col < Screen::kColumns) {
    ++s.cursor_col;
  } else if (s.cursor_row < s.rows()) {
    // Behind column 80 the cursor goes on at column 1 of the next row at
    // once, so a line end that follows leaves that row empty.
    s.cursor_col = 1;
    ++s.cursor_row;
  } else {
    wrap_pending_ = true;  // the last cell of the screen never scrolls it
  }
}

void Console::PrintText(std::string_view text) {
  Screen& s = pc_.screen;
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case kBell:
        pc_.PlayTone(0, 250);  // the console's own bell
        break;
      case kTab:
        do {
          PutGlyph(' ');
        } while (!wrap_pending_ && (s.cursor_col - 1) % 8 != 0);
        break;
      case kLineFeed:
      case kReturn:
        NewLine();
        break;
      case kHome:
        s.cursor_row = 1;
        s.cursor_col = 1;
        wrap_pending_ = false;
        break;
      case kFormFeed:
        ClearScreen();
        break;
      case kRight:
        if (s.cursor_col < Screen::kColumns) ++s.cursor_col;
        break;
      case kLeft:
        if (s.cursor_col > 1) --s.cursor_col;
        wrap_pending_ = false;
        break;
      case kUp:
        if (s.cursor_row > 1) --s.cursor_row;
        break;
      case kDown:
        if (s.cursor_row < s.rows()) ++s.cursor_row;
        break;
      default:
        PutGlyph(ch);  // other codes show their glyphs, as the PC's BASIC did
        break;
    }
  }
}

void Console::PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}

void Console::ShowText(std::string_view text) {
  for (const char c : text) PutGlyph(static_cast<std::uint8_t>(c));
}

void Console::ShowLine(std::string_view text) {
  ShowText(text);
  NewLine();
}

std::uint8_t Console::ReadScreenChar(int row, int column) const {
  return pc_.screen.Contains(row, column) ? pc_.screen.At(row, column).ch : 0;
}

std::uint8_t Console::ReadScreenAttribute(int row, int column) const {
  return pc_.screen.Contains(row, column) ? pc_.screen.At(row, column).attr : 0;
}

std::string Console::InKey() {
  if (pending_scan_) {
    std::string k(1, static_cast<char>(*pending_scan_));
    pending_scan_.reset();
    return k;
  }
  if (!pc_.keyboard.HasKey()) pc_.Poll();
  auto key = pc_.keyboard.Pop();
  if (!key) return {};
  if (key->ch != 0) return std::string(1, static_cast<char>(key->ch));
  return std::string{'\0', static_cast<char>(key->scan)};
}

std::string Console::WaitKeyCode() {
  while (!pending_scan_ && !pc_.keyboard.HasKey()) pc_.WaitInput(-1, WaitKind::kInput);
  return InKey();
}

std::string Console::WaitKey() {
  // One character: an extended key gives its 0 first and its scan code on
  // the next read.
  std::string k = WaitKeyCode();
  if (k.size() == 2) {
    pending_scan_ = static_cast<std::uint8_t>(k[1]);
    k.resize(1);
  }
  return k;
}

void Console::BackOneCell() {
  Screen& s = pc_.screen;
  if (wrap_pending_) {
    wrap_pending_ = false;
  } else if (s.cursor_col > 1) {
    --s.cursor_col;
  } else if (s.cursor_row > 1) {
    --s.cursor_row;
    s.cursor_col = Screen::kColumns;
  }
}

namespace {

// Marks the line input as waiting for as long as its wait lasts, however the
// wait ends.
struct LineWait {
  explicit LineWait(Pc& pc) : pc(pc) { pc.line_input_waiting = true; }
  ~LineWait() { pc.line_input_waiting = false; }
  LineWait(const LineWait&) = delete;
  LineWait& operator=(const LineWait&) = delete;
  Pc& pc;
};

}  // namespace

std::string PastedLine(std::string_view paste) {
  while (!paste.empty() && (paste.back() == '\r' || paste.back() == '\n')) paste.remove_suffix(1);
  std::string line;
  for (std::size_t i = 0; i < paste.size(); ++i) {
    auto ch = static_cast<std::uint8_t>(paste[i]);
    if (ch == kReturn && i + 1 < paste.size() && paste[i + 1] == '\n') ++i;  // CR LF: one end
    if (ch == kReturn || ch == kLineFeed || ch == kTab) ch = ' ';
    if (ch >= 32) line.push_back(static_cast<char>(ch));
  }
  return line;
}

bool Console::TypePaste(std::string_view paste, std::string& line) {
  for (const char c : PastedLine(paste)) {
    if (static_cast<int>(line.size()) >= kMaxInputLength) return false;
    line.push_back(c);
    PutGlyph(static_cast<std::uint8_t>(c));
  }
  return true;
}

std::string Console::WaitLineKey(std::string& paste) {
  for (;;) {
    paste = pc_.TakePaste();
    if (!paste.empty()) return {};
    if (pending_scan_ || pc_.keyboard.HasKey()) return InKey();
    const LineWait waiting(pc_);
    pc_.WaitInput(-1, WaitKind::kInput);
  }
}

InputResult Console::InputValue(std::string_view prompt, InputType type) {
  Screen& s = pc_.screen;
  // The scan code left by a WaitKey of an extended key belongs to that read,
  // not to this line: it must not answer the next question by itself.
  pending_scan_.reset();
  const bool cursor_was_visible = s.cursor_visible;
  for (;;) {
    PrintText(prompt);
    std::string line;
    // Takes the last typed character back off the line and the screen.
    auto erase_last = [&] {
      line.pop_back();
      BackOneCell();
      s.Put(s.cursor_row, s.cursor_col, ' ', Attribute());
    };
    s.cursor_visible = true;
    for (;;) {
      std::string paste;
      const std::string code = WaitLineKey(paste);
      if (!paste.empty()) {
        if (!TypePaste(paste, line)) {
          pc_.speaker.Play(kCutPasteBeep.frequency, kCutPasteBeep.ms, pc_.clock.MonotonicMs());
        }
        continue;
      }
      if (code.size() != 1) continue;  // keys without a character do nothing here
      const auto ch = static_cast<std::uint8_t>(code[0]);
      if (ch == kReturn) break;
      if (ch == 8) {
        if (!line.empty()) erase_last();
        continue;
      }
      if (ch == 27) {
        // Esc wipes the typed line, as the PC's line input did.
        while (!line.empty()) erase_last();
        continue;
      }
      if (ch < 32 || static_cast<int>(line.size()) >= kMaxInputLength) continue;
      line.push_back(static_cast<char>(ch));
      PutGlyph(ch);
    }
    NewLine();
    const InputItem item = ParseInputLine(line, type);
    if (item.ok) {
      s.cursor_visible = cursor_was_visible;
      return InputResult{item.number, item.text};
    }
    PrintLine("Redo from start");
  }
}

void Console::Sound(double frequency, double ticks) {
  if (ticks <= 0) return;
  const int ms = static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
  pc_.PlayTone(static_cast<int>(std::lround(frequency)), ms);
}

void Console::Pause(int seconds) {
  if (seconds <= 0) return;
  // Counted in clock ticks, as the PC counts them, across midnight too.
  // Tick counts run 0 to 1573042 in a day at 1193182 / 65536 Hz.
  const std::uint32_t day_ticks = 1573043;
  const std::uint32_t start = pc_.clock.TicksSinceMidnight();
  // Whole ticks, never less than the seconds asked for.
  const auto need = static_cast<std::uint32_t>(std::ceil(seconds * kTicksPerSecond));
  for (;;) {
    if (pc_.keyboard.HasKey()) return;
    const std::uint32_t now = pc_.clock.TicksSinceMidnight();
    const std::uint32_t passed = (now + day_ticks - start) % day_ticks;
    if (passed >= need) return;
    const auto left_ms =
        static_cast<std::int64_t>(std::ceil((need - passed) * 1000.0 / kTicksPerSecond));
    pc_.WaitInput(pc_.clock.MonotonicMs() + std::max<std::int64_t>(left_ms, 1), WaitKind::kInput);
  }
}

double Console::Timer() const { return pc_.clock.TicksSinceMidnight() / kTicksPerSecond; }

std::string Console::Today() const {
  const DateTime t = pc_.clock.Now();
  char b[16];
  std::snprintf(b, sizeof b, "%02d-%02d-%04d", t.month, t.day, t.year % 10000);
  return b;
}

std::string Console::Now() const {
  const DateTime t = pc_.clock.Now();
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

int Console::DayOfWeek() const {
  const DateTime t = pc_.clock.Now();
  // 1970-01-01 was a Thursday (day 5 when Sunday is 1).
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

bool Console::SetToday(std::string_view text) {
  // "mm-dd-yyyy", "mm/dd/yyyy" or with a two-digit year, as DOS takes it.
  int m = 0, d = 0, y = 0;
  char s1 = 0, s2 = 0;
  const std::string t(text);
  if (std::sscanf(t.c_str(), "%d%c%d%c%d", &m, &s1, &d, &s2, &y) != 5) return false;
  if ((s1 != '-' && s1 != '/') || (s2 != '-' && s2 != '/')) return false;
  if (y < 100) y += y < 80 ? 2000 : 1900;
  if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1) return false;
  int y2 = 0, m2 = 0, d2 = 0;
  CivilFromDays(DaysFromCivil(y, m, d), y2, m2, d2);
  if (m2 != m || d2 != d) return false;
  DateTime now = pc_.clock.Now();
  now.year = y;
  now.month = m;
  now.day = d;
  pc_.SetClock(now);
  return true;
}

bool Console::SetNow(std::string_view text) {
  int h = 0, mi = 0, sec = 0;
  const std::string t(text);
  const int n = std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &sec);
  if (n < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return false;
  DateTime now = pc_.clock.Now();
  now.hour = h;
  now.minute = n >= 2 ? mi : 0;
  now.second = n >= 3 ? sec : 0;
  now.millis = 0;
  pc_.SetClock(now);
  return true;
}

void Console::PrinterText(std::string_view text) {
  if (auto fault = pc_.printer.Write(text)) Fault(*fault, pc_.printer.FaultDetail());
}

void Console::PrinterLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  PrinterText(line);
}

void Console::EndProgram(int status) { throw ProgramEnd{ProgramEnd::Kind::kExit, status, {}, {}}; }

void Console::ExecProgram(const std::string& host_path) {
  throw ProgramEnd{ProgramEnd::Kind::kExec, 0, host_path, {}};
}

void Console::Fault(std::string_view message, std::string_view detail, std::string_view reason) {
  // Shown where the cursor is, on a line of its own, as the PC's runtime did.
  if (CursorColumn() != 1) NewLine();
  PrintLine(message);
  if (!reason.empty()) PrintLine(reason);
  PrintText("Hit any key to return to system");
  pc_.keyboard.FlushKeys();
  pending_scan_.reset();
  // However else the wait for the key ends, the fault stands; only another
  // end of the program (Ctrl-Break, a terminal gone) takes its place.
  try {
    WaitKey();
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
  }
  // The detail can carry a file's text or a path: it reaches standard error
  // escaped, so it cannot act on the user's terminal.
  std::string text(message);
  if (!detail.empty()) text += ": " + StderrText(detail);
  throw ProgramEnd{ProgramEnd::Kind::kFault, 1, {}, text};
}

}  // namespace cv3
