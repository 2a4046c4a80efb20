/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the events that come out, written as short
 * text, with the text a table expects. CheckCases runs each table entry whole, in two parts and
 * byte by byte, since a read may end anywhere inside a sequence. Those runs close with Expire,
 * because a trailing Esc or an unfinished sequence is settled there and not in Feed. Tests that
 * look at the state between calls drive a decoder by hand.
 */
#include "platform/terminal/keydecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/glyphs.h"

namespace cv3 {
namespace {

// One event as a short text: "K 13" (character key), "X 72 m5" (scan code and
// modifiers), "Mouse press 0 @10,3", "AltPress"...
std::string Show(const InputEvent& e) {
  std::string s;
  switch (e.type) {
    case EventType::kKey:
      s = e.ch != 0 ? "K " + std::to_string(e.ch) : "X " + std::to_string(e.scan);
      if (e.mods != 0) s += " m" + std::to_string(e.mods);
      // Kept apart from the Alt modifier: ESC s gives "K 115 m2 esc", while the kitty report of
      // the same key gives "K 115 m2".
      if (e.esc_prefixed) s += " esc";
      if (e.repeat) s += " rep";
      return s;
    case EventType::kMouse:
      s = e.action == MouseAction::kPress     ? "Mouse press "
          : e.action == MouseAction::kRelease ? "Mouse release "
                                              : "Mouse motion ";
      s += std::to_string(e.button) + " @" + std::to_string(e.col) + "," + std::to_string(e.row);
      if (e.mods != 0) s += " m" + std::to_string(e.mods);
      return s;
    case EventType::kAltPress:
      return "AltPress";
    case EventType::kAltRelease:
      return "AltRelease";
    case EventType::kFocusIn:
      return "FocusIn";
    case EventType::kFocusOut:
      return "FocusOut";
    case EventType::kCursorReport:
      return "Cursor " + std::to_string(e.row) + "," + std::to_string(e.col);
    case EventType::kKittyFlags:
      return "Flags " + std::to_string(e.value);
    case EventType::kDeviceAttributes:
      return "DA";
    case EventType::kModeReport:
      return "Mode " + std::to_string(e.value) + "=" + std::to_string(e.setting);
    case EventType::kPaste:
      return "Paste " + std::to_string(e.value);
  }
  return "?";
}

std::string Show(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    if (!s.empty()) s += ", ";
    s += Show(e);
  }
  return s;
}

// All of it in one Feed, then the Esc delay runs out.
std::string Decode(std::string_view bytes) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(bytes, out);
  d.Expire(out);
  EXPECT_FALSE(d.HasPending());
  return Show(out);
}

struct Case {
  std::string bytes;
  std::string events;
};

// Every case is also fed split at every byte position and a byte at a time.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Decode(c.bytes), c.events);
    // The bound is inclusive, so the three bytes of ESC [A are cut at 0, 1, 2 and 3. At both ends
    // one of the two Feed calls gets no bytes, which must change nothing.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      KeyDecoder d;
      std::vector<InputEvent> out;
      d.Feed(std::string_view(c.bytes).substr(0, cut), out);
      d.Feed(std::string_view(c.bytes).substr(cut), out);
      d.Expire(out);
      EXPECT_EQ(Show(out), c.events) << "split at " << cut;
    }
    KeyDecoder d;
    std::vector<InputEvent> out;
    // The view points at the loop's own copy of the byte, so the decoder has to store what it
    // needs of an unfinished sequence itself.
    for (char b : c.bytes) d.Feed(std::string_view(&b, 1), out);
    d.Expire(out);
    EXPECT_EQ(Show(out), c.events) << "byte by byte";
  }
}

// Separate from what follows because a hex escape takes in all hex digits after it: \x1ba in one
// literal would not be Esc and the letter a.
const std::string E = "\x1b";

TEST(KeyDecoder, PlainBytes) {
  CheckCases({
      {"aZ~ 0", "K 97, K 90, K 126, K 32, K 48"},
      {"\r\n\t", "K 13, K 13, K 9"},
      {"\x7f\x08", "K 8, K 8"},                                // Backspace both ways
      {"\x01\x03\x1a\x1c\x1f", "K 1, K 3, K 26, K 28, K 31"},  // Ctrl keys
      {std::string(1, '\0'), "X 3"},                           // Ctrl+2, the PC's code 0 key
  });
}

// A character that would land on a control code is dropped, since the program would take it for a
// Ctrl key. Broken input costs just the bad bytes: after a lone \xc3 the letter a still comes
// through, and a sequence cut off at the end vanishes at Expire.
TEST(KeyDecoder, Utf8ToCodePage437) {
  CheckCases({
      {"\xc3\xa9\xc2\xa3\xc3\xbc", "K 130, K 156, K 129"},  // é £ ü
      {"\xc3\x9f\xc3\x91\xc2\xbd\xc2\xb0\xc3\x89", "K 225, K 165, K 171, K 248, K 144"},
      {"\xc2\xa0", "K 255"},  // no-break space
      {"\xe2\x82\xac"
       "a",
       "K 97"},                  // € has no code: dropped
      {"\xc2\xa7\xc2\xb6", ""},  // § ¶ would be Ctrl-U/T
      {"\xf0\x9f\x98\x80"
       "b",
       "K 98"},  // emoji dropped whole
      {"\xc3"
       "a",
       "K 97"},  // broken sequence
      {"\xff\x80\xc0\xaf"
       "c",
       "K 99"},  // invalid and overlong bytes
      {"\xed\xa0\x80"
       "d",
       "K 100"},           // a surrogate
      {"x\xc3", "K 120"},  // cut off at the end
      // Beyond Latin-1: Greek, box drawing, mathematics and the house.
      {"\xcf\x83\xce\xb1\xc3\xb1\xce\xa3", "K 229, K 224, K 164, K 228"},  // σ α ñ Σ
      {"\xe2\x95\xac\xe2\x96\x91\xe2\x88\x9a\xe2\x89\xa4\xe2\x8c\x82",
       "K 206, K 176, K 251, K 243, K 127"},  // ╬ ░ √ ≤ ⌂
      {"\xe2\x98\xba\xe2\x99\xaa", ""},       // ☺ ♪ would be Ctrl-A and Ctrl-M
  });
}

// Every character the code page shows from 127 to 255 reaches the program
// as its code, typed (UTF-8), Alt-prefixed, in a kitty report by its code or
// by its text, and pasted.
TEST(KeyDecoder, EveryCodePageCharacterCanBeTyped) {
  // An int, because a std::uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 127; code <= 255; ++code) {
    SCOPED_TRACE(code);
    const char32_t cp = code == 255 ? U'\u00A0' : Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::string utf8;
    AppendUtf8(cp, utf8);
    const std::string k = "K " + std::to_string(code);
    EXPECT_EQ(Decode(utf8), k);
    EXPECT_EQ(Decode(E + utf8), k + " m2 esc");
    // The report holds the Unicode number in decimal: for code 130, é is U+00E9, so the bytes are
    // ESC [233u.
    EXPECT_EQ(Decode(E + "[" + std::to_string(cp) + "u"), k);
    EXPECT_EQ(Decode(E + "[0;1;" + std::to_string(cp) + "u"), k);
    KeyDecoder d;
    std::vector<InputEvent> out;
    // No Expire is needed: the end marker completes the paste.
    d.Feed(E + "[200~" + utf8 + E + "[201~", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(d.TakePaste(), std::string(1, static_cast<char>(code)));
  }
}

// The modifier parameter is one more than the bit mask of Shift 1, Alt 2 and Ctrl 4, so ESC [1;6D
// has 6 - 1 = 5, Shift and Ctrl. Ctrl with Left or Right also changes the scan code, 75 to 115 and
// 77 to 116, while Ctrl with Down keeps 80.
TEST(KeyDecoder, XtermKeys) {
  CheckCases({
      {E + "[A" + E + "[B" + E + "[C" + E + "[D", "X 72, X 80, X 77, X 75"},
      {E + "OA" + E + "OB" + E + "OC" + E + "OD", "X 72, X 80, X 77, X 75"},
      {E + "[H" + E + "OH" + E + "[1~" + E + "[7~", "X 71, X 71, X 71, X 71"},
      {E + "[F" + E + "OF" + E + "[4~" + E + "[8~", "X 79, X 79, X 79, X 79"},
      {E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~", "X 82, X 83, X 73, X 81"},
      {E + "OP" + E + "OQ" + E + "OR" + E + "OS", "X 59, X 60, X 61, X 62"},
      {E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~", "X 59, X 60, X 61, X 62"},
      {E + "[15~" + E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~",
       "X 63, X 64, X 65, X 66, X 67, X 68"},
      {E + "[23~" + E + "[24~", "X 133, X 134"},
      {E + "[1;2P" + E + "[1;5Q" + E + "[1;3S" + E + "[15;2~",
       "X 59 m1, X 60 m4, X 62 m2, X 63 m1"},
      {E + "[1;5D" + E + "[1;5C", "X 115 m4, X 116 m4"},  // Ctrl-Left, Ctrl-Right
      {E + "[1;6D" + E + "[1;3D", "X 115 m5, X 75 m2"},
      {E + "[1;2A" + E + "[1;8B" + E + "[3;5~", "X 72 m1, X 80 m7, X 83 m4"},
      {E + "[5D" + E + "O5C", "X 115 m4, X 116 m4"},  // older forms, modifier alone
      {E + "[Z", "X 15 m1"},                          // Shift-Tab
      {E + "OM" + E + "Ok" + E + "Op" + E + "Oy", "K 13, K 43, K 48, K 57"},  // keypad
      {E + "[27;5;13~" + E + "[27;2;33~", "K 13 m4, K 33 m1"},                // modifyOtherKeys
  });
}

// Here the last byte carries the modifier: $ is Shift, ^ is Ctrl and @ both. After ESC [[ exactly
// one more byte belongs to the sequence, so an unknown Z is swallowed and the q after it is a key.
TEST(KeyDecoder, LinuxConsoleAndRxvtKeys) {
  CheckCases({
      {E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E", "X 59, X 60, X 61, X 62, X 63"},
      {E + "[17~" + E + "[24~", "X 64, X 134"},
      {E + "[1~" + E + "[4~" + E + "[A" + E + "[D", "X 71, X 79, X 72, X 75"},
      {E + "[[Zq", "K 113"},  // unknown: swallowed
      {E + "[a" + E + "[d" + E + "Oc" + E + "Od", "X 72 m1, X 75 m1, X 116 m4, X 115 m4"},
      {E + "[3$" + E + "[5^" + E + "[2@", "X 83 m1, X 73 m4, X 82 m5"},
  });
}

// An Esc joins the key right after it as Alt. Of several before a letter the last one joins and
// the others are keys of their own, but ESC ESC [A is a single Alt+Up, and in ESC ESC [1;5D the
// prefix adds 2 to Ctrl's 4 for m6. A report is no key, so an Esc before it stands alone. At
// Expire a bare ESC [ is Alt+[, while a longer fragment leaves just the Esc.
TEST(KeyDecoder, EscPrefixedAlt) {
  CheckCases({
      {E + "s", "K 115 m2 esc"},
      {E + "S" + E + "1", "K 83 m2 esc, K 49 m2 esc"},
      {E + "\r" + E + "\x7f" + E + "\x01", "K 13 m2 esc, K 8 m2 esc, K 1 m2 esc"},
      {E + "\xc3\xa9", "K 130 m2 esc"},
      {E, "K 27"},
      {E + E, "K 27, K 27"},
      {E + E + "x", "K 27, K 120 m2 esc"},
      {E + E + E + "x", "K 27, K 27, K 120 m2 esc"},
      {E + E + "[A" + E + E + "OB", "X 72 m2 esc, X 80 m2 esc"},
      {E + E + "[1;5D", "X 115 m6 esc"},
      {E + E + "[I", "K 27, FocusIn"},  // an Esc, then a report
      {E + "[", "K 91 m2 esc"},         // Alt+[ alone
      {E + "O", "K 79 m2 esc"},
      {E + E + "[", "K 27, K 91 m2 esc"},
      {E + "[1;", "K 27"},  // a cut-off sequence
      {E + "[<0;5", "K 27"},
      {E + "\xc3", "K 27"},
      {E + "\x80"
           "a",
       "K 27, K 97"},
  });
}

// The first number packs the button in its low two bits with 4 for Shift, 16 for Ctrl and 32 for
// motion: 20 is 16 + 4 + 0, button 0 with m5. A final m means release. Legacy reports add 32 to
// each of three raw bytes, so \x22\x30\x25 is button 2 at 16,5. Their release code 3 names no
// button, so all three are released, button 1 too although it was not pressed here.
TEST(KeyDecoder, Mouse) {
  CheckCases({
      {E + "[<0;10;3M" + E + "[<32;11;3M" + E + "[<0;12;4m",
       "Mouse press 0 @10,3, Mouse motion 0 @11,3, Mouse release 0 @12,4"},
      {E + "[<1;1;1M" + E + "[<33;2;1M" + E + "[<1;2;1m",
       "Mouse press 1 @1,1, Mouse motion 1 @2,1, Mouse release 1 @2,1"},
      {E + "[<2;80;50M" + E + "[<34;79;50M" + E + "[<2;79;50m",
       "Mouse press 2 @80,50, Mouse motion 2 @79,50, Mouse release 2 @79,50"},
      {E + "[<35;7;8M", "Mouse motion 3 @7,8"},
      {E + "[<20;5;6M", "Mouse press 0 @5,6 m5"},                  // shift, ctrl
      {E + "[<64;5;6M" + E + "[<65;5;6M" + E + "[<128;1;1M", ""},  // wheel, extra buttons
      {E + "[<0;0;6M" + E + "[<0;5M" + E + "[<3;5;6M", ""},        // malformed
      {E + "[M !!" + E + "[M\x22\x30\x25" + E + "[M#\x30\x25",
       "Mouse press 0 @1,1, Mouse press 2 @16,5, Mouse release 0 @16,5, "
       "Mouse release 1 @16,5, Mouse release 2 @16,5"},  // legacy reports
      {E + "[M`!!a", "K 97"},                            // legacy wheel
  });
}

// ESC [...R is both a cursor report and F3, and the number of parameters decides: two make it a
// report, none or one make it the key, so ESC [2R is Shift+F3. A zero or missing coordinate counts
// as 1.
TEST(KeyDecoder, Replies) {
  CheckCases({
      {E + "[?31u" + E + "[?0u", "Flags 31, Flags 0"},
      {E + "[?62;22c" + E + "[?1;2c", "DA, DA"},
      {E + "[12;40R", "Cursor 12,40"},
      {E + "[1;5R", "Cursor 1,5"},  // not Ctrl-F3: the drain's reply wins
      {E + "[0;R", "Cursor 1,1"},
      {E + "[R" + E + "[2R", "X 61, X 61 m1"},
      {E + "[I" + E + "[O", "FocusIn, FocusOut"},
      {E + "[?2026;2$y" + E + "[?2026;0$y" + E + "[?1;4$y", "Mode 2026=2, Mode 2026=0, Mode 1=4"},
      {E + "[?2026$y" + E + "[2026;1$y" + E + "[?2026;1$p", ""},  // malformed, not DEC, not a reply
      {E + "[>1;4000;29c" + E + "[?1;2R", ""},                    // not asked for
  });
}

// The bound is on the length, not the value: 61 zeros and a 2 make 62 parameter bytes and still
// mean Insert, one zero more and the sequence is dropped. Dropping runs through the final byte, or
// the rest would turn up as typed keys. A control byte or a new Esc ends a sequence early and is
// then handled itself.
TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowedWhole) {
  CheckCases({
      {E + "[99~a" + E + "[1;5X" + E + "[?25hb" + E + "O5z", "K 97, K 98"},
      {E + "[200~hi" + E + "[201~", "Paste 2"},  // bracketed paste: one event
      {E + "[1;5\rx", "K 13, K 120"},            // a control byte ends the sequence
      {E + "[1" + E + "[A", "X 72"},
      {E + "[" + std::string(61, '0') + "2~", "X 82"},  // just within the bound
      {E + "[" + std::string(62, '0') + "2~z", "K 122"},
      {E + "[" + std::string(300, ';') + "Az", "K 122"},
      {E + "[" + std::string(100, '0') + "Az", "K 122"},
      {E + E + "[" + std::string(300, '1') + "~z", "K 122"},
      {E + "[" + std::string(200, '9') + "\x01", "K 1"},
      {E + "O" + std::string(100, '5') + "Az", "K 122"},
  });
}

// A report reads key:shifted;modifiers:event;text, where event 1 or none is a press, 2 a repeat
// and 3 a release. Releases of ordinary keys give nothing, but Alt's release is an event, and a
// repeat of Alt is ignored. Text, when given, decides the character: 61;2;43 is the = key giving a
// plus sign.
TEST(KeyDecoder, KittyKeys) {
  // Lock keys share the modifier number: 65 - 1 = 64 is Caps Lock and turns a into A with no
  // modifier shown, and 66 - 1 = 65 adds Shift, which cancels it back to a with m1. Num Lock's 128
  // is masked off, so 131 leaves 2, Alt.
  CheckCases({
      {E + "[57443;3u" + E + "[57443u", "AltPress, AltPress"},
      {E + "[57443;1:3u" + E + "[57443;3:3u", "AltRelease, AltRelease"},
      {E + "[57449;3u" + E + "[57449;3:2u" + E + "[57449;1:3u", "AltPress, AltRelease"},
      {E + "[57441;2u" + E + "[57442;5u" + E + "[57444;9u" + E + "[57447;1:3u", ""},
      {E + "[115;3u", "K 115 m2"},  // Alt+s
      {E + "[115;3:1u", "K 115 m2"},
      {E + "[97u" + E + "[97;1:3u", "K 97"},  // press, release
      {E + "[97;1:2u" + E + "[97;1:2u", "K 97 rep, K 97 rep"},
      {E + "[13u" + E + "[27u" + E + "[127u" + E + "[9u", "K 13, K 27, K 8, K 9"},
      {E + "[13;1:3u" + E + "[27;1:3u", ""},
      {E + "[9;2u" + E + "[13;5u", "X 15 m1, K 13 m4"},
      {E + "[61;2;43u", "K 43 m1"},  // '+' on a US layout
      {E + "[99;5u" + E + "[99;7u" + E + "[91;5u", "K 3 m4, K 3 m6, K 27 m4"},
      {E + "[50;5u" + E + "[49;5u", "X 3 m4, K 49 m4"},  // Ctrl+2 is the NUL key; Ctrl+1 none
      {E + "[97;2u" + E + "[97:65;2u" + E + "[233;2u", "K 65 m1, K 65 m1, K 144 m1"},
      {E + "[97;65u" + E + "[97;66u", "K 65, K 97 m1"},           // Caps Lock
      {E + "[97;129u" + E + "[97;131u", "K 97, K 97 m2"},         // Num Lock is not a modifier
      {E + "[0;1;229u" + E + "[101;1;101:769u", "K 134, K 101"},  // text only; a combining mark
      {E + "[8364u" + E + "[57376u" + E + "[57358u" + E + "[57428u", ""},  // no PC key
      {E + "[57399;129;48u" + E + "[57413u" + E + "[57414u" + E + "[57410u",
       "K 48, K 43, K 13, K 47"},
      {E + "[57417;5u" + E + "[57423u" + E + "[57426u" + E + "[57427u", "X 115 m4, X 71, X 83"},
      {E + "[1;1:3A" + E + "[1;1:2B" + E + "[1;5:1C" + E + "[5;1:3~" + E + "[6;1:2~",
       "X 80 rep, X 116 m4, X 81 rep"},
      {E + "[P" + E + "[13~" + E + "[1;2:3S", "X 59, X 61"},
  });
}

TEST(KeyDecoder, KittyTypingAnExpressionGivesExactlyItsCharacters) {
  const std::string shift_down = E + "[57441;2u";
  const std::string shift_up = E + "[57441;1:3u";
  // Types 2+3*4 as full press and release reports. The Shift reports and all releases must vanish,
  // leaving five characters.
  CheckCases({{E + "[50u" + E + "[50;1:3u" + shift_down + E + "[61;2;43u" + E + "[61;2:3u" +
                   shift_up + E + "[51u" + E + "[51;1:3u" + shift_down + E + "[56;2;42u" + E +
                   "[56;2:3u" + shift_up + E + "[52u" + E + "[52;1:3u",
               "K 50, K 43 m1, K 51, K 42 m1, K 52"}});
}

TEST(KeyDecoder, TrailingEscWaitsForExpire) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(E, out);
  EXPECT_EQ(Show(out), "");
  EXPECT_TRUE(d.HasPending());
  d.Feed("a", out);  // within the delay: Alt+a
  EXPECT_EQ(Show(out), "K 97 m2 esc");
  EXPECT_FALSE(d.HasPending());

  out.clear();
  d.Feed(E, out);
  d.Expire(out);  // the delay ran out: a real Esc, and the letter is plain
  d.Feed("a", out);
  EXPECT_EQ(Show(out), "K 27, K 97");

  out.clear();
  d.Feed(E + E, out);  // ESC ESC [ A would still be Alt+Up
  EXPECT_EQ(Show(out), "");
  // Still undecided: Expire here would give an Esc and Alt+[, while the coming A makes all four
  // bytes one key.
  d.Feed("[", out);
  EXPECT_EQ(Show(out), "");
  d.Feed("A", out);
  EXPECT_EQ(Show(out), "X 72 m2 esc");
  EXPECT_FALSE(d.HasPending());

  out.clear();
  d.Expire(out);  // nothing pending: nothing happens
  EXPECT_EQ(Show(out), "");
}

TEST(KeyDecoder, EndlessSequenceStaysBoundedAndIsSwallowed) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed(E + "[", out);
  const std::string digits(1000, '7');
  for (int k = 0; k < 1000; ++k) d.Feed(digits, out);
  // A million digits are far past the bound, yet the sequence stays open until its final byte, so
  // the ~ is swallowed and q is the first key.
  EXPECT_TRUE(d.HasPending());
  d.Feed("~q", out);
  EXPECT_EQ(Show(out), "K 113");
  EXPECT_FALSE(d.HasPending());
}

}  // namespace
}  // namespace cv3
