// The conversions program and its conversion screen on the headless machine.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../launcher/suite_root.h"
#include "conversions/conversions.h"
#include "conversions/convert.h"
#include "conversions/units.h"
#include "tests/common/recording_display.h"
#include "toolkit/colors.h"
#include "toolkit/headless_run.h"
#include "toolkit/printer.h"

namespace cv3 {
namespace {

using Kind = RunEnd::Kind;

constexpr std::string_view kBar =
    " Length   Area   Volume   Weight   Temperature   Speed   Pressure   Energy Exit ";

int CentreColumn(std::string_view text) { return (80 - static_cast<int>(text.size())) / 2 + 1; }

::testing::AssertionResult Centred(const Screen& screen, int row, std::string_view text) {
  const std::string shown = screen.Text(row, CentreColumn(text), static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << screen.RowText(row)
                                       << "\", not \"" << text << "\" centred";
}

bool Blank(const Screen& screen, int row, int col, int len) {
  return screen.Text(row, col, len) == std::string(static_cast<std::size_t>(len), ' ');
}

struct RecordedRun {
  Screen screen;
  std::vector<Screen> held;
  RunEnd end;
  std::int64_t elapsed_ms = 0;
};

RecordedRun RunScreen(Script script, std::string_view category) {
  RecordingMachine rec(std::move(script));
  Machine& m = rec.m;
  RecordedRun run;
  const UnitCategory* chosen = nullptr;
  for (const UnitCategory& c : UnitCategories()) {
    if (c.title == category) chosen = &c;
  }
  if (chosen == nullptr) {
    ADD_FAILURE() << "no category " << category;
    return run;
  }
  run.end = RunToEnd([&] {
    UseTextColors(m);
    ConversionScreen(m, *chosen);
  });
  run.screen = rec.pc.screen;
  run.held = rec.display.held;
  run.elapsed_ms = rec.clock.MonotonicMs();
  return run;
}

HeadlessResult RunProgram(Script script, std::uint8_t printer_status = kPrnReady,
                          const std::string& root = "/nonexistent-cv3-root") {
  HeadlessOptions o;
  o.root = root;
  o.printer_status = printer_status;
  return RunHeadless(std::move(script), RunConversions, o);
}

// The Length screen from the program's bar: Alt+L, then 12 inches to
// centimetres (the fifth and the second unit of the list).
Script TwelveInches() {
  return Script()
      .AltPrefixed('l')
      .Type("12")
      .Enter()
      .Down()
      .Down()
      .Down()
      .Down()
      .Enter()
      .Down()
      .Enter();
}

TEST(Conversions, StartsWithItsBarAndTheSuiteFrame) {
  auto r = RunProgram(Script());
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  EXPECT_EQ(r.Row(1), kBar);
  EXPECT_EQ(r.Attr(1, 2), 112);
  EXPECT_EQ(r.Attr(1, 76), 112);
  EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
  EXPECT_EQ(r.Text(2, 1, 23), "Sunday, January 05 1992");
  // The titles are the categories of units, in their order.
  MenuTables tables;
  LoadConversionsMenus(tables);
  std::size_t at = 0;
  for (const UnitCategory& c : UnitCategories()) {
    at = kBar.find(c.title, at);
    EXPECT_NE(at, std::string_view::npos) << c.title;
  }
  for (int menu = 1; menu <= 8; ++menu) EXPECT_EQ(tables.counts[menu], 0) << menu;
  EXPECT_EQ(tables.counts[9], 5);
}

TEST(Conversions, TheSuiteSwitchesAndTheMouseOnTheBar) {
  HeadlessOptions o;
  o.args = {"50"};
  auto tall = RunHeadless(Script(), RunConversions, o);
  EXPECT_EQ(tall.screen.rows(), 50);
  EXPECT_EQ(tall.Text(25, 1, 11), "Corvane III");
  // A click on a title starts its screen; the screen hides the pointer.
  auto click = RunProgram(Script().Click(12, 1));
  EXPECT_TRUE(Centred(click.screen, 3, "Area Conversions"));
}

TEST(Conversions, AWholeConversionWithAPrintOut) {
  auto asked = RunProgram(TwelveInches());
  EXPECT_EQ(asked.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(asked.screen, 3, "Length Conversions"));
  EXPECT_EQ(asked.Text(6, 26, 6), "Value:");
  EXPECT_EQ(asked.Text(6, 34, 2), "12");
  EXPECT_TRUE(Centred(asked.screen, 9, "The result is:"));
  EXPECT_TRUE(Centred(asked.screen, 11, "12 inches = 30.48 centimetres"));
  EXPECT_TRUE(Centred(asked.screen, 13, kAskComputation));
  EXPECT_EQ(asked.Attr(11, 40), 0x1E);  // yellow on blue
  EXPECT_EQ(asked.printed, "");

  auto printed = RunProgram(TwelveInches().Key('y'));
  EXPECT_EQ(printed.printed, "12 inches = 30.48 centimetres\r\n\r\n");
  EXPECT_TRUE(Centred(printed.screen, 11, "12 inches = 30.48 centimetres"));
  EXPECT_TRUE(Blank(printed.screen, 13, 11, 59));
  EXPECT_TRUE(Centred(printed.screen, 15, "Press ENTER to continue."));

  // Keys other than Enter are passed over; Enter ends the screen and the
  // loop redraws the bar, with Length still the current title.
  auto done = RunProgram(TwelveInches().Key('y').Key('x').Key(' ').Enter());
  EXPECT_EQ(done.end.kind, Kind::kScriptEnd);
  EXPECT_EQ(done.Row(1), kBar);
  EXPECT_TRUE(Blank(done.screen, 11, 1, 80));
  EXPECT_TRUE(Blank(done.screen, 15, 1, 80));
  EXPECT_EQ(done.Text(25, 1, 11), "Corvane III");
  auto again = RunProgram(TwelveInches().Key('n').Enter().F10().Enter());
  EXPECT_TRUE(Centred(again.screen, 3, "Length Conversions"));
  EXPECT_EQ(again.printed, "");
}

TEST(Conversions, APrinterThatIsNotReadyIsReportedBeforeThePrint) {
  auto r = RunProgram(TwelveInches().Key('Y'), 0);
  // The message box replaced the window for two seconds; the print was tried
  // after it and failed.
  EXPECT_EQ(r.end.kind, Kind::kFault);
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(r.Text(4, 19, 42), "The printer is not ready. Please check it.");
  EXPECT_GE(r.elapsed_ms, 1970);
}

TEST(Conversions, TheListsOfferTheCategorysUnits) {
  // Alt+T, a value, and the first list open.
  auto from = RunProgram(Script().AltPrefixed('t').Type("98.6").Enter());
  const std::string row = from.Row(9);
  EXPECT_NE(row.find("Celsius"), std::string::npos) << row;
  EXPECT_NE(from.Row(10).find("Fahrenheit"), std::string::npos);
  EXPECT_NE(from.Row(12).find("Rankine"), std::string::npos);
  EXPECT_NE(from.Row(8).find("[From]"), std::string::npos);
  // Celsius, the current line, is highlighted.
  EXPECT_EQ(from.Attr(9, from.Row(9).find("Celsius") + 1), 112);

  auto to = RunProgram(Script().AltPrefixed('t').Type("98.6").Enter().Down().Enter());
  EXPECT_NE(to.Row(8).find("[From]"), std::string::npos);
  EXPECT_NE(to.Row(8).find("[To]"), std::string::npos);

  auto result = RunProgram(Script().AltPrefixed('t').Type("98.6").Enter().Down().Enter().Enter());
  EXPECT_TRUE(Centred(result.screen, 11, "98.6 Fahrenheit = 37 Celsius"));
  // A list longer than its window scrolls: the last of 14 volumes.
  auto volume =
      RunProgram(Script().AltPrefixed('v').Type("1").Enter().Extended(scan::kEnd).Enter().Enter());
  EXPECT_TRUE(Centred(volume.screen, 11, "1 cubic foot = 28316.846592 millilitres"));
}

TEST(Conversions, AValueThatIsNotANumberIsRefusedAndAskedAgain) {
  for (std::string_view typed : {"abc", "12abc", "1,5", "--3"}) {
    auto r = RunScreen(Script().Type(typed).Enter(), "Length");
    ASSERT_FALSE(r.held.empty()) << typed;
    EXPECT_TRUE(Centred(r.held.front(), 9, kNotANumber)) << typed;
    EXPECT_GE(r.elapsed_ms, 1970);
    EXPECT_LT(r.elapsed_ms, 2100);
    // Asked again: an empty field, no list, the message gone.
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_TRUE(Blank(r.screen, 6, 34, 20)) << typed;
    EXPECT_TRUE(Blank(r.screen, 9, 11, 59));
    EXPECT_EQ(r.screen.cursor_row, 6);
  }
  auto large = RunScreen(Script().Type("1e999").Enter(), "Length");
  ASSERT_FALSE(large.held.empty());
  EXPECT_TRUE(Centred(large.held.front(), 9, kTooLarge));
}

TEST(Conversions, ATemperatureBelowAbsoluteZeroIsRefused) {
  // -300, from Celsius.
  auto r = RunScreen(Script().Type("-300").Enter().Enter(), "Temperature");
  ASSERT_FALSE(r.held.empty());
  EXPECT_TRUE(Centred(r.held.front(), 9, kBelowAbsoluteZero));
  EXPECT_GE(r.elapsed_ms, 1970);
  EXPECT_TRUE(Blank(r.screen, 6, 34, 20));
  // -300 Fahrenheit is not below it; 15 digits of the offset's term
  // (255.372... K) are what the result keeps.
  auto f =
      RunScreen(Script().Type("-300").Enter().Down().Enter().Down().Down().Enter(), "Temperature");
  EXPECT_TRUE(f.held.empty());
  EXPECT_TRUE(Centred(f.screen, 11, "-300 Fahrenheit = 88.705555555556 kelvins"));
}

TEST(Conversions, AnEmptyValueEndsTheScreenAtOnce) {
  for (std::string_view typed : {"", "   "}) {
    auto r = RunScreen(Script().Type(typed).Enter(), "Energy");
    EXPECT_EQ(r.end.kind, Kind::kExit) << '"' << typed << '"';
    EXPECT_TRUE(r.held.empty());
    for (int row = 2; row <= 24; ++row) EXPECT_TRUE(Blank(r.screen, row, 1, 80)) << row;
    EXPECT_EQ(r.screen.At(12, 40).attr >> 4, 1);
  }
  // In the program the bar comes back at once and the next Alt opens on the
  // same title.
  auto p = RunProgram(Script().AltPrefixed('e').Enter().F10().Enter());
  EXPECT_TRUE(Centred(p.screen, 3, "Energy Conversions"));
}

TEST(Conversions, ALongResultLineIsSplitBehindItsSign) {
  // 12345.678 pounds per square inch in millimetres of mercury.
  auto r = RunScreen(Script()
                         .Type("12345.678")
                         .Enter()
                         .Down()
                         .Down()
                         .Down()
                         .Down()
                         .Enter()
                         .Down()
                         .Down()
                         .Down()
                         .Down()
                         .Down()
                         .Enter(),
                     "Pressure");
  EXPECT_TRUE(Centred(r.screen, 11, "12345.678 pounds per square inch ="));
  EXPECT_TRUE(Centred(r.screen, 12, "638455.814361087 millimetres of mercury"));
  EXPECT_TRUE(Centred(r.screen, 13, kAskComputation));
}

TEST(Conversions, TheExitsHandOver) {
  TempSuiteRoot root("C", {"cv3rc", "cv310"});
  auto calc = RunProgram(Script().AltPrefixed('x').Key('c'), kPrnReady, root.path());
  ASSERT_EQ(calc.end.kind, Kind::kExec);
  EXPECT_EQ(calc.end.path, root.path() + "/corv310/cv3rc");
  // As the calculator's exits: the work area blue, the bar kept.
  EXPECT_EQ(calc.Attr(12, 40) >> 4, 1);
  EXPECT_EQ(calc.Attr(1, 2), 112);
  auto main = RunProgram(Script().AltPrefixed('x').Key('m'), kPrnReady, root.path());
  ASSERT_EQ(main.end.kind, Kind::kExec);
  EXPECT_EQ(main.end.path, root.path() + "/corv310/cv310");
  auto dos = RunProgram(Script().AltPrefixed('x').Key('d'), kPrnReady, root.path());
  EXPECT_EQ(dos.end.kind, Kind::kExit);
  EXPECT_EQ(dos.Attr(10, 10), 7);
  // Esc on Exit, or its separator, starts nothing.
  auto esc = RunProgram(Script().AltPrefixed('x').Esc());
  EXPECT_EQ(esc.end.kind, Kind::kScriptEnd);
  EXPECT_EQ(esc.Row(1), kBar);
}

}  // namespace
}  // namespace cv3
