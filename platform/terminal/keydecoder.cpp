#include "platform/terminal/keydecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/terminal/glyphs.h"

// Decoding works token by token on the pending bytes: a plain byte, a UTF-8
// character, or an escape sequence. A token that more bytes could still change
// is left pending, so the events never depend on how the input was split
// between Feed calls; only Expire decides that a cut-off token is final.
//
// Choices where terminals disagree or the input is ambiguous:
// - CSI row;col R is taken as a cursor position report, never as F3 with
//   modifiers (old xterm's Shift-F3 form): the reply that ends the input drain
//   must not be lost. CSI R with fewer parameters is still F3.
// - At Expire, ESC [ or ESC O alone is Alt+'[' or Alt+'O' (what those keys
//   send); any longer cut-off sequence is given up as one Esc key and the rest
//   of it is dropped, so its bytes never reach the program as typed keys.
// - A byte that cannot belong to a sequence (a control byte, say) ends it: the
//   bytes so far are dropped and the byte counts as itself.
// - Legacy X10 mouse reports (CSI M b x y) are decoded. Their release names no
//   button, so it is reported as a release of all three; the mouse only counts
//   the releases of buttons it saw down.
// - The NUL byte (Ctrl+@, Ctrl+Space on most terminals) is the PC's Ctrl+2 key,
//   code 0 with scan 3.
// - A bracketed paste (CSI 200 ~ ... CSI 201 ~) is one event, never keys: its
//   text is kept apart for the line input. A paste whose end never comes ends
//   at Expire with what it had.

namespace cv3 {

namespace {

using Events = std::vector<InputEvent>;

constexpr std::uint8_t kEsc = 0x1b;
// A CSI or SS3 sequence whose final byte does not come within this many bytes
// is garbage: it is swallowed to its end, and only its start is kept pending,
// so no input grows memory.
constexpr std::size_t kMaxSequence = 64;
constexpr std::uint8_t kNulScan = 3;  // the PC's code 0 key (Ctrl+2)
constexpr std::string_view kPasteBegin = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// kitty keyboard protocol key codes.
constexpr int kKittyLeftAlt = 57443;
constexpr int kKittyRightAlt = 57449;
constexpr int kKittyKeypadFirst = 57399;  // KP_0
constexpr int kKittyKeypadLast = 57427;   // KP_BEGIN
// Private-use codes: lock keys, F13 and up, media and modifier keys.
constexpr int kKittyPrivateFirst = 57344;
constexpr int kKittyPrivateLast = 63743;
constexpr std::uint8_t kKittyCapsLock = 64;  // modifier bit (parameter less one)

std::uint8_t At(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool IsParamByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2f; }
bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7e; }

// Modifier bits from an xterm/kitty modifier parameter (1 + bits). Only shift,
// Alt and Ctrl are kept: super, hyper, meta and the lock states mean nothing
// to a PC program, and a set Num Lock must not turn every key into another.
std::uint8_t ModBits(int param) {
  return param >= 1 ? static_cast<std::uint8_t>((param - 1) & 7) : 0;
}

// The CP437 code typed as a Unicode character, 0 when the PC has none. Every
// character of the code page can be typed (σ gives E5h, ß E1h, ╬ CEh), but
// not the pictures of codes 1-31: they would arrive as control keys (the
// section sign, CP437 21, as Ctrl+U).
std::uint8_t ToCp437(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7e) return static_cast<std::uint8_t>(cp);
  if (cp < 0x80) return 0;
  const std::uint8_t code = UnicodeToCp437(cp);
  return code >= 0x7f ? code : 0;
}

char32_t UpperCase(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0xe0 && cp <= 0xfe && cp != 0xf7) return cp - 0x20;     // Latin-1 letters
  if (cp >= 0x3b1 && cp <= 0x3c9 && cp != 0x3c2) return cp - 0x20;  // Greek letters
  return cp;
}

// A key by its PC character code.
void EmitCode(std::uint8_t ch, std::uint8_t mods, bool repeat, Events& out) {
  InputEvent e = KeyEvent(ch, 0, mods);
  e.repeat = repeat;
  out.push_back(e);
}

void EmitChar(char32_t cp, std::uint8_t mods, bool repeat, Events& out) {
  if (const std::uint8_t ch = ToCp437(cp)) EmitCode(ch, mods, repeat, out);
}

void EmitScan(std::uint8_t scan, std::uint8_t mods, bool repeat, Events& out) {
  if (mods & kModCtrl) {
    // The PC gives Ctrl with the horizontal arrows codes of their own.
    if (scan == scan::kLeft) scan = scan::kCtrlLeft;
    if (scan == scan::kRight) scan = scan::kCtrlRight;
  }
  InputEvent e = KeyEvent(0, scan, mods);
  e.repeat = repeat;
  out.push_back(e);
}

// A byte below 128 (not Esc) as the PC key it stands for.
InputEvent ByteKey(std::uint8_t b) {
  switch (b) {
    case 0:
      return KeyEvent(0, kNulScan);
    case '\n':
    case '\r':
      return KeyEvent(13);
    case 0x7f:
    case 0x08:
      return KeyEvent(8);
    default:
      return KeyEvent(b);
  }
}

struct Utf8 {
  std::size_t used = 0;  // 0: cut off, more bytes may complete it
  char32_t cp = 0;
  bool ok = false;  // false: invalid, drop `used` bytes
};

// Decodes the UTF-8 character at s[i]. Invalid input is dropped a maximal
// well-formed prefix at a time, so the byte that broke it is looked at again.
Utf8 DecodeUtf8(std::string_view s, std::size_t i, bool at_end) {
  const std::uint8_t lead = At(s, i);
  std::size_t len = 0;
  char32_t cp = 0;
  std::uint8_t lo = 0x80, hi = 0xbf;  // range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    len = 2;
    cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    len = 3;
    cp = lead & 0x0f;
    if (lead == 0xe0) lo = 0xa0;  // overlong
    if (lead == 0xed) hi = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    len = 4;
    cp = lead & 0x07;
    if (lead == 0xf0) lo = 0x90;  // overlong
    if (lead == 0xf4) hi = 0x8f;  // beyond U+10FFFF
  } else {
    return {1, 0, false};
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k == s.size()) return at_end ? Utf8{k, 0, false} : Utf8{};
    const std::uint8_t c = At(s, i + k);
    if (c < lo || c > hi) return {k, 0, false};
    lo = 0x80;
    hi = 0xbf;
    cp = (cp << 6) | (c & 0x3f);
  }
  return {len, cp, true};
}

// The parameters of a CSI or SS3 sequence: an optional private marker
// ('<' '=' '>' '?'), then fields separated by ';', each of values separated
// by ':'. A missing value reads as the caller's default. The values of all
// fields lie in one array, in order, which keeps this small on the read
// path's stack: a sequence is at most kMaxSequence bytes and every value past
// the first takes a separator byte, so kMaxSequence values always hold one.
class Params {
 public:
  bool Parse(std::string_view text) {
    std::size_t i = 0;
    if (!text.empty() && text[0] >= '<' && text[0] <= '?') marker_ = text[i++];
    if (i == text.size()) return true;
    if (!AddValue(true)) return false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      int& v = values_[total_ - 1];
      if (c >= '0' && c <= '9') {
        if (v < 0) v = 0;
        v = v > kBig / 10 ? kBig : v * 10 + (c - '0');
      } else if (c == ':') {
        if (size(count_ - 1) == kMaxValues || !AddValue(false)) return false;
      } else if (c == ';') {
        if (count_ == kMaxFields || !AddValue(true)) return false;
      } else {
        return false;  // a marker in the middle
      }
    }
    return true;
  }

  char marker() const { return marker_; }
  int count() const { return count_; }
  int size(int field) const { return field < count_ ? ends_[field] - Start(field) : 0; }
  int Get(int field, int value, int fallback) const {
    if (field >= count_ || value >= size(field)) return fallback;
    const int v = values_[static_cast<std::size_t>(Start(field) + value)];
    return v < 0 ? fallback : v;
  }

 private:
  static constexpr int kMaxFields = 8;
  static constexpr int kMaxValues = 32;  // in one field
  static constexpr int kBig = 10000000;  // numbers saturate here

  int Start(int field) const { return field == 0 ? 0 : ends_[field - 1]; }

  // A missing value, as the first of a new field or the next of the last.
  bool AddValue(bool new_field) {
    if (total_ == values_.size()) return false;  // only a text longer than any sequence
    values_[total_++] = -1;
    if (new_field) ++count_;
    ends_[count_ - 1] = total_;
    return true;
  }

  char marker_ = 0;
  std::uint8_t count_ = 0;
  std::uint8_t total_ = 0;
  std::array<std::uint8_t, kMaxFields> ends_{};  // one past each field's last value
  // Only the first total_ are ever read.
  std::array<int, kMaxSequence> values_;
};

// The kitty event type: press when absent or 1, repeat 2, release 3. Returns
// false when the event carries no key.
bool KeyStroke(int event, bool& repeat) {
  repeat = event == 2;
  return event == 1 || event == 2;
}

// Keys of CSI n ~ (xterm, VT220, rxvt, Linux console).
std::uint8_t TildeScan(int code) {
  switch (code) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(scan::kF1 + (code - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(scan::kF1 + 5 + (code - 17));
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

// Keys of CSI/SS3 with a letter final.
std::uint8_t LetterScan(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final_byte - 'P'));
    default:
      return 0;
  }
}

// rxvt's arrows with a modifier: CSI a..d (shift), SS3 a..d (Ctrl).
std::uint8_t RxvtArrowScan(std::uint8_t final_byte) {
  return final_byte >= 'a' && final_byte <= 'd' ? LetterScan(final_byte - 0x20) : 0;
}

// Ctrl with a character key as the PC delivers it; false when the PC has no
// control code for it (the key then goes on as the character with Ctrl).
bool ControlKey(char32_t cp, std::uint8_t mods, bool repeat, Events& out) {
  InputEvent e;
  if (cp >= 'a' && cp <= 'z') {
    e = KeyEvent(static_cast<std::uint8_t>(cp - 'a' + 1), 0, mods);
  } else if (cp >= 'A' && cp <= 'Z') {
    e = KeyEvent(static_cast<std::uint8_t>(cp - 'A' + 1), 0, mods);
  } else {
    switch (cp) {
      case '[':
        e = KeyEvent(27, 0, mods);
        break;
      case '\\':
        e = KeyEvent(28, 0, mods);
        break;
      case ']':
        e = KeyEvent(29, 0, mods);
        break;
      case '6':
      case '^':
        e = KeyEvent(30, 0, mods);
        break;
      case '-':
      case '_':
        e = KeyEvent(31, 0, mods);
        break;
      case '2':
      case '@':
        e = KeyEvent(0, kNulScan, mods);
        break;
      default:
        return false;
    }
  }
  e.repeat = repeat;
  out.push_back(e);
  return true;
}

// A key given by its Unicode code (kitty CSI u, xterm's CSI 27;mods;code ~).
// text: the kitty report's associated text field, when there is one.
void CodeKey(int code, int shifted, const Params* text, int raw_mods, bool repeat, Events& out) {
  const std::uint8_t mods = static_cast<std::uint8_t>(raw_mods & 7);
  const bool shift = (raw_mods & kModShift) != 0;
  switch (code) {
    case 13:
      EmitCode(13, mods, repeat, out);
      return;
    case 8:
    case 127:
      EmitCode(8, mods, repeat, out);
      return;
    case 27:
      EmitCode(27, mods, repeat, out);
      return;
    case 9:
      if (shift) {
        EmitScan(scan::kShiftTab, mods, repeat, out);
      } else {
        EmitCode(9, mods, repeat, out);
      }
      return;
    default:
      break;
  }
  if ((raw_mods & kModCtrl) && ControlKey(static_cast<char32_t>(code), mods, repeat, out)) return;
  if (text != nullptr) {
    // The text is what the layout types (shift and all): it decides.
    for (int k = 0; k < text->size(2); ++k) {
      const int cp = text->Get(2, k, 0);
      if (cp > 0) EmitChar(static_cast<char32_t>(cp), mods, repeat, out);
    }
    return;
  }
  char32_t cp = static_cast<char32_t>(code);
  if (shift && shifted > 0) {
    cp = static_cast<char32_t>(shifted);
  } else if (shift != ((raw_mods & kKittyCapsLock) != 0)) {
    cp = UpperCase(cp);
  }
  EmitChar(cp, mods, repeat, out);
}

// kitty's keypad keys KP_0 .. KP_BEGIN: the PC keypad's characters and
// navigation keys (KP_BEGIN, the unshifted 5, gives nothing).
void KeypadKey(int code, std::uint8_t mods, bool repeat, Events& out) {
  struct Pad {
    std::uint8_t ch;
    std::uint8_t scan;
  };
  static constexpr std::array<Pad, kKittyKeypadLast - kKittyKeypadFirst + 1> kPad = {{
      {'0', 0},        {'1', 0},         {'2', 0},         {'3', 0},         {'4', 0},
      {'5', 0},        {'6', 0},         {'7', 0},         {'8', 0},         {'9', 0},
      {'.', 0},        {'/', 0},         {'*', 0},         {'-', 0},         {'+', 0},
      {13, 0},         {'=', 0},         {',', 0},         {0, scan::kLeft}, {0, scan::kRight},
      {0, scan::kUp},  {0, scan::kDown}, {0, scan::kPgUp}, {0, scan::kPgDn}, {0, scan::kHome},
      {0, scan::kEnd}, {0, scan::kIns},  {0, scan::kDel},  {0, 0},
  }};
  const Pad pad = kPad[static_cast<std::size_t>(code - kKittyKeypadFirst)];
  if (pad.ch != 0) {
    EmitCode(pad.ch, mods, repeat, out);
  } else if (pad.scan != 0) {
    EmitScan(pad.scan, mods, repeat, out);
  }
}

// CSI code[:shifted[:base]] ; mods[:event] ; text u
void KittyKey(const Params& p, Events& out) {
  const int code = p.Get(0, 0, 0);
  const int mods_param = p.Get(1, 0, 1);
  const int event = p.Get(1, 1, 1);
  if (code == kKittyLeftAlt || code == kKittyRightAlt) {
    // Older kitty keeps the Alt bit on the Alt key's own release: the event
    // type alone tells press from release.
    if (event == 1) out.push_back(EventOf(EventType::kAltPress));
    if (event == 3) out.push_back(EventOf(EventType::kAltRelease));
    return;
  }
  bool repeat = false;
  if (!KeyStroke(event, repeat)) return;
  const int raw_mods = mods_param >= 1 ? mods_param - 1 : 0;
  if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) {
    KeypadKey(code, ModBits(mods_param), repeat, out);
    return;
  }
  if (code >= kKittyPrivateFirst && code <= kKittyPrivateLast) return;
  bool has_text = false;
  for (int k = 0; k < p.size(2); ++k) has_text = has_text || p.Get(2, k, 0) > 0;
  CodeKey(code, p.Get(0, 1, 0), has_text ? &p : nullptr, raw_mods, repeat, out);
}

void EmitMouse(MouseAction action, std::uint8_t button, int col, int row, int bits, Events& out) {
  InputEvent e = MouseEvent(action, col, row, button);
  // Report bits 2, 3 and 4 are shift, Alt (meta) and Ctrl.
  e.mods = static_cast<std::uint8_t>((bits >> 2) & 7);
  out.push_back(e);
}

// CSI < b ; x ; y M (press, motion) or m (release).
void SgrMouse(const Params& p, std::uint8_t final_byte, Events& out) {
  if (p.count() != 3) return;
  const int b = p.Get(0, 0, -1);
  const int x = p.Get(1, 0, 0);
  const int y = p.Get(2, 0, 0);
  if (b < 0 || (b & ~63) != 0 || x < 1 || y < 1) return;  // 64 and up: wheel, extra buttons
  const auto button = static_cast<std::uint8_t>(b & 3);
  MouseAction action = MouseAction::kPress;
  if (final_byte == 'm') {
    action = MouseAction::kRelease;
  } else if (b & 32) {
    action = MouseAction::kMotion;
  }
  if (action != MouseAction::kMotion && button == 3) return;
  EmitMouse(action, button, x, y, b, out);
}

// CSI M Cb Cx Cy: the same report with each number as one byte plus 32.
void X10Mouse(std::uint8_t cb, std::uint8_t cx, std::uint8_t cy, Events& out) {
  if (cb < 32 || cx <= 32 || cy <= 32) return;
  const int b = cb - 32;
  const int col = cx - 32;
  const int row = cy - 32;
  if (b & (64 | 128)) return;  // wheel, extra buttons
  const auto button = static_cast<std::uint8_t>(b & 3);
  if (b & 32) {
    EmitMouse(MouseAction::kMotion, button, col, row, b, out);
  } else if (button == 3) {
    for (std::uint8_t k = 0; k < 3; ++k) EmitMouse(MouseAction::kRelease, k, col, row, b, out);
  } else {
    EmitMouse(MouseAction::kPress, button, col, row, b, out);
  }
}

// CSI ? mode ; setting $ y: the reply to DECRQM, the probe's question
// whether the terminal knows a mode.
void ModeReport(const Params& p, Events& out) {
  if (p.marker() != '?' || p.count() != 2) return;
  InputEvent e = EventOf(EventType::kModeReport);
  e.value = p.Get(0, 0, 0);
  e.setting = static_cast<std::uint8_t>(std::min(p.Get(1, 0, 0), 255));
  out.push_back(e);
}

// One Params for every kind of sequence, so the read path holds one.
void DispatchCsi(std::string_view body, std::uint8_t final_byte, Events& out) {
  std::size_t params_end = 0;
  while (params_end < body.size() && IsParamByte(At(body, params_end))) ++params_end;
  const bool mode_report = final_byte == 'y' && body.substr(params_end) == "$";
  // Other sequences with intermediate bytes are replies we never ask for.
  if (params_end != body.size() && !mode_report) return;
  Params p;
  if (!p.Parse(body.substr(0, params_end))) return;
  if (mode_report) {
    ModeReport(p, out);
    return;
  }

  if (p.marker() == '<') {
    if (final_byte == 'M' || final_byte == 'm') SgrMouse(p, final_byte, out);
    return;
  }
  if (p.marker() == '?') {
    if (final_byte == 'u') {
      InputEvent e = EventOf(EventType::kKittyFlags);
      e.value = p.Get(0, 0, 0);
      out.push_back(e);
    } else if (final_byte == 'c') {
      out.push_back(EventOf(EventType::kDeviceAttributes));
    }
    return;
  }
  if (p.marker() != 0) return;

  bool repeat = false;
  switch (final_byte) {
    case 'u':
      KittyKey(p, out);
      return;
    case '~': {
      const int code = p.Get(0, 0, 0);
      if (code == 27 && p.count() >= 3) {  // xterm modifyOtherKeys
        const int mods_param = p.Get(1, 0, 1);
        CodeKey(p.Get(2, 0, 0), 0, nullptr, mods_param >= 1 ? mods_param - 1 : 0, false, out);
        return;
      }
      // Unknown codes, the bracketed paste markers 200 and 201 among them,
      // are swallowed.
      const std::uint8_t s = TildeScan(code);
      if (s != 0 && KeyStroke(p.Get(1, 1, 1), repeat)) {
        EmitScan(s, ModBits(p.Get(1, 0, 1)), repeat, out);
      }
      return;
    }
    case '^':
    case '@': {  // rxvt: Ctrl, Ctrl+shift
      const std::uint8_t s = p.count() == 1 ? TildeScan(p.Get(0, 0, 0)) : 0;
      if (s != 0) EmitScan(s, final_byte == '^' ? kModCtrl : kModCtrl | kModShift, false, out);
      return;
    }
    case 'R':
      if (p.count() == 2) {
        InputEvent e = EventOf(EventType::kCursorReport);
        e.row = std::max(p.Get(0, 0, 1), 1);  // 0 is the default, as absent
        e.col = std::max(p.Get(1, 0, 1), 1);
        out.push_back(e);
        return;
      }
      break;
    case '$':  // rxvt's shifted keys, CSI n $ (DecodeCsi ends nothing else there)
      if (const std::uint8_t s = TildeScan(p.Get(0, 0, 0))) EmitScan(s, kModShift, false, out);
      return;
    case 'Z':
      EmitScan(scan::kShiftTab, static_cast<std::uint8_t>(kModShift | ModBits(p.Get(1, 0, 1))),
               false, out);
      return;
    case 'I':
    case 'O':
      if (p.count() == 0) {
        out.push_back(EventOf(final_byte == 'I' ? EventType::kFocusIn : EventType::kFocusOut));
      }
      return;
    default:
      break;
  }
  if (const std::uint8_t s = RxvtArrowScan(final_byte); s != 0 && p.count() == 0) {
    EmitScan(s, kModShift, false, out);
    return;
  }
  const std::uint8_t s = LetterScan(final_byte);
  if (s == 0) return;
  // CSI 1;mods[:event] X; old xterm sent the modifier alone, CSI mods X.
  const int mods_param = p.count() >= 2 ? p.Get(1, 0, 1) : p.Get(0, 0, 1);
  if (KeyStroke(p.Get(1, 1, 1), repeat)) EmitScan(s, ModBits(mods_param), repeat, out);
}

void DispatchSs3(std::string_view body, std::uint8_t final_byte, Events& out) {
  Params p;
  if (!p.Parse(body) || p.marker() != 0) return;
  // Some terminals put a modifier parameter into SS3 too: SS3 5 A, SS3 1;5 A.
  std::uint8_t mods = ModBits(p.count() >= 2 ? p.Get(p.count() - 1, 0, 1) : p.Get(0, 0, 1));
  if (std::uint8_t s = RxvtArrowScan(final_byte)) {
    EmitScan(s, static_cast<std::uint8_t>(mods | kModCtrl), false, out);
    return;
  }
  if (std::uint8_t s = LetterScan(final_byte)) {
    EmitScan(s, mods, false, out);
    return;
  }
  // The application keypad.
  if (final_byte == 'M') {
    out.push_back(KeyEvent(13, 0, mods));
  } else if (final_byte == 'X') {
    EmitChar(U'=', mods, false, out);
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    static constexpr std::string_view kKeypad = "*+,-./0123456789";
    EmitChar(static_cast<char32_t>(kKeypad[final_byte - 'j']), mods, false, out);
  }
}

// The sequence starting at s[start] (an ESC) was cut off at the end of s.
std::size_t CutOff(std::string_view s, std::size_t start, bool at_end, Events& out) {
  if (!at_end) return 0;
  if (s.size() == start + 2) {
    // ESC [ or ESC O and nothing more: that is Alt with the key.
    InputEvent e = KeyEvent(At(s, start + 1), 0, kModAlt);
    e.esc_prefixed = true;
    out.push_back(e);
  } else {
    out.push_back(KeyEvent(27));
  }
  return s.size();
}

// Past kMaxSequence bytes: swallows the rest of the sequence.
std::size_t SkipOverlong(std::string_view s, std::size_t j, std::size_t start, bool at_end,
                         Events& out) {
  for (; j < s.size(); ++j) {
    const std::uint8_t b = At(s, j);
    if (IsParamByte(b) || IsIntermediateByte(b)) continue;
    return IsFinalByte(b) ? j + 1 : j;
  }
  return CutOff(s, start, at_end, out);
}

// Rxvt ends its shifted keys with '$' (CSI 2 $), a byte that elsewhere is an
// intermediate; it is only taken as the end after a single plain number.
bool RxvtShifted(std::string_view params) {
  if (params.empty()) return false;
  for (char c : params) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// s[start] is ESC and s[start + 1] is '['. Offsets in s are counted from the
// token's start, so the length bound is the same however the token began.
std::size_t DecodeCsi(std::string_view s, std::size_t start, bool at_end, Events& out) {
  const std::size_t i = start + 2;
  if (i == s.size()) return CutOff(s, start, at_end, out);
  const std::uint8_t first = At(s, i);
  if (first == '[') {
    // Linux console F1..F5: CSI [ A .. CSI [ E.
    if (i + 1 == s.size()) return CutOff(s, start, at_end, out);
    const std::uint8_t f = At(s, i + 1);
    if (f >= 'A' && f <= 'E') {
      EmitScan(static_cast<std::uint8_t>(scan::kF1 + (f - 'A')), 0, false, out);
      return i + 2;
    }
    return IsFinalByte(f) ? i + 2 : i + 1;
  }
  if (first == 'M') {
    // Legacy mouse: three raw bytes follow.
    if (s.size() < i + 4) return CutOff(s, start, at_end, out);
    X10Mouse(At(s, i + 1), At(s, i + 2), At(s, i + 3), out);
    return i + 4;
  }
  for (std::size_t j = i;; ++j) {
    if (j > kMaxSequence) return SkipOverlong(s, j, start, at_end, out);
    if (j == s.size()) return CutOff(s, start, at_end, out);
    const std::uint8_t b = At(s, j);
    if (IsParamByte(b)) continue;
    if (IsIntermediateByte(b)) {
      if (b == '$' && RxvtShifted(s.substr(i, j - i))) {
        DispatchCsi(s.substr(i, j - i), b, out);
        return j + 1;
      }
      continue;
    }
    if (IsFinalByte(b)) {
      DispatchCsi(s.substr(i, j - i), b, out);
      return j + 1;
    }
    return j;
  }
}

// s[start] is ESC and s[start + 1] is 'O'.
std::size_t DecodeSs3(std::string_view s, std::size_t start, bool at_end, Events& out) {
  const std::size_t i = start + 2;
  for (std::size_t j = i;; ++j) {
    if (j > kMaxSequence) return SkipOverlong(s, j, start, at_end, out);
    if (j == s.size()) return CutOff(s, start, at_end, out);
    const std::uint8_t b = At(s, j);
    if (IsParamByte(b)) continue;
    if (IsFinalByte(b)) {
      DispatchSs3(s.substr(i, j - i), b, out);
      return j + 1;
    }
    return j;
  }
}

// Marks the keys decoded from out[first] on as reached with an Esc prefix. An
// Esc before anything that is not a key (a mouse report, say) was a key itself.
void ApplyEscPrefix(Events& out, std::size_t first) {
  bool any_key = false;
  for (std::size_t k = first; k < out.size(); ++k) {
    if (out[k].type != EventType::kKey) continue;
    out[k].mods |= kModAlt;
    out[k].esc_prefixed = true;
    any_key = true;
  }
  if (!any_key && out.size() > first)
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), KeyEvent(27));
}

// s starts with ESC ESC.
std::size_t DecodeEscEsc(std::string_view s, bool at_end, Events& out) {
  if (s.size() == 2) {
    if (!at_end) return 0;  // ESC ESC [ could still follow
    out.push_back(KeyEvent(27));
    return 1;
  }
  const std::uint8_t b = At(s, 2);
  if (b == '[' || b == 'O') {
    // Alt with a key that sends a sequence.
    const std::size_t first = out.size();
    const std::size_t used = b == '[' ? DecodeCsi(s, 1, false, out) : DecodeSs3(s, 1, false, out);
    if (used == 0) {
      if (!at_end) return 0;
      out.push_back(KeyEvent(27));  // the rest is cut off; it is decided on its own
      return 1;
    }
    ApplyEscPrefix(out, first);
    return used;
  }
  out.push_back(KeyEvent(27));  // the second Esc starts the next token
  return 1;
}

// s starts with ESC.
std::size_t DecodeEsc(std::string_view s, bool at_end, Events& out) {
  if (s.size() == 1) {
    if (!at_end) return 0;
    out.push_back(KeyEvent(27));
    return 1;
  }
  const std::uint8_t b = At(s, 1);
  if (b == '[') return DecodeCsi(s, 0, at_end, out);
  if (b == 'O') return DecodeSs3(s, 0, at_end, out);
  if (b == kEsc) return DecodeEscEsc(s, at_end, out);
  if (b < 0x80) {
    InputEvent e = ByteKey(b);
    e.mods |= kModAlt;
    e.esc_prefixed = true;
    out.push_back(e);
    return 2;
  }
  const Utf8 u = DecodeUtf8(s, 1, false);
  if (u.used == 0) {
    if (!at_end) return 0;
    out.push_back(KeyEvent(27));
    return 1;
  }
  if (!u.ok) {
    out.push_back(KeyEvent(27));
    return 1;
  }
  const std::size_t first = out.size();
  EmitChar(u.cp, kModAlt, false, out);
  if (out.size() > first) out.back().esc_prefixed = true;
  return 1 + u.used;
}

// Decodes the token at the start of s (not empty). Returns the bytes it used,
// or 0 when more bytes could still change it (never when at_end).
std::size_t DecodeToken(std::string_view s, bool at_end, Events& out) {
  const std::uint8_t b = At(s, 0);
  if (b == kEsc) return DecodeEsc(s, at_end, out);
  if (b < 0x80) {
    out.push_back(ByteKey(b));
    return 1;
  }
  const Utf8 u = DecodeUtf8(s, 0, at_end);
  if (u.used == 0) return 0;
  if (u.ok) EmitChar(u.cp, 0, false, out);
  return u.used;
}

}  // namespace

void KeyDecoder::AddPasteBytes(std::string_view bytes) {
  const std::size_t room = kMaxPasteBytes - std::min(paste_.size(), kMaxPasteBytes);
  paste_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void KeyDecoder::FinishPaste(std::vector<InputEvent>& out) {
  in_paste_ = false;
  const std::string_view s(paste_);
  std::string text;
  std::size_t i = 0;
  while (i < s.size()) {
    if (At(s, i) < 0x80) {
      // Control codes stay: the line input decides what a line end means.
      if (At(s, i) != 0x7f) text.push_back(s[i]);
      ++i;
      continue;
    }
    const Utf8 u = DecodeUtf8(s, i, true);
    if (u.ok) {
      if (const std::uint8_t c = ToCp437(u.cp)) text.push_back(static_cast<char>(c));
    }
    i += u.used;
  }
  paste_.clear();
  if (pastes_.size() >= kMaxPastesKept) pastes_.erase(pastes_.begin());
  InputEvent e = EventOf(EventType::kPaste);
  e.value = static_cast<int>(text.size());
  pastes_.push_back(std::move(text));
  out.push_back(e);
}

std::string KeyDecoder::TakePaste() {
  if (pastes_.empty()) return {};
  std::string text = std::move(pastes_.front());
  pastes_.erase(pastes_.begin());
  return text;
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  const std::string_view s(pending_);
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (in_paste_) {
      const std::size_t end = s.find(kPasteEnd, pos);
      if (end == std::string_view::npos) {
        // Keep back a tail that may be the start of the end marker.
        std::size_t keep = std::min(kPasteEnd.size() - 1, s.size() - pos);
        while (keep > 0 && s.substr(s.size() - keep) != kPasteEnd.substr(0, keep)) --keep;
        AddPasteBytes(s.substr(pos, s.size() - keep - pos));
        pos = s.size() - keep;
        break;
      }
      AddPasteBytes(s.substr(pos, end - pos));
      pos = end + kPasteEnd.size();
      FinishPaste(out);
      continue;
    }
    if (s.substr(pos, kPasteBegin.size()) == kPasteBegin) {
      in_paste_ = true;
      pos += kPasteBegin.size();
      continue;
    }
    const std::size_t used = DecodeToken(s.substr(pos), false, out);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
  // Only an overlong sequence being swallowed is pending beyond the bound; its
  // first bytes are enough to go on swallowing it.
  if (pending_.size() > kMaxSequence + 1) pending_.resize(kMaxSequence + 1);
}

void KeyDecoder::Expire(std::vector<InputEvent>& out) {
  if (in_paste_) {
    AddPasteBytes(pending_);
    pending_.clear();
    FinishPaste(out);
    return;
  }
  const std::string_view s(pending_);
  std::size_t pos = 0;
  while (pos < s.size()) pos += DecodeToken(s.substr(pos), true, out);
  pending_.clear();
}

}  // namespace cv3
