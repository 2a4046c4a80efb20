// The calculator's function screens, run on the headless machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calc/algebra.h"
#include "calc/base.h"
#include "calc/degrad.h"
#include "calc/trig.h"
#include "frame/showtims.h"
#include "tests/common/recording_display.h"
#include "toolkit/headless_run.h"
#include "toolkit/input.h"
#include "toolkit/printer.h"

namespace cv3 {
namespace {

using ScreenFunction = void (*)(Machine&);
using Kind = RunEnd::Kind;

constexpr std::string_view kNotReady = "The printer is not ready. Please check it.";

// Gives the 1-based column on an 80-column row. A 10-character text starts at (80 - 10) / 2 + 1 =
// 36. With an odd length the division rounds down, so a 19-character title starts at 31 and has 30
// blanks before it and 31 after. Text must fit in 80 characters.
int CentreColumn(std::string_view text) { return (80 - static_cast<int>(text.size())) / 2 + 1; }

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Text centred on row as Center writes it.
::testing::AssertionResult Centred(const Screen& screen, int row, std::string_view text) {
  // Reads just the cells the text should fill, so characters to the left or right of it go
  // unnoticed. Tests that care about leftovers add a BlankInside check or read one cell more.
  const std::string shown = screen.Text(row, CentreColumn(text), static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << screen.RowText(row)
                                       << "\", not \"" << text << "\" centred";
}

// Columns 11-69 of the rows, inside every window of these screens.
bool BlankInside(const Screen& screen, int first_row, int last_row) {
  // Both end rows are included. The borders in columns 10 and 70 are left out, since they would
  // never compare as blank.
  for (int row = first_row; row <= last_row; ++row) {
    if (screen.Text(row, 11, 59) != Blanks(59)) return false;
  }
  return true;
}

// Two seconds as the PC counts them: 36 clock ticks, 1978 ms.
::testing::AssertionResult HeldTwoSeconds(std::int64_t elapsed_ms) {
  // A clock tick is about 55 ms, so the range accepts 36 to 38 ticks (about 1977 to 2087 ms) and
  // rejects 35 (about 1922 ms). A pause cut short by a key therefore fails the check.
  if (elapsed_ms >= 1970 && elapsed_ms < 2100) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << elapsed_ms << " ms passed";
}

// Changes the printer status alone and leaves the other options at their defaults, so a run
// differs from the ordinary ones just in the printer check.
HeadlessOptions PrinterOff() {
  HeadlessOptions o;
  o.printer_status = 0;
  return o;
}

// What is left of a run once its machine is gone. The final screen cannot show a message that was
// erased again, so held keeps earlier screens too, and the tests take the last of them as the one
// that stood during the pause.
struct RecordedRun {
  Screen screen;
  std::vector<Screen> held;
  int waits = 0;
  RunEnd end;
  std::string printed;
  std::int64_t elapsed_ms = 0;
};

// Does the work of RunHeadless on a machine whose display also records. Use it when a test needs a
// passing message or the number of waits; the final screen and the print-out alone do not need it.
RecordedRun RunRecorded(Script script, ScreenFunction screen_function) {
  RecordingMachine rec(std::move(script));
  Machine& m = rec.m;
  RecordedRun run;
  // RunToEnd turns the way the screen stopped into a value: returning, running out of script and a
  // fault all come back here, so the copies below are made in each case.
  run.end = RunToEnd([&] { screen_function(m); });
  run.screen = rec.pc.screen;
  run.held = rec.display.held;
  run.waits = rec.display.waits;
  run.printed = rec.printer.output;
  // The clock reading itself is taken as the elapsed time, which relies on the machine's clock
  // starting at zero.
  run.elapsed_ms = rec.clock.MonotonicMs();
  return run;
}

// The Script comes back by value, so a test can chain the answer keys straight after the entry.
Script Entry(std::string_view text) { return Script().Type(text).Enter(); }

// ---------------------------------------------------------------- Standard

TEST(StandardCalculator, ShowsTheResultLineCentredAndAsksForAPrintOut) {
  // The script stops after the entry, which freezes the screen at its question. The tests here
  // rely on this: kScriptEnd means the screen still wanted input, kExit that it returned by
  // itself.
  auto r = RunHeadless(Entry("2+3*4"), StandardCalculator);
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);  // waiting at the question
  EXPECT_TRUE(Centred(r.screen, 3, "Standard Calculator"));
  EXPECT_TRUE(Centred(r.screen, 5, "What are the numbers to calculate?"));
  EXPECT_EQ(r.Text(7, 12, 5), "2+3*4");
  EXPECT_TRUE(Centred(r.screen, 10, "The result is:"));
  EXPECT_TRUE(Centred(r.screen, 11, "2+3*4 = 14"));
  EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
  // The cursor must be left just behind the question, where the answer is expected.
  EXPECT_EQ(r.screen.cursor_row, 13);
  EXPECT_EQ(r.screen.cursor_col, 65);
  // Opposite corners of the window, in columns 10 and 70. Checking these two cells pins its size,
  // here rows 4 to 15.
  EXPECT_EQ(r.Char(4, 10), 213);
  EXPECT_EQ(r.Char(15, 70), 190);
  // Column 36 is the first cell of the centred 10-character result line, so this is the colour of
  // the result and not of the window around it.
  EXPECT_EQ(r.Attr(11, 36), 0x1E);
  EXPECT_EQ(r.Row(25), kBannerText);
  EXPECT_EQ(r.printed, "");
}

TEST(StandardCalculator, YesPrintsTheLineAndAnEmptyLineThenWaitsForAnyKey) {
  auto r = RunRecorded(Entry("2+3*4").Key('y'), StandardCalculator);
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  // Each printed line ends in a carriage return and a line feed; the second pair is the empty
  // line.
  EXPECT_EQ(r.printed, "2+3*4 = 14\r\n\r\n");
  EXPECT_TRUE(BlankInside(r.screen, 11, 12));
  EXPECT_TRUE(Centred(r.screen, 13, "Press any key to continue."));
  // The wait blocks: it does not poll the keyboard over and over.
  EXPECT_LT(r.waits, 50);

  // The key is taken, a new cycle begins, and an empty entry ends the screen.
  auto after = RunHeadless(Entry("2+3*4").Key('y').Key('q').Enter(), StandardCalculator);
  // Had q stayed in the keyboard buffer, the next entry would have been "q" instead of empty, and
  // the screen would not have returned.
  EXPECT_EQ(after.end.kind, Kind::kExit);
  EXPECT_EQ(after.printed, "2+3*4 = 14\r\n\r\n");
}

// The answer is a single key, so Enter and an arrow key count as "no" just as n does.
TEST(StandardCalculator, AnyOtherAnswerStartsANewCycleAtOnce) {
  struct Case {
    const char* name;
    Script answer;
  };
  const Case kCases[] = {{"n", Script().Key('n')},
                         {"N", Script().Key('N')},
                         {"Enter", Script().Enter()},
                         {"Right arrow", Script().Right()}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script script = Entry("2+3*4");
    // Appends the answer's steps to the entry, which lets the table hold ready-made scripts of
    // different kinds of key.
    for (const auto& step : c.answer.steps) script.steps.push_back(step);
    auto r = RunHeadless(script, StandardCalculator);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_EQ(r.printed, "");
    // The machine's clock has not moved, so no message was held between the answer and the new
    // cycle.
    EXPECT_EQ(r.elapsed_ms, 0);
    // A fresh screen waits for the next entry: no result, no continue prompt.
    EXPECT_TRUE(Centred(r.screen, 5, "What are the numbers to calculate?"));
    EXPECT_TRUE(BlankInside(r.screen, 7, 13));
  }
}

TEST(StandardCalculator, NegativeResultShowsTheValueAloneWithoutAQuestion) {
  auto r = RunHeadless(Entry("2-5"), StandardCalculator);
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(r.screen, 10, "The result is:"));
  // Columns 11 to 36: 22 blanks, then the value with a blank on each side, so the minus stands in
  // column 34. The next check covers columns 37 to 69. Together they span the inside of the window
  // and prove that "2-5 =" is not shown.
  EXPECT_EQ(r.Text(11, 11, 26), Blanks(22) + " -3 ");
  EXPECT_EQ(r.Text(11, 37, 33), Blanks(33));
  EXPECT_TRUE(Centred(r.screen, 13, "Press any key to continue."));

  // y here is just the key that continues: nothing is printed.
  auto after = RunHeadless(Entry("2-5").Key('y').Enter(), StandardCalculator);
  // After y only an Enter follows. It arrives as an empty entry and ends the screen, which shows
  // that y was used up by the prompt.
  EXPECT_EQ(after.end.kind, Kind::kExit);
  EXPECT_EQ(after.printed, "");
}

// The boundary between the two layouts: zero must get the full line and the question, not the bare
// value that a negative result gets.
TEST(StandardCalculator, ZeroCountsAsNonNegative) {
  auto r = RunHeadless(Entry("0"), StandardCalculator);
  EXPECT_TRUE(Centred(r.screen, 11, "0 = 0"));
  EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
}

// Builds a sum of n ones, 2n - 1 characters long and with the value n, so one number sets both the
// length and the result. For n below 1 it still gives "1".
std::string Ones(int n) {
  std::string s = "1";
  for (int i = 1; i < n; ++i) s += "+1";
  return s;
}

TEST(StandardCalculator, ResultLinesOfUpToFortyCharactersAreShown) {
  auto shown = RunHeadless(Entry(Ones(18)), StandardCalculator);
  // 35 characters of entry, 3 for " = " and 2 for "18" make 40. One more term adds two characters,
  // so the refused case below has 42.
  EXPECT_TRUE(Centred(shown.screen, 11, Ones(18) + " = 18"));  // exactly 40
  EXPECT_TRUE(Centred(shown.screen, 13, kAskComputation));

  constexpr std::string_view kTooLong = "The equation is too long.  Please break it down.";
  auto refused = RunRecorded(Entry(Ones(19)), StandardCalculator);  // 42
  // back() on an empty vector is undefined, so the test must stop here if no screen was held.
  ASSERT_FALSE(refused.held.empty());
  const Screen& message = refused.held.back();
  EXPECT_TRUE(Centred(message, 16, kTooLong));
  // The heading is already drawn when the length is refused, but the result line and the question
  // are not. This differs from the evaluator's errors, which come before the heading.
  EXPECT_TRUE(Centred(message, 10, "The result is:"));
  EXPECT_TRUE(BlankInside(message, 11, 13));
  EXPECT_TRUE(HeldTwoSeconds(refused.elapsed_ms));
  // Then a new cycle: the entry is lost and the message gone.
  EXPECT_EQ(refused.end.kind, Kind::kScriptEnd);
  EXPECT_EQ(refused.screen.RowText(16), Blanks(80));
  EXPECT_TRUE(BlankInside(refused.screen, 7, 7));
}

// Each message must be up during the pause and gone afterwards. The messages sit on different
// rows, and the syntax help takes two of them, hence a list for each entry.
TEST(StandardCalculator, ErrorCodesShowTheirMessagesForTwoSeconds) {
  struct Message {
    int row;
    std::string_view text;
  };
  struct Case {
    const char* entry;
    std::vector<Message> messages;
  };
  const Case kCases[] = {
      {"5+", {{9, "Missing number."}}},
      {"(2", {{9, "Unbalanced parentheses."}}},
      {"1/0", {{9, "Division by zero."}}},
      // Blanks between quotes reach the evaluator; it finds nothing in them.
      {"\"   \"", {{6, "Syntax: Numeric Expression"}, {7, "Example: 2+3*4"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    auto r = RunRecorded(Entry(c.entry), StandardCalculator);
    // A failure here leaves the whole test, not just this case, because the checks below need a
    // held screen.
    ASSERT_FALSE(r.held.empty());
    for (const Message& message : c.messages) {
      EXPECT_TRUE(Centred(r.held.back(), message.row, message.text));
      // Looks for the text anywhere inside the window on that row, so a remainder that is no
      // longer centred would also be caught.
      EXPECT_EQ(r.screen.Text(message.row, 11, 59).find(message.text), std::string::npos);
    }
    EXPECT_FALSE(Centred(r.held.back(), 10, "The result is:"));
    EXPECT_TRUE(HeldTwoSeconds(r.elapsed_ms));
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_TRUE(Centred(r.screen, 5, "What are the numbers to calculate?"));
  }
}

TEST(StandardCalculator, AKeyEndsTheMessageEarlyAndIsTheNextEntry) {
  auto r = RunHeadless(Entry("5+").Type("7").Enter(), StandardCalculator);
  // The key must not be swallowed by the pause: "7" cuts it short and is then read as the first
  // character of the next entry. If it were lost, the Enter alone would end the screen.
  EXPECT_LT(r.elapsed_ms, 1970);
  EXPECT_TRUE(Centred(r.screen, 11, "7 = 7"));
}

TEST(StandardCalculator, AnEmptyEntryClearsTheScreenAndReturns) {
  // An entry of blanks counts as empty. Blanks in quotes do not; they reach the evaluator and get
  // the syntax help.
  for (const char* entry : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + entry + "\"");
    bool mouse_shown = false;
    auto r = RunHeadless(Entry(entry), [&](Machine& m) {
      StandardCalculator(m);
      // The mouse has to be read here, while the machine exists and after the screen has returned.
      // If the screen stopped in any other way this line would be skipped and the flag would stay
      // false.
      mouse_shown = m.pc.mouse.visible();
    });
    EXPECT_EQ(r.end.kind, Kind::kExit);
    EXPECT_TRUE(mouse_shown);
    // All 25 rows are checked, so the banner on row 25 must be gone as well.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.Row(row), Blanks(80)) << row;
  }
}

// ---------------------------------------------------------------- Fraction

TEST(FractionConverter, ShowsTheQuotientFromColumn29) {
  struct Case {
    const char* numerator;
    const char* denominator;
    std::string_view value;
  };
  // A positive value keeps a blank where a minus would stand, and no zero is written before the
  // point: " .75" against "-.75". Repeating and long fractions stop at seven digits.
  constexpr Case kCases[] = {
      {"3", "4", " .75"}, {"1", "3", " .3333333"}, {"22", "7", " 3.142857"}, {"-3", "4", "-.75"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.numerator) + "/" + c.denominator);
    auto r = RunHeadless(Entry(c.numerator).Type(c.denominator).Enter(), FractionConverter);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    // The prompts are padded to the same 23 characters, so both end in column 51.
    EXPECT_EQ(r.Text(5, 29, 23), "Enter the numerator:   ");
    EXPECT_EQ(r.Text(6, 29, 23), "Enter the denominator: ");
    const std::string line = "The value is: " + std::string(c.value) + " ";
    // The line already ends in the blank that follows a number. The extra cell beyond it must be
    // blank too, so stray characters after the value make the check fail.
    EXPECT_EQ(r.Text(8, 29, static_cast<int>(line.size()) + 1), line + " ");
    EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
    EXPECT_EQ(r.Char(3, 10), 213);
    EXPECT_EQ(r.Char(10, 70), 190);
    EXPECT_EQ(r.printed, "");
  }
}

TEST(FractionConverter, YesPrintsTheFractionWithItsValue) {
  struct Case {
    const char* numerator;
    const char* denominator;
    std::string_view printed;
  };
  // A positive numerator or quotient has a blank in the sign place. A positive denominator has
  // none in front but a second blank behind, so "4  " and "-4 " are equally wide and the equals
  // sign stays in the seventh position in all three cases.
  constexpr Case kCases[] = {{"3", "4", " 3/4  = .75 .\r\n\r\n"},
                             {"-3", "-4", "-3/-4 = .75 .\r\n\r\n"},
                             {"3", "-4", " 3/-4 =-.75 .\r\n\r\n"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.numerator) + "/" + c.denominator);
    auto r =
        RunHeadless(Entry(c.numerator).Type(c.denominator).Enter().Key('Y'), FractionConverter);
    EXPECT_EQ(r.printed, c.printed);
    // The prompt stands on row 12, not on row 13 where the question was. The blank checks around
    // it show that the question has been erased.
    EXPECT_TRUE(Centred(r.screen, 12, "Press ENTER to continue."));
    EXPECT_TRUE(BlankInside(r.screen, 11, 11));
    EXPECT_TRUE(BlankInside(r.screen, 13, 13));
  }
}

// Here the prompt asks for Enter and means it: x and Esc are dropped and the screen stays. The
// standard screen and the angle screens accept any key at this point.
TEST(FractionConverter, AfterAPrintOutOnlyEnterContinues) {
  auto waiting =
      RunHeadless(Entry("3").Type("4").Enter().Key('y').Key('x').Esc(), FractionConverter);
  EXPECT_EQ(waiting.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(waiting.screen, 12, "Press ENTER to continue."));

  auto next =
      RunHeadless(Entry("3").Type("4").Enter().Key('y').Key('x').Enter(), FractionConverter);
  EXPECT_EQ(next.end.kind, Kind::kScriptEnd);  // a new cycle asks again
  EXPECT_EQ(next.Text(5, 29, 23), "Enter the numerator:   ");
  EXPECT_EQ(next.Row(12).find("Press"), std::string::npos);
}

TEST(FractionConverter, AnyOtherKeyStartsANewCycleWithoutPrinting) {
  auto r = RunHeadless(Entry("3").Type("4").Enter().Key('n'), FractionConverter);
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(r.Text(5, 29, 23), "Enter the numerator:   ");
  // The 14 cells are those of "The value is: ", so the old result must have been cleared before
  // the prompts came back.
  EXPECT_EQ(r.Text(8, 29, 14), Blanks(14));
}

// ---------------------------------------------------------------- Bases

TEST(BinaryText, FourDigitsForEveryHexDigit) {
  struct Case {
    std::int32_t number;
    std::string_view binary;
  };
  // Leading zeros stay within the first hex digit: 5 gives 0101, and 16, which is hex 10, gives
  // 0001 0000. Zero still gives one group. Negative numbers appear in 32-bit two's complement, so
  // -10 is FFFFFFF6 and ends in 0110. The lowest value is written as a subtraction because
  // 2147483648 does not fit the 32-bit type.
  constexpr Case kCases[] = {
      {0, "0000"},
      {5, "0101"},
      {10, "1010"},
      {16, "00010000"},
      {255, "11111111"},
      {-1, "11111111111111111111111111111111"},
      {-10, "11111111111111111111111111110110"},
      {2147483647, "01111111111111111111111111111111"},
      {-2147483647 - 1, "10000000000000000000000000000000"},
      {0x12345678, "00010010001101000101011001111000"},
  };
  for (const Case& c : kCases) EXPECT_EQ(BinaryText(c.number), c.binary) << c.number;
}

TEST(BaseConversions, ShowTheDigitsOnRow8FromColumn20) {
  struct Case {
    ScreenFunction screen;
    std::string_view title;
    const char* number;
    std::string_view line;
  };
  // The blank before a positive number is its sign place, so a negative one closes up to the word,
  // as in "of-1". Negative input is converted as an unsigned 32-bit pattern: -1 becomes eight F
  // digits in hex and 37777777777 in octal.
  const Case kCases[] = {
      {DecimalToHex, "Decimal To Hexadecimal Calculator", "255", "The hex value of 255 is: FF"},
      {DecimalToHex, "Decimal To Hexadecimal Calculator", "-1", "The hex value of-1 is: FFFFFFFF"},
      {DecimalToHex, "Decimal To Hexadecimal Calculator", "2147483647",
       "The hex value of 2147483647 is: 7FFFFFFF"},
      {DecimalToOctal, "Decimal To Octal Calculator", "255", "The octal value of 255 is: 377"},
      {DecimalToOctal, "Decimal To Octal Calculator", "-1", "The octal value of-1 is: 37777777777"},
      {DecimalToOctal, "Decimal To Octal Calculator", "2147483647",
       "The octal value of 2147483647 is: 17777777777"},
      {DecimalToBinary, "Decimal To Binary Calculator", "255",
       "The binary value of 255 is: 11111111"},
      {DecimalToBinary, "Decimal To Binary Calculator", "-1",
       "The binary value of-1 is: 11111111111111111111111111111111"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.title) + " " + c.number);
    auto r = RunHeadless(Entry(c.number), c.screen);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_TRUE(Centred(r.screen, 3, c.title));
    constexpr std::string_view kPrompt = "What is the base-10 number?  ";
    // The prompt has 29 characters and the entry is compared over 11 cells, together 40. Eleven
    // cells hold the longest 32-bit number, -2147483648, and the blanks show that nothing follows
    // a shorter one.
    EXPECT_EQ(r.Text(6, CentreColumn(kPrompt), 40),
              std::string(kPrompt) + c.number + Blanks(11 - static_cast<int>(strlen(c.number))));
    EXPECT_EQ(r.Text(8, 20, static_cast<int>(c.line.size()) + 1), std::string(c.line) + " ");
    EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
    EXPECT_EQ(r.Char(5, 10), 213);
    EXPECT_EQ(r.Char(10, 70), 190);
  }
}

TEST(BaseConversions, TheBinaryLineOfALargeNumberContinuesOnRow9) {
  auto r = RunHeadless(Entry("2147483647"), DecimalToBinary);
  const std::string digits = "0" + std::string(31, '1');
  // The words take 35 cells from column 20, which leaves room for 26 digits up to column 80. The
  // other 6 go to row 9 from column 1, outside the window. The 32 digits of -1 still fit on one
  // row, since that number itself is shorter.
  EXPECT_EQ(r.Text(8, 20, 61), "The binary value of 2147483647 is: " + digits.substr(0, 26));
  EXPECT_EQ(r.Text(9, 1, 7), digits.substr(26) + " ");
}

TEST(BaseConversions, OnlyTheAnswerYPrints) {
  struct Case {
    const char* name;
    ScreenFunction screen;
    Script answer;
    std::string_view printed;  // empty: nothing
  };
  // The hex and octal screens read a typed line: blanks around y and its case do not matter, but
  // "yes" is refused. The binary screen takes a single key, so its answers have no Enter.
  const Case kCases[] = {
      {"hex y Enter", DecimalToHex, Entry("y"), "The hex value of 255 is: FF\r\n\r\n"},
      {"hex Y Enter", DecimalToHex, Entry("Y"), "The hex value of 255 is: FF\r\n\r\n"},
      {"hex blanks y Enter", DecimalToHex, Entry("  y  "), "The hex value of 255 is: FF\r\n\r\n"},
      {"hex yes Enter", DecimalToHex, Entry("yes"), ""},
      {"hex n Enter", DecimalToHex, Entry("n"), ""},
      {"hex Enter", DecimalToHex, Entry(""), ""},
      {"octal y Enter", DecimalToOctal, Entry("y"), "The octal value of 255 is: 377\r\n\r\n"},
      {"octal yes Enter", DecimalToOctal, Entry("yes"), ""},
      {"binary y", DecimalToBinary, Script().Key('y'),
       "The binary value of 255 is: 11111111\r\n\r\n"},
      {"binary n", DecimalToBinary, Script().Key('n'), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script script = Entry("255");
    for (const auto& step : c.answer.steps) script.steps.push_back(step);
    auto r = RunHeadless(script, c.screen);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_EQ(r.printed, c.printed);
    if (c.printed.empty()) {
      // A new cycle, waiting for the next number.
      EXPECT_TRUE(BlankInside(r.screen, 8, 9));
      EXPECT_EQ(r.Row(12).find("Press"), std::string::npos);
    } else {
      EXPECT_TRUE(Centred(r.screen, 12, "Press ENTER to continue."));
      EXPECT_TRUE(BlankInside(r.screen, 11, 11));
      EXPECT_TRUE(BlankInside(r.screen, 13, 13));
    }
  }
}

TEST(BaseConversions, ThePrintedNumberKeepsAllItsDigits) {
  // Both ends of the 32-bit range, one per answer style. On paper the binary digits stay on one
  // line, unlike on the screen.
  auto r = RunHeadless(Entry("2147483647").Type("y").Enter(), DecimalToHex);
  EXPECT_EQ(r.printed, "The hex value of 2147483647 is: 7FFFFFFF\r\n\r\n");
  auto negative = RunHeadless(Entry("-2147483648").Key('y'), DecimalToBinary);
  EXPECT_EQ(negative.printed,
            "The binary value of-2147483648 is: 1" + std::string(31, '0') + "\r\n\r\n");
}

TEST(BaseConversions, AfterAPrintOutOnlyEnterContinues) {
  // The first y prints; the second y and the blank are ignored by the prompt.
  auto waiting = RunHeadless(Entry("10").Key('y').Key('y').Key(' '), DecimalToBinary);
  EXPECT_EQ(waiting.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(waiting.screen, 12, "Press ENTER to continue."));

  auto next = RunHeadless(Entry("10").Key('y').Key('y').Enter().Type("0").Enter(), DecimalToBinary);
  EXPECT_EQ(next.end.kind, Kind::kExit);
  // The line appears once, so the second y did not print it again. The 0 after Enter is a fresh
  // entry and ends the screen.
  EXPECT_EQ(next.printed, "The binary value of 10 is: 1010\r\n\r\n");
}

// ---------------------------------------------------------------- Functions

struct ShownCase {
  const char* name;
  ScreenFunction screen;
  std::string_view title;
  std::string_view prompt;
  const char* x;
  int row;
  std::string_view line;  // from column 20
  int second_row = 0;
  std::string_view second_line = {};
};

TEST(FunctionScreens, ShowTheirResultLinesFromColumn20) {
  constexpr std::string_view kValue = "What is the value?  ";
  // The exponent is worked out and shown in double precision, the others with up to seven digits.
  // Overflow and arguments outside the domain are no faults: they show Inf or NaN, and the screen
  // goes on to its question as usual.
  const ShownCase kCases[] = {
      {"atan 1", ArctangentCalculator, "Arctangent Calculator", kValue, "1", 8,
       "The result in radians is:  .7853982 ", 9, "The result in degrees is:  45 "},
      {"atan -1", ArctangentCalculator, "Arctangent Calculator", kValue, "-1", 8,
       "The result in radians is: -.7853982 ", 9, "The result in degrees is: -45 "},
      {"sin 90", SineCalculator, "Sine Calculator", kValue, "90", 9,
       "The result in degrees is:  1 "},
      // The angle is single precision with pi as 3.141593: sin 30 and cos 90
      // show the PC's figures, not .5 and 0.
      {"sin 30", SineCalculator, "Sine Calculator", kValue, "30", 9,
       "The result in degrees is:  .5000001 "},
      {"cos 180", CosineCalculator, "Cosine Calculator", kValue, "180", 9,
       "The result in degrees is: -1 "},
      {"cos 90", CosineCalculator, "Cosine Calculator", kValue, "90", 9,
       "The result in degrees is: -1.629207E-07 "},
      {"tan 45", TangentCalculator, "Tangent Calculator", kValue, "45", 9,
       "The result in degrees is:  1 "},
      {"e^1", ExponentCalculator, "Exponent Calculator",
       "What power do you wish to raise 'e' to?  ", "1", 8, "The result is:  2.718281828459045 "},
      {"e^100000", ExponentCalculator, "Exponent Calculator",
       "What power do you wish to raise 'e' to?  ", "100000", 8, "The result is:  Inf "},
      {"ln 10", LogarithmCalculator, "Logarithmic Calculator",
       "What natural logarithm do you want to display?  ", "10", 8, "The result is:  2.302585 "},
      {"ln -1", LogarithmCalculator, "Logarithmic Calculator",
       "What natural logarithm do you want to display?  ", "-1", 8, "The result is:  NaN "},
      {"sqrt 2", SquareRootCalculator, "Square Root Calculator", "What is the number?  ", "2", 8,
       "The square root of 2 is:  1.414214 "},
      {"sqrt 9", SquareRootCalculator, "Square Root Calculator", "What is the number?  ", "9", 8,
       "The square root of 9 is:  3 "},
      {"sqrt -4", SquareRootCalculator, "Square Root Calculator", "What is the number?  ", "-4", 8,
       "The square root of-4 is:  NaN "},
  };
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = RunHeadless(Entry(c.x), c.screen);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);  // waiting at the question
    EXPECT_TRUE(Centred(r.screen, 3, c.title));
    EXPECT_TRUE(Centred(r.screen, 6, c.prompt));
    // The prompt is centred together with its trailing blanks, and the entry begins right behind
    // it. "What is the value?  " has 20 characters, so it starts in column 31 and the entry in
    // column 51.
    EXPECT_EQ(r.Text(6, CentreColumn(c.prompt) + static_cast<int>(c.prompt.size()),
                     static_cast<int>(strlen(c.x))),
              c.x);
    EXPECT_EQ(r.Text(c.row, 20, static_cast<int>(c.line.size()) + 1), std::string(c.line) + " ");
    if (c.second_row != 0) {
      EXPECT_EQ(r.Text(c.second_row, 20, static_cast<int>(c.second_line.size()) + 1),
                std::string(c.second_line) + " ");
    } else {
      // With one result line, the other of rows 8 and 9 must stay empty: row 9 when the result is
      // on row 8, and the reverse.
      EXPECT_TRUE(BlankInside(r.screen, c.row == 8 ? 9 : 8, c.row == 8 ? 9 : 8));
    }
    EXPECT_EQ(r.Char(5, 10), 213);
    EXPECT_EQ(r.Char(10, 70), 190);
  }
}

TEST(FunctionScreens, AskTheirOwnQuestion) {
  struct Case {
    ScreenFunction screen;
    std::string_view question;
  };
  // The square root and tangent screens share their question with the standard, fraction and base
  // screens; the other five use a wording of their own.
  const Case kCases[] = {
      {ArctangentCalculator, kAskAnswer},  {CosineCalculator, kAskAnswer},
      {ExponentCalculator, kAskAnswer},    {LogarithmCalculator, kAskAnswer},
      {SineCalculator, kAskAnswer},        {SquareRootCalculator, kAskComputation},
      {TangentCalculator, kAskComputation}};
  for (const Case& c : kCases) {
    // 1 suits every screen in the table. An entry of 0 would end the screen before it asks
    // anything.
    auto r = RunHeadless(Entry("1"), c.screen);
    EXPECT_TRUE(Centred(r.screen, 13, c.question));
    EXPECT_EQ(r.screen.cursor_row, 13);
    EXPECT_EQ(r.screen.cursor_col, 65);
  }
}

TEST(FunctionScreens, PrintTheValuesTheyShow) {
  struct Case {
    const char* name;
    ScreenFunction screen;
    const char* x;
    Script answer;
    std::string_view printed;
  };
  // The print-out repeats the screen's lines, except for the logarithm, which names its argument
  // on paper but not on the screen. The square root is the one case whose answer needs Enter.
  const Case kCases[] = {
      {"atan 1", ArctangentCalculator, "1", Script().Key('y'),
       "The result in radians is:  .7853982 \r\nThe result in degrees is:  45 \r\n\r\n"},
      {"cos 180", CosineCalculator, "180", Script().Key('Y'),
       "The result in degrees is: -1 \r\n\r\n"},
      {"e^1", ExponentCalculator, "1", Script().Key('y'),
       "The result is:  2.718281828459045 \r\n\r\n"},
      {"ln 10", LogarithmCalculator, "10", Script().Key('y'),
       "The natural logarithm of 10 is 2.302585 \r\n\r\n"},
      {"sin 90", SineCalculator, "90", Script().Key('y'), "The result in degrees is:  1 \r\n\r\n"},
      {"sqrt 2", SquareRootCalculator, "2", Entry("y"),
       "The square root of 2 is:  1.414214 \r\n\r\n"},
      {"tan 45", TangentCalculator, "45", Script().Key('y'),
       "The result in degrees is:  1 \r\n\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script script = Entry(c.x);
    for (const auto& step : c.answer.steps) script.steps.push_back(step);
    auto r = RunHeadless(script, c.screen);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_TRUE(Centred(r.screen, 12, "Press ENTER to continue."));
    EXPECT_TRUE(BlankInside(r.screen, 11, 11));
    EXPECT_TRUE(BlankInside(r.screen, 13, 13));
  }
}

TEST(FunctionScreens, TheSquareRootScreenWantsATypedY) {
  // A single key is only the start of a typed line.
  auto key = RunHeadless(Entry("2").Key('y'), SquareRootCalculator);
  EXPECT_EQ(key.end.kind, Kind::kScriptEnd);
  EXPECT_EQ(key.printed, "");
  // The key is echoed at the cursor position of the question, which shows that it was taken as the
  // beginning of a line and not ignored.
  EXPECT_EQ(key.Char(13, 65), 'y');

  auto yes = RunHeadless(Entry("2").Type("yes").Enter(), SquareRootCalculator);
  EXPECT_EQ(yes.printed, "");
  EXPECT_TRUE(BlankInside(yes.screen, 8, 8));  // a new cycle
}

TEST(FunctionScreens, AnyOtherKeyStartsANewCycleWithoutPrinting) {
  // The square root screen is left out because a lone n there would just wait for Enter.
  for (ScreenFunction screen : {ArctangentCalculator, CosineCalculator, ExponentCalculator,
                                LogarithmCalculator, SineCalculator, TangentCalculator}) {
    auto r = RunHeadless(Entry("1").Key('n'), screen);
    EXPECT_EQ(r.printed, "");
    EXPECT_TRUE(BlankInside(r.screen, 8, 9));
    EXPECT_EQ(r.Row(12).find("Press"), std::string::npos);
  }
}

TEST(FunctionScreens, AfterAPrintOutOnlyEnterContinues) {
  // The second y and q are both ignored, so neither a repeated yes nor another letter gets past
  // the prompt.
  auto waiting = RunHeadless(Entry("10").Key('y').Key('y').Key('q'), LogarithmCalculator);
  EXPECT_TRUE(Centred(waiting.screen, 12, "Press ENTER to continue."));
  auto next =
      RunHeadless(Entry("10").Key('y').Key('q').Enter().Type("0").Enter(), LogarithmCalculator);
  // Enter opened a new cycle, and the 0 typed into it ended the screen.
  EXPECT_EQ(next.end.kind, Kind::kExit);
}

// ---------------------------------------------------------------- Angles

TEST(AngleConverters, ShowTheResultOnRow6FromColumn29) {
  struct Case {
    ScreenFunction screen;
    std::string_view prompt;
    const char* entry;
    std::string_view result;
  };
  constexpr std::string_view kDegrees = "Enter the number of degrees: ";
  constexpr std::string_view kRadians = "Enter the radian value: ";
  // Radians end in the blank that follows a number; degrees end directly in the PC's degree sign,
  // a single byte, so size() still counts screen cells. Because of single precision 1 radian shows
  // as 57.29577, while 3.141593 comes out as exactly 180.
  const Case kCases[] = {
      {DegreesToRadians, kDegrees, "60", "The radian value is:  1.047198 "},
      {DegreesToRadians, kDegrees, "180", "The radian value is:  3.141593 "},
      {DegreesToRadians, kDegrees, "-90", "The radian value is: -1.570796 "},
      {RadiansToDegrees, kRadians, "1", "The answer is:  57.29577\xF8"},
      {RadiansToDegrees, kRadians, "-1", "The answer is: -57.29577\xF8"},
      {RadiansToDegrees, kRadians, "3.141593", "The answer is:  180\xF8"},
      {RadiansToDegrees, kRadians, "0.5", "The answer is:  28.64789\xF8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    auto r = RunHeadless(Entry(c.entry), c.screen);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_EQ(r.Text(4, 29, static_cast<int>(c.prompt.size() + strlen(c.entry))),
              std::string(c.prompt) + c.entry);
    EXPECT_EQ(r.Text(6, 29, static_cast<int>(c.result.size()) + 1), std::string(c.result) + " ");
    EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
    EXPECT_EQ(r.Char(3, 10), 213);
    // The window closes at row 7, so the question on row 13 stands below it.
    EXPECT_EQ(r.Char(7, 70), 190);
  }
}

TEST(AngleConverters, PrintTheEntryWithItsResultThenWaitForAnyKey) {
  struct Case {
    ScreenFunction screen;
    const char* entry;
    std::string_view printed;
  };
  // On paper the degree sign is replaced by the word. The blank after the equals sign is again the
  // sign place, which a negative result fills: "= 1.047198" but "=-1.570796".
  const Case kCases[] = {
      {DegreesToRadians, "60", " 60 = 1.047198 radians.\r\n\r\n"},
      {DegreesToRadians, "-90", "-90 =-1.570796 radians.\r\n\r\n"},
      {RadiansToDegrees, "1", " 1 radians = 57.29577 degrees\r\n\r\n"},
      {RadiansToDegrees, "-1", "-1 radians =-57.29577 degrees\r\n\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    auto r = RunHeadless(Entry(c.entry).Key('y'), c.screen);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_TRUE(Centred(r.screen, 12, "Press any key to continue."));
    EXPECT_TRUE(BlankInside(r.screen, 11, 11));
    EXPECT_TRUE(BlankInside(r.screen, 13, 13));

    // Any key continues into a new cycle.
    auto next = RunHeadless(Entry(c.entry).Key('y').Key('q').Type("0").Enter(), c.screen);
    EXPECT_EQ(next.end.kind, Kind::kExit);
    EXPECT_EQ(next.printed, c.printed);
  }
  auto no = RunHeadless(Entry("60").Key('n'), DegreesToRadians);
  EXPECT_EQ(no.printed, "");
  EXPECT_EQ(no.Text(6, 29, 20), Blanks(20));
}

// ---------------------------------------------------------------- All screens

TEST(CalculatorScreens, EndingEntryReturnsToTheCaller) {
  struct Case {
    const char* name;
    ScreenFunction screen;
    Script script;
    bool shows_mouse;  // the base screens leave that to the start-up
  };
  // An empty entry ends the standard screen, a zero the others. The fraction screen accepts the
  // zero for either number, which also keeps it from dividing by zero. The last case checks that
  // leaving still works in a later cycle.
  const Case kCases[] = {
      {"standard", StandardCalculator, Script().Enter(), true},
      {"fraction numerator", FractionConverter, Entry("0"), true},
      {"fraction denominator", FractionConverter, Entry("5").Type("0").Enter(), true},
      {"hex", DecimalToHex, Entry("0"), false},
      {"octal", DecimalToOctal, Entry("0"), false},
      {"binary", DecimalToBinary, Entry("0"), false},
      {"arctangent", ArctangentCalculator, Entry("0"), true},
      {"cosine", CosineCalculator, Entry("0"), true},
      {"exponent", ExponentCalculator, Entry("0"), true},
      {"logarithm", LogarithmCalculator, Entry("0"), true},
      {"sine", SineCalculator, Entry("0"), true},
      {"square root", SquareRootCalculator, Entry("0"), true},
      {"tangent", TangentCalculator, Entry("0"), true},
      {"degrees", DegreesToRadians, Entry("0"), true},
      {"radians", RadiansToDegrees, Entry("0"), true},
      {"radians after a cycle", RadiansToDegrees, Entry("1").Key('n').Type("0").Enter(), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of what is expected, so the check below fails if the screen never
    // returns and the flag is never set.
    bool returned = false, mouse_shown = !c.shows_mouse;
    auto r = RunHeadless(c.script, [&](Machine& m) {
      // The mouse is switched on first. A base screen that returns with it hidden must therefore
      // have hidden it itself and left it so.
      MouseOn(m);
      c.screen(m);
      returned = true;
      mouse_shown = m.pc.mouse.visible();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(r.end.kind, Kind::kExit);
    EXPECT_EQ(mouse_shown, c.shows_mouse);
  }
}

TEST(CalculatorScreens, ANotReadyPrinterIsReportedAndThePrintStillTried) {
  struct Case {
    const char* name;
    ScreenFunction screen;
    Script script;
  };
  // Covers both ways of answering, by a single key and by a typed line, with a script that ends at
  // the moment of printing.
  const Case kCases[] = {
      {"standard", StandardCalculator, Entry("2+3*4").Key('y')},
      {"fraction", FractionConverter, Entry("3").Type("4").Enter().Key('y')},
      {"hex", DecimalToHex, Entry("255").Type("y").Enter()},
      {"square root", SquareRootCalculator, Entry("2").Type("y").Enter()},
      {"degrees", DegreesToRadians, Entry("60").Key('y')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = RunHeadless(c.script, c.screen, PrinterOff());
    EXPECT_EQ(r.end.kind, Kind::kFault);  // the print was tried and failed
    EXPECT_EQ(r.printed, "");
    // The message is 42 characters long, so its centred place would be column 20. It stands one
    // column to the left, in 19, which is why Centred cannot be used here.
    EXPECT_EQ(r.Text(4, 19, static_cast<int>(kNotReady.size())), kNotReady);
    EXPECT_EQ(r.Char(3, 10), 213);
    // The fault comes after the pause: the message is held for its full two seconds before the
    // print is tried.
    EXPECT_TRUE(HeldTwoSeconds(r.elapsed_ms));
  }
}

}  // namespace
}  // namespace cv3
