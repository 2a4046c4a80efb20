#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../launcher/suite_root.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

HeadlessResult RunCalc(Script script, const std::string& root = "/nonexistent-cv3-root",
                       std::vector<std::string> args = {}) {
  HeadlessOptions o;
  o.root = root;
  o.args = std::move(args);
  return RunHeadless(std::move(script), RunCalculator, o);
}

TEST(Calculator, StartsWithItsBar) {
  auto r = RunCalc(Script());
  EXPECT_EQ(r.Row(1).substr(0, 79),
            " Standard\xFF"
            "Calculator   Base\xFF"
            "Conversions   Trigonometric\xFF"
            "Calculator        Exit ");
  EXPECT_EQ(r.Attr(1, 1), 112);
  EXPECT_EQ(r.Text(25, 69, 12), "Version 3.10");
}

TEST(Calculator, ExitToConversionsHandsOverFromTheInstallDrive) {
  TempSuiteRoot root("C", {"cv3cl"});
  auto r = RunCalc(Script().AltPrefixed('x').Key('c'), root.path());
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kExec);
  EXPECT_EQ(r.end.path, root.path() + "/corv310/cv3cl");
  // The work area was wiped blue; the bar stays.
  EXPECT_EQ(r.Attr(12, 40) >> 4, 1);
  EXPECT_EQ(r.Attr(1, 2), 112);
}

TEST(Calculator, ExitToMainAndToDos) {
  TempSuiteRoot root("C", {"cv310"});
  auto main = RunCalc(Script().AltPrefixed('x').Key('m'), root.path());
  ASSERT_EQ(main.end.kind, RunEnd::Kind::kExec);
  EXPECT_EQ(main.end.path, root.path() + "/corv310/cv310");
  auto dos = RunCalc(Script().AltPrefixed('x').Key('d'), root.path());
  EXPECT_EQ(dos.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(dos.Attr(10, 10), 7);
}

TEST(Calculator, AConfigurationWithAColonGivesTwoColonsAndTheFault) {
  TempSuiteRoot root("C:", {"cv3cl"});
  auto r = RunCalc(Script().AltPrefixed('x').Key('c').Key(' '), root.path());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message.rfind("Path not found", 0), 0u) << r.end.message;
}

// The install drive comes from the user's table and leads nowhere: the fault
// names the table line to mend, on the screen and on standard error.
TEST(Calculator, AHandOverThroughATableDriveThatLeadsNowhereNamesItsLine) {
  TempSuiteRoot root("S", {"cv3cl"});
  const std::string table = root.path() + "/drives.cfg";
  std::ofstream(table) << "C: dir " << root.path() << "\nS: dir " << root.path() << "/moved ro\n";
  auto r = RunCalc(Script().AltPrefixed('x').Key('c').Key(' '), root.path());
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kFault);
  const std::string line = table + ", line 2: S: dir " + root.path() + "/moved ro";
  EXPECT_EQ(r.end.message, "Path not found: S:\\corv310\\cv3cl (the drive is " + line + ")");
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += r.Row(row);
  EXPECT_NE(screen.find("The drive is " + table.substr(0, 40)), std::string::npos) << screen;
}

TEST(Calculator, EscKeepsTheTitleForTheNextActivation) {
  // Alt+B opens Base Conversions; Esc; F10 opens on Base Conversions again and
  // Enter opens its drop-down there.
  auto r = RunCalc(Script().AltPrefixed('b').Esc().F10().Enter());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Text(3, 25, 11), "Hexadecimal");
  EXPECT_EQ(r.Attr(3, 26), 7);   // item 1 highlighted...
  EXPECT_EQ(r.Attr(3, 25), 12);  // ...with its hot letter
}

TEST(Calculator, AFunctionScreenRestartsWithTheFirstTitleCurrent) {
  // From the Trigonometric menu: Square Root, then 0 ends it; F10 and Enter
  // then open the first title's drop-down.
  auto r = RunCalc(Script().AltPrefixed('t').Key('q').Type("0\r").F10().Enter());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Text(3, 3, 19), "Standard Calculator");
}

TEST(Calculator, TheWholeRoadOfOneCalculation) {
  auto r = RunCalc(Script().AltPrefixed('s').Key('s').Type("2+3*4\r").Key('y'));
  EXPECT_EQ(r.printed, "2+3*4 = 14\r\n\r\n");
  EXPECT_NE(r.Row(13).find("Press any key to continue."), std::string::npos);
}

TEST(Calculator, FiftyRowsAndTheBannerStaysOnRow25) {
  auto r = RunCalc(Script(), "/nonexistent-cv3-root", {"50"});
  EXPECT_EQ(r.screen.rows(), 50);
  EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
}

}  // namespace
}  // namespace cv3
