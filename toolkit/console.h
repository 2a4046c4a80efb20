// The console: the character grid with the current colours and cursor, the
// keys, line input, number texts, the speaker, the printer and program
// control, as the suite's screens use them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/program.h"
#include "toolkit/numtext.h"

namespace cv3 {

// A paste as the characters of one line: a line end or a tab in it is a
// blank, the line end that copying a line brings along is dropped, other
// control codes are left out. A paste never ends a line by itself.
std::string PastedLine(std::string_view paste);

// The PC's attribute byte of a colour pair: background × 16 + foreground,
// the background 0-7 and foreground 0-15, and a foreground of 16-31 the
// same colour blinking (bit 7), as the console's colour numbers have it.
constexpr std::uint8_t PcAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 7) << 4 | (foreground & 15) |
                                   ((foreground & 16) ? 0x80 : 0));
}

struct InputResult {
  double number = 0;  // the numeric types
  std::string text;   // the text type
};

class Console {
 public:
  Console(Pc& pc, std::vector<std::string> args) : pc_(pc), args_(std::move(args)) {}

  // Screen and cursor.
  void SetScreenRows(int rows);
  int ScreenRows() const { return pc_.screen.rows(); }
  void ClearScreen();
  void SetColor(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  // The attribute printed text gets in the current colours: colours 16-31
  // blink.
  std::uint8_t TextAttribute() const { return PcAttribute(fg_, bg_); }
  void Locate(std::optional<int> row, std::optional<int> column = std::nullopt,
              std::optional<int> cursor = std::nullopt);
  int CursorRow() const { return pc_.screen.cursor_row; }
  int CursorColumn() const { return wrap_pending_ ? Screen::kColumns + 1 : pc_.screen.cursor_col; }
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  // The show print, for text from outside the program (host file names,
  // disk labels, environment values, keys echoed back, a file's lines): as
  // PrintText, but every byte is written as its glyph, so no control code in
  // it acts on the screen, the cursor or the speaker.
  void ShowText(std::string_view text);
  void ShowLine(std::string_view text);
  void PrintNumber(std::int16_t value) { PrintText(NumberText(value) + " "); }
  void PrintNumber(std::int32_t value) { PrintText(NumberText(value) + " "); }
  void PrintNumber(float value) { PrintText(NumberText(value) + " "); }
  void PrintNumber(double value) { PrintText(NumberText(value) + " "); }
  void PrintFormatted(std::string_view tmpl, std::initializer_list<FormatValue> values) {
    PrintText(FormatTemplate(tmpl, values));
  }
  std::uint8_t ReadScreenChar(int row, int column) const;
  std::uint8_t ReadScreenAttribute(int row, int column) const;

  // Keys.
  std::string InKey();
  // Waits for a key and returns its key code as InKey does: the one way the
  // suite waits for a key.
  std::string WaitKeyCode();
  std::string WaitKey();
  void FlushKeys() {
    pc_.keyboard.FlushKeys();
    pending_scan_.reset();
  }
  InputResult InputValue(std::string_view prompt, InputType type);
  // The line inputs' wait: a key, as WaitKeyCode gives it, or (key empty) a
  // paste that came while the line was waited for, in paste.
  std::string WaitLineKey(std::string& paste);

  // Time and sound.
  void Sound(double frequency, double ticks);
  void Pause(int seconds);
  double Timer() const;
  std::string Today() const;
  std::string Now() const;
  int DayOfWeek() const;
  // Set the PC's date ("mm-dd-yyyy") and time ("hh:mm:ss"); false when the
  // text is not a valid date or time.
  bool SetToday(std::string_view text);
  bool SetNow(std::string_view text);

  std::string CommandTail() const { return CommandTailOf(args_); }

  // The line printer on the first parallel port.
  void PrinterText(std::string_view text);
  void PrinterLine(std::string_view text);
  // A value beyond the single range prints as the single conversion makes
  // it (infinite), never through an out-of-range cast.
  void PrinterNumber(double value, bool single = true) {
    PrinterText((single ? NumberTextSingle(value) : NumberText(value)) + " ");
  }

  // Program control: none of these returns.
  [[noreturn]] void EndProgram(int status = 0);
  // Hands over to the host executable at path (resolved by the caller).
  [[noreturn]] void ExecProgram(const std::string& host_path);
  // The fault report: the message and "Hit any key to return to system" on
  // the screen, a key, then the end; detail goes to standard error only.
  // A reason, where one is known, is one line of our own between the two.
  [[noreturn]] void Fault(std::string_view message, std::string_view detail = {},
                          std::string_view reason = {});

  Pc& pc() { return pc_; }
  Screen& screen() { return pc_.screen; }

 private:
  void PutGlyph(std::uint8_t ch);
  void NewLine();
  void ScrollUp();
  void BackOneCell();
  // Types a paste into the line being read; false when the line's length
  // cap cut it.
  bool TypePaste(std::string_view paste, std::string& line);
  // Blank cells take the colours without the blink.
  std::uint8_t Attribute() const { return PcAttribute(fg_ & 15, bg_); }

  Pc& pc_;
  std::vector<std::string> args_;
  int fg_ = 7;
  int bg_ = 0;
  // A text that ends in column 80 of the last row leaves the cursor there;
  // the next character wraps first, so the last cell never scrolls the screen.
  bool wrap_pending_ = false;
  std::optional<std::uint8_t> pending_scan_;
};

}  // namespace cv3
