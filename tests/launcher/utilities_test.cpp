// The Utilities title of the main menu: the shared windows at work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/launcher.h"
#include "platform/pc/clock.h"
#include "platform/terminal/events.h"
#include "suite_root.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

// In hexadecimal the high digit is the background and the low one the foreground: 124 is 0x7C,
// light red on light grey; 0x70 is black on light grey; 0x1E is yellow on blue.
constexpr std::uint8_t kHot = 124, kLit = 0x70, kText = 0x1E;

// The options come by value and their root is always overwritten, so a caller sets only what else
// the run needs, such as a start time or a hook.
HeadlessResult RunMenu(Script script, const TempSuiteRoot& root, HeadlessOptions o = {}) {
  o.root = root.path();
  return RunHeadless(std::move(script), RunLauncher, o);
}

// The utility chosen from the title by its hot letter.
Script Utility(char letter) {
  // The hot letter need not be the first one: Set Date and Set Time both begin with S, so they
  // answer to d and t.
  return Script().AltPrefixed('u').Key(static_cast<std::uint8_t>(letter));
}

// The work area (rows 3-24; row 2 is the clock line) is as the menu left it.
void ExpectWorkAreaRestored(const HeadlessResult& r, const HeadlessResult& before) {
  for (int row = 3; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // The assertion leaves this helper at the first cell that differs, so a spoilt screen gives
      // one report instead of up to 22 x 80 = 1760. The calling test still goes on.
      ASSERT_EQ(r.screen.At(row, col), before.screen.At(row, col)) << row << "," << col;
    }
  }
}

TEST(Utilities, TheBarOffersTheTitleWithItsFourItems) {
  TempSuiteRoot root;
  const HeadlessResult bar = RunMenu(Script(), root);
  EXPECT_EQ(bar.Text(1, 1, 22), " Programs   Utilities ");
  EXPECT_EQ(bar.Text(1, 75, 6), " Exit ");

  const HeadlessResult menu = RunMenu(Script().AltPrefixed('u'), root);
  EXPECT_EQ(menu.Text(3, 14, 8), "Calendar");
  EXPECT_EQ(menu.Text(4, 14, 8), "Set Date");
  EXPECT_EQ(menu.Text(5, 14, 8), "Set Time");
  EXPECT_EQ(menu.Char(6, 14), 196);  // the separator
  EXPECT_EQ(menu.Text(7, 14, 9), "File List");
  EXPECT_EQ(menu.Attr(4, 18), kHot);  // D
  EXPECT_EQ(menu.Attr(5, 18), kHot);  // T
  EXPECT_EQ(menu.Attr(7, 14), kHot);  // F
}

// The calendar stands centred in the work area: rows 8-18, columns 25-55.
constexpr int kCalTop = 8, kCalLeft = 25;
// Month names differ in length, so a field of 20 columns is read from column 27 of row 9 and its
// blanks are cut off. The year has a fixed place, columns 49 to 52 of the same row.
std::string MonthShown(const HeadlessResult& r) {
  return std::string(Trim(r.Text(kCalTop + 1, kCalLeft + 2, 20), " "));
}
std::string YearShown(const HeadlessResult& r) { return r.Text(kCalTop + 1, kCalLeft + 24, 4); }
// Counts the highlighted cells in the six week rows, 12 to 17, between the side borders. A lit day
// takes two cells, so 2 means that today is in the month shown and 0 that it is not.
int LitCells(const HeadlessResult& r) {
  int lit = 0;
  for (int row = kCalTop + 4; row <= kCalTop + 9; ++row) {
    for (int col = kCalLeft + 1; col < kCalLeft + 30; ++col) lit += r.Attr(row, col) == kLit;
  }
  return lit;
}

TEST(Utilities, TheCalendarStepsThroughTheMonths) {
  TempSuiteRoot root;
  const HeadlessResult today = RunMenu(Utility('c'), root);
  EXPECT_EQ(MonthShown(today), "January");
  EXPECT_EQ(YearShown(today), "1992");
  // 5 January 1992, a Sunday, on the second week row.
  EXPECT_EQ(today.Text(kCalTop + 5, kCalLeft + 2, 2), "5 ");
  // January 1992 begins on a Wednesday, so the first week row, 12, ends with the 4th and Sunday
  // the 5th opens row 13 in the first day column.
  EXPECT_EQ(today.Attr(kCalTop + 5, kCalLeft + 2), kLit);
  EXPECT_EQ(LitCells(today), 2);
  EXPECT_EQ(today.Attr(kCalTop + 11, kCalLeft + 5), 0);  // the shadow

  // The lit count is 2 only where the month shown is that of the start date; January 1993 has 0,
  // because the year counts too. Each refused key sounds three tones, so the last case, with two
  // such keys, expects 6.
  const struct {
    const char* name;
    Script keys;
    DateTime start;
    const char* month;
    const char* year;
    int lit;
    std::size_t tones;
  } cases[] = {
      {"PgDn", Utility('c').Extended(scan::kPgDn), {1992, 1, 5, 10}, "February", "1992", 0, 0},
      {"Right", Utility('c').Right(), {1992, 1, 5, 10}, "February", "1992", 0, 0},
      {"PgUp", Utility('c').Extended(scan::kPgUp), {1992, 1, 5, 10}, "December", "1991", 0, 0},
      {"Left", Utility('c').Left(), {1992, 1, 5, 10}, "December", "1991", 0, 0},
      {"Home comes back to today",
       Utility('c').Extended(scan::kPgDn).Extended(scan::kPgDn).Extended(scan::kHome),
       {1992, 1, 5, 10},
       "January",
       "1992",
       2,
       0},
      {"a year on",
       Utility('c')
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right()
           .Right(),
       {1992, 1, 5, 10},
       "January",
       "1993",
       0,
       0},
      {"before January 1980 is refused",
       Utility('c').Extended(scan::kPgUp),
       {1980, 1, 5, 10},
       "January",
       "1980",
       2,
       3},
      {"after December 2999 is refused",
       Utility('c').Extended(scan::kPgDn),
       {2999, 12, 5, 10},
       "December",
       "2999",
       2,
       3},
      {"other keys are refused",
       Utility('c').Key('x').Down(),
       {1992, 1, 5, 10},
       "January",
       "1992",
       2,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessOptions o;
    // The clock starts in the case's own month, so one key is enough to step over the limit at
    // 1980 or 2999.
    o.start = c.start;
    const HeadlessResult r = RunMenu(c.keys, root, o);
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    EXPECT_EQ(MonthShown(r), c.month);
    EXPECT_EQ(YearShown(r), c.year);
    EXPECT_EQ(LitCells(r), c.lit);
    EXPECT_EQ(r.tones.size(), c.tones);
  }

  const HeadlessResult before = RunMenu(Script(), root);
  // The month is changed before Esc, so the work area must come back even after the calendar has
  // been redrawn.
  const HeadlessResult closed = RunMenu(Utility('c').Extended(scan::kPgDn).Esc(), root);
  EXPECT_EQ(closed.end.kind, RunEnd::Kind::kScriptEnd);
  ExpectWorkAreaRestored(closed, before);
}

TEST(Utilities, SetDateAndSetTimeShowOnTheClockLineAndAreKept) {
  TempSuiteRoot root;
  const std::string clock_file = root.path() + "/cv3clock.cfg";
  HeadlessOptions o;
  // The clock file lies in the throw-away root, and the runs below share these options, so what
  // one run saves is still on disk for the next.
  o.setup = [&](Machine& m) { m.pc.clock_file = clock_file; };
  const HeadlessResult before = RunMenu(Script(), root, o);

  // The plus key moves the date on by one day. The offset saved for it is in milliseconds: 24 x 60
  // x 60 x 1000 = 86400000.
  const HeadlessResult date = RunMenu(Utility('d').Key('+').Enter(), root, o);
  EXPECT_EQ(date.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(date.Text(2, 1, 23), "Monday, January 06 1992");
  ExpectWorkAreaRestored(date, before);
  // The suite's other programs read the offset at their start.
  EXPECT_EQ(LoadClockOffset(clock_file), 86400000);

  // Here the plus key adds an hour. The file still holds a day's offset from the run above, yet 5
  // January is expected: naming the file in the setup hook does not move this run's clock.
  const HeadlessResult time = RunMenu(Utility('t').Key('+').Enter(), root, o);
  EXPECT_EQ(time.Text(2, 68, 5), "11:00");
  EXPECT_EQ(time.Text(2, 1, 23), "Sunday, January 05 1992");
  ExpectWorkAreaRestored(time, before);

  // The earlier runs left a file behind. It has to go first, or its absence after Esc could not
  // show that leaving the window saves nothing.
  std::filesystem::remove(clock_file);
  const HeadlessResult left = RunMenu(Utility('d').Key('+').Esc(), root, o);
  EXPECT_EQ(left.Text(2, 1, 23), "Sunday, January 05 1992");
  ExpectWorkAreaRestored(left, before);
  EXPECT_FALSE(std::filesystem::exists(clock_file));

  // While the time window is open, its clock runs.
  const HeadlessResult open = RunMenu(Utility('t').Wait(5000).Key('\t'), root, o);
  // The run starts at 10:00:00 and waits 5000 ms, hence five seconds on the window's clock.
  EXPECT_EQ(open.Text(12, 35, 11), "10:00:05 am");
}

// The list window: layout 3 (53 columns) centred, from row 4.
constexpr int kListTop = 4, kListText = 13;
// Within a line the name fills the first 12 places, the size or <DIR> ends at offset 20, and the
// attribute letters start at offset 47.
std::string ListLine(const HeadlessResult& r, int line) {
  return r.Text(kListTop + line, kListText, 53);
}

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With CR and LF the two lines take 16 + 13 = 29 bytes, the size listed for RIO.TXT. Binary
    // mode keeps that count exact.
    std::ofstream(root_.path() + "/corv310/help/rio.txt", std::ios::binary)
        << "Rio de Janeiro\r\nSecond line\r\n";
  }
  TempSuiteRoot root_;
};

TEST_F(FileListTest, TheListHasAWayOutAndLeadsIntoFoldersAndFiles) {
  const HeadlessResult before = RunMenu(Script(), root_);
  const HeadlessResult prompt = RunMenu(Utility('f'), root_);
  // The prompt already holds *.*, so Enter alone lists the current folder.
  EXPECT_EQ(prompt.Text(13, 21, 11), "Files: \x10*.*");

  const HeadlessResult list = RunMenu(Utility('f').Enter(), root_);
  EXPECT_EQ(list.Text(kListTop, 14, 52), "[FileName  -   Size   -   Date   -   Time  -   Attr]");
  EXPECT_EQ(ListLine(list, 1).substr(0, 12), "[ Close ]   ");
  // Trimming the whole line shows that nothing but the way out stands on it; the check of the
  // first 12 places would miss a stray size or date.
  EXPECT_EQ(std::string(Trim(ListLine(list, 1), " ")), "[ Close ]");
  EXPECT_EQ(list.Attr(kListTop + 1, kListText), 112);
  EXPECT_EQ(ListLine(list, 2).substr(0, 21), "CORV310         <DIR>");
  EXPECT_EQ(ListLine(list, 2).substr(47), "____D_");
  // The three bytes are the drive letter C, CR and LF, as TempSuiteRoot writes them.
  EXPECT_EQ(ListLine(list, 3).substr(0, 21), "CV3.CFG             3");
  EXPECT_EQ(list.Char(kListTop + 4, kListText - 2), 200);  // three lines: the frame follows

  // A new list opens with the highlight on [ Close ], so the second Enter closes it.
  const HeadlessResult closed = RunMenu(Utility('f').Enter().Enter(), root_);
  EXPECT_EQ(closed.end.kind, RunEnd::Kind::kScriptEnd);
  ExpectWorkAreaRestored(closed, before);

  // corv310, then help (after "." and ".."), then rio.txt.
  Script to_help = Utility('f').Enter().Down().Enter().Down().Down().Down().Enter();
  const HeadlessResult help = RunMenu(to_help, root_);
  EXPECT_EQ(ListLine(help, 2).substr(0, 12), ".           ");
  EXPECT_EQ(ListLine(help, 3).substr(0, 12), "..          ");
  EXPECT_EQ(ListLine(help, 4).substr(0, 21), "RIO.TXT            29");

  Script to_file = to_help;
  to_file.Down().Down().Down().Enter();
  const HeadlessResult viewed = RunMenu(to_file, root_);
  EXPECT_EQ(viewed.Text(3, 2, 14), "Rio de Janeiro");
  EXPECT_EQ(viewed.Text(4, 2, 11), "Second line");

  // Esc in the viewer brings the list back at the file, and its way out the
  // menu.
  Script back = to_file;
  back.Esc();
  const HeadlessResult listed = RunMenu(back, root_);
  EXPECT_EQ(ListLine(listed, 4).substr(0, 7), "RIO.TXT");
  EXPECT_EQ(listed.Attr(kListTop + 4, kListText), 112);
  // The first line must have its normal colours again, which shows that the highlight did not
  // simply start over at the top.
  EXPECT_EQ(listed.Attr(kListTop + 1, kListText), kText);
  back.Up().Up().Up().Enter();
  const HeadlessResult done = RunMenu(back, root_);
  ExpectWorkAreaRestored(done, before);

  // ".." goes back up.
  Script up = to_help;
  up.Down().Down().Enter();
  const HeadlessResult parent = RunMenu(up, root_);
  EXPECT_EQ(ListLine(parent, 4).substr(0, 12), "HELP        ");
  EXPECT_EQ(parent.Attr(kListTop + 4, kListText), 112);  // at the folder left
}

TEST_F(FileListTest, APatternThatMatchesNothingShowsAMessageForTwoSeconds) {
  const HeadlessResult before = RunMenu(Script(), root_);
  Machine* machine = nullptr;
  std::string message;
  HeadlessOptions o;
  o.setup = [&](Machine& m) { machine = &m; };
  // This hook is called when the script has run out, here while the message is still up. The
  // message is gone once the run returns, so row 13 is copied now. The test for an empty string
  // keeps the first copy, and returning false adds no input.
  o.more_input = [&](Script&) {
    if (message.empty() && machine) message = machine->pc.screen.RowText(13);
    return false;
  };
  // Esc empties the field first; otherwise the typed pattern would not stand alone in the message.
  const HeadlessResult r = RunMenu(Utility('f').Esc().Type("*.xyz").Enter(), root_, o);
  EXPECT_NE(message.find("No files match C:\\*.xyz"), std::string::npos) << message;
  EXPECT_GE(r.elapsed_ms, 2000);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  // The message must leave no trace once its time is up.
  ExpectWorkAreaRestored(r, before);

  // A pattern with a folder of its own lists that folder.
  const HeadlessResult help =
      RunMenu(Utility('f').Esc().Type("C:\\CORV310\\HELP\\*.TXT").Enter(), root_);
  EXPECT_EQ(ListLine(help, 2).substr(0, 7), "RIO.TXT");
}

}  // namespace
}  // namespace cv3
