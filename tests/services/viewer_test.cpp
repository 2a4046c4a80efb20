/*
 * Runs the text viewer and its small screen helpers on a headless machine and checks the screen,
 * the tones, the clock and how each run ended. The fixture's temporary folder stands as drive C:;
 * a test writes a file there, passes a script of keys through View and reads the result that comes
 * back. A script that runs dry while the viewer still waits ends as kScriptEnd, a return to the
 * caller as kExit, and the tests tell waiting from leaving by that. The last tests feed the line
 * cutter directly, block by block, without a machine.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/util_screen.h"
#include "services/util_viewer.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kWindow = 0x1E;  // yellow on blue
const Cell kMarker{'.', 0x4F};          // what the screen held before the viewer

// Each line carries its own number, counted from 1, so a row on the screen tells which line of the
// file it shows.
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// Cuts or fills to the full text width, 76 columns by default, so a comparison also fails when
// remains of a longer line are left at the end of a row.
std::string Padded(const std::string& text, int width = 76) {
  std::string s = text.substr(0, static_cast<std::size_t>(width));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// A suite root in a temporary folder: drive C: without a drive table.
class ViewerTest : public ::testing::Test {
 protected:
  // An output stream doesn't make folders, so they must stand before the first Write.
  void SetUp() override { fs::create_directories(root_ / "corv310" / "help"); }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps CR, LF and Ctrl-Z as given. An existing file is truncated, so a loop may
    // reuse one name, and the temporary stream closes at the end of the statement, before the
    // viewer opens the file.
    std::ofstream(root_ / "corv310" / "help" / name, std::ios::binary) << text;
  }

  struct Viewed {
    HeadlessResult run;
    // A value no test here expects from the viewer, so an expected 0 shows that the viewer wrote
    // it.
    std::int16_t count = 99;
  };

  // The world clock's call, over a screen filled with a marker.
  Viewed View(const std::string& name, Script script, int mode = 0,
              DateTime start = DateTime{1992, 1, 5, 10, 0, 0, 0}) const {
    Viewed v;
    HeadlessOptions o;
    o.root = root_.native();
    o.start = start;
    v.run = RunHeadless(
        std::move(script),
        [&](Machine& m) {
          // Must come before the viewer draws: a cell that still holds the marker afterwards is
          // one the viewer left alone.
          m.pc.screen.Fill(kMarker);
          // At most 500 lines are taken. The window's corner is at row 2, column 1, with 20 text
          // rows of 76 columns: the frame's two rows make it end on row 23, and the side borders,
          // the divider and the indicator column make up the 80 columns.
          ViewTextFile(m, "C:\\corv310\\help\\" + name, 500, 2, 1, 14, 14, 1, 5, v.count, 20, 76,
                       "", mode);
        },
        o);
    return v;
  }

  TempFolder temp_{"cv3-viewer"};
  // Members are initialised in the order of declaration, so temp_ must stay above root_, which
  // takes its path.
  const fs::path root_ = temp_.path();
};

bool Refused(const std::vector<Tone>& tones, std::size_t from = 0) {
  // The size is tested first, which keeps the three indexes in range. More tones may follow the
  // three, so a test that needs an exact number of refusals checks the size as well.
  return tones.size() >= from + 3 && tones[from] == Tone{1000, 55} &&
         tones[from + 1] == Tone{1500, 55} && tones[from + 2] == Tone{600, 55};
}

// The indicator column holds exactly one symbol, at row.
void ExpectIndicator(const HeadlessResult& r, int row, std::uint8_t symbol,
                     int last_text_row = 22) {
  // The other rows must be blank, so an indicator left behind at its old place fails too. The
  // tests expect symbol 25 on the first page, 24 on the last, 18 in between and 8 when the whole
  // file fits on one page.
  for (int rr = 3; rr <= last_text_row; ++rr) {
    EXPECT_EQ(r.Char(rr, 79), rr == row ? symbol : ' ') << "row " << rr;
    EXPECT_EQ(r.Attr(rr, 79), kWindow) << "row " << rr;
  }
}

TEST_F(ViewerTest, TheWorldClockWindowFillsTheScreenWithOnlyTheShadowsBottomStrip) {
  Write("long.txt", Lines(100));
  const Viewed v = View("long.txt", Script());
  const HeadlessResult& r = v.run;
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);  // waiting for a key
  EXPECT_EQ(v.count, 100);
  // Double frame from (2, 1) to (23, 80), the divider in column 78.
  EXPECT_EQ(r.Char(2, 1), 201);
  EXPECT_EQ(r.Char(2, 80), 187);
  EXPECT_EQ(r.Char(23, 1), 200);
  EXPECT_EQ(r.Char(23, 80), 188);
  EXPECT_EQ(r.Char(2, 78), 203);
  EXPECT_EQ(r.Char(23, 78), 202);
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(r.Char(row, 1), 186);
    EXPECT_EQ(r.Char(row, 78), 186);
    EXPECT_EQ(r.Char(row, 80), 186);
    EXPECT_EQ(r.Text(row, 2, 76), Padded("Line " + std::to_string(row - 2))) << row;
    // ASSERT stops at the first wrong cell; with EXPECT a wrong colour could give 1600 messages.
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(r.Attr(row, col), kWindow) << row << "," << col;
  }
  ExpectIndicator(r, 3, 25);
  // The shadow's column would be column 0; its bottom strip shows in black
  // on row 24, columns 1-78, and nothing else outside the frame is touched.
  for (int col = 1; col <= 80; ++col) {
    const Cell expected = col <= 78 ? Cell{' ', 0} : kMarker;
    EXPECT_EQ(r.screen.At(24, col), expected) << col;
    EXPECT_EQ(r.screen.At(1, col), kMarker) << col;
    EXPECT_EQ(r.screen.At(25, col), kMarker) << col;
  }
}

TEST_F(ViewerTest, KeysMoveThroughAHundredLines) {
  Write("long.txt", Lines(100));
  // O = 81 and x = 4: the indicator stands on text row floor(M / 4 + 0.5).
  struct Case {
    const char* name;
    std::function<void(Script&)> keys;
    int first_line;
    int indicator_row;
    std::uint8_t symbol;
    // The number of refused keys; each one sounds three tones.
    int refusals;
  };
  const auto pgdn = [](int n) {
    // n is captured by value, because the returned function is called after pgdn itself has
    // returned.
    return [n](Script& s) {
      for (int i = 0; i < n; ++i) s.Extended(scan::kPgDn);
    };
  };
  const Case cases[] = {
      {"PgDn", pgdn(1), 21, 7, 18, 0},
      {"PgDn x2", pgdn(2), 41, 12, 18, 0},
      {"PgDn x3", pgdn(3), 61, 17, 18, 0},
      {"PgDn x4 reaches the last page", pgdn(4), 81, 22, 24, 0},
      {"a fifth PgDn refuses and stays", pgdn(5), 81, 22, 24, 1},
      {"Down at the last page refuses",
       [](Script& s) {
         s.Extended(scan::kPgDn)
             .Extended(scan::kPgDn)
             .Extended(scan::kPgDn)
             .Extended(scan::kPgDn)
             .Down();
       },
       81, 22, 24, 1},
      {"Down", [](Script& s) { s.Down(); }, 2, 3, 18, 0},
      {"Down twice", [](Script& s) { s.Down().Down(); }, 3, 3, 18, 0},
      {"Up at the top refuses", [](Script& s) { s.Up(); }, 1, 3, 25, 1},
      {"Home at the top refuses", [](Script& s) { s.Extended(scan::kHome); }, 1, 3, 25, 1},
      {"PgUp at the top refuses", [](Script& s) { s.Extended(scan::kPgUp); }, 1, 3, 25, 1},
      {"End", [](Script& s) { s.Extended(scan::kEnd); }, 81, 22, 24, 0},
      {"End twice refuses", [](Script& s) { s.Extended(scan::kEnd).Extended(scan::kEnd); }, 81, 22,
       24, 1},
      {"End then Up", [](Script& s) { s.Extended(scan::kEnd).Up(); }, 80, 22, 18, 0},
      {"End then PgUp", [](Script& s) { s.Extended(scan::kEnd).Extended(scan::kPgUp); }, 61, 17, 18,
       0},
      {"End then Home", [](Script& s) { s.Extended(scan::kEnd).Extended(scan::kHome); }, 1, 3, 25,
       0},
      {"PgDn then PgUp past the top", [](Script& s) { s.Down().Extended(scan::kPgUp); }, 1, 3, 25,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    c.keys(s);
    // Each case starts a new viewer on the first page, so no position carries over from the case
    // before.
    const HeadlessResult r = View("long.txt", s).run;
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    // All 20 rows are read, since a scroll that moves the old rows wrongly may still write the new
    // one in the right place.
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(r.Text(3 + i, 2, 76), Padded("Line " + std::to_string(c.first_line + i)))
          << "text row " << i + 1;
    }
    ExpectIndicator(r, c.indicator_row, c.symbol);
    EXPECT_EQ(r.tones.size(), static_cast<std::size_t>(3 * c.refusals));
    if (c.refusals > 0) {
      EXPECT_TRUE(Refused(r.tones));
    }
    // The frame and divider stay whole through the scrolling.
    EXPECT_EQ(r.Char(22, 78), 186);
    EXPECT_EQ(r.Char(22, 1), 186);
  }
}

TEST_F(ViewerTest, ThirtyLinesPutTheIndicatorOnTheSecondRow) {
  Write("thirty.txt", Lines(30));
  // x = (30 - 20) / 20 = 0.5: floor(1 / 0.5 + 0.5) = 2.
  const HeadlessResult r = View("thirty.txt", Script()).run;
  ExpectIndicator(r, 4, 25);
  // Down: M = 2, floor(4.5) = 4; the last page (M = 11) lowers 22 to 20.
  const HeadlessResult down = View("thirty.txt", Script().Down()).run;
  ExpectIndicator(down, 6, 18);
  const HeadlessResult end = View("thirty.txt", Script().Extended(scan::kEnd)).run;
  ExpectIndicator(end, 22, 24);
  EXPECT_EQ(end.Text(22, 2, 76), Padded("Line 30"));
}

TEST_F(ViewerTest, AFileLongerThanTheListEndsInARowOfAsterisks) {
  struct Case {
    int lines;
    // Negative when the file holds more than the list does; its size is then the number of entries
    // filled, the row of asterisks included.
    std::int16_t count;
    std::string last;  // the last line shown
    std::string before_last;
  };
  const Case cases[] = {
      {501, -500, std::string(76, '*'), "Line 499"},
      {600, -500, std::string(76, '*'), "Line 499"},
      {500, 500, "Line 500", "Line 499"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Write("cut.txt", Lines(c.lines));
    const Viewed v = View("cut.txt", Script().Extended(scan::kEnd));
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.run.Text(22, 2, 76), Padded(c.last));
    EXPECT_EQ(v.run.Text(21, 2, 76), Padded(c.before_last));
    // The list has 500 entries in each case, so the last page starts at 500 - 20 + 1 = 481,
    // whether the file was cut or not.
    EXPECT_EQ(v.run.Text(3, 2, 76), Padded("Line 481"));
    EXPECT_TRUE(v.run.tones.empty());
  }
}

TEST_F(ViewerTest, AOneLineFileShrinksTheWindowToOneRow) {
  // No line end follows the text, and it still counts as a line. The part after column 76, from
  // the blank before CUT, is not shown.
  Write("one.txt",
        "Only this line, and it is longer than the window is wide, so it is cut here: CUT");
  // Down, Up, PgDn and End on a single page: four refusals of three tones make the 12 counted at
  // the end.
  const Viewed v = View("one.txt", Script().Down().Up().Extended(scan::kPgDn).Extended(scan::kEnd));
  const HeadlessResult& r = v.run;
  EXPECT_EQ(v.count, 1);
  EXPECT_EQ(r.Char(2, 1), 201);
  EXPECT_EQ(r.Char(2, 78), 203);
  // One text row puts the bottom border on row 4, straight after row 3.
  EXPECT_EQ(r.Char(4, 1), 200);
  EXPECT_EQ(r.Char(4, 78), 202);
  EXPECT_EQ(r.Char(4, 80), 188);
  EXPECT_EQ(r.Text(3, 2, 76),
            "Only this line, and it is longer than the window is wide, so it is cut here:");
  EXPECT_EQ(r.Char(3, 79), 8);
  EXPECT_EQ(r.Attr(3, 79), kWindow);
  // The shadow strip follows the window up to row 5; below it nothing is drawn.
  EXPECT_EQ(r.screen.At(5, 1), (Cell{' ', 0}));
  // The strip ends at column 78, as it does under the full window, so column 79 keeps the marker.
  EXPECT_EQ(r.screen.At(5, 79), kMarker);
  EXPECT_EQ(r.screen.At(6, 1), kMarker);
  // Every move is refused: there is nowhere to go.
  EXPECT_EQ(r.tones.size(), 12u);
}

TEST_F(ViewerTest, OnlyEscLeavesAndOtherKeysSoundTheRefusalTone) {
  Write("long.txt", Lines(100));
  struct Case {
    const char* name;
    std::function<void(Script&)> key;
  };
  const Case cases[] = {
      {"letter", [](Script& s) { s.Key('q'); }}, {"digit", [](Script& s) { s.Key('7'); }},
      {"Enter", [](Script& s) { s.Enter(); }},   {"blank", [](Script& s) { s.Key(' '); }},
      {"Right", [](Script& s) { s.Right(); }},   {"F1", [](Script& s) { s.Extended(scan::kF1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    c.key(s);
    // The script ends with the key under test. Had that key left the viewer, the run would end as
    // kExit.
    const HeadlessResult waiting = View("long.txt", s).run;
    EXPECT_EQ(waiting.end.kind, RunEnd::Kind::kScriptEnd);  // still in the viewer
    EXPECT_EQ(waiting.tones.size(), 3u);
    EXPECT_TRUE(Refused(waiting.tones));
    EXPECT_EQ(waiting.Text(3, 2, 6), "Line 1");

    Script then_esc;
    c.key(then_esc);
    then_esc.Esc();
    const HeadlessResult left = View("long.txt", then_esc).run;
    EXPECT_EQ(left.end.kind, RunEnd::Kind::kExit);  // returned to the caller
    // Still one refusal: Esc adds no tone of its own.
    EXPECT_EQ(left.tones.size(), 3u);
    // Nothing is restored: the window stays for the caller to clear.
    EXPECT_EQ(left.Char(2, 1), 201);
  }
}

TEST_F(ViewerTest, NoFileOrAnEmptyOneShowsNothingAndReturnsAtOnce) {
  Write("empty.txt", "");
  // Ctrl-Z ends a text file where it stands, so as the first byte it leaves no lines, the same as
  // a file of no bytes.
  Write("ctrlz.txt", "\x1A");
  for (const char* name : {"missing.txt", "empty.txt", "ctrlz.txt"}) {
    SCOPED_TRACE(name);
    const Viewed v = View(name, Script());
    EXPECT_EQ(v.run.end.kind, RunEnd::Kind::kExit) << v.run.end.message;
    // The count is written even when there is no file, so a caller may read 0 as nothing shown.
    EXPECT_EQ(v.count, 0);
    // No time passed, so there was neither a wait for a key nor a tone, as a refusal alone takes
    // 165 ms.
    EXPECT_EQ(v.run.elapsed_ms, 0);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(v.run.screen.At(row, col), kMarker) << row << "," << col;
    }
  }
}

TEST_F(ViewerTest, AFolderByThatNameIsTheFaultReport) {
  // The folder takes the very name the viewer is given, so the entry exists but can't be read as a
  // file. That is a fault, unlike a missing file, which gives a count of 0.
  fs::create_directories(root_ / "corv310" / "help" / "folder.txt");
  const Viewed v = View("folder.txt", Script());
  EXPECT_EQ(v.run.end.kind, RunEnd::Kind::kFault);
  // Only the first 22 characters, the length of the error text, are compared; the message may go
  // on after them.
  EXPECT_EQ(v.run.end.message.substr(0, 22), "Path/File access error");
}

TEST_F(ViewerTest, LoadTextLinesReadsDosAndUnixLinesUpToTheCapacity) {
  struct Case {
    const char* name;
    std::string content;
    int capacity;
    std::int16_t count;
    std::vector<std::string> lines;
  };
  // CR LF, LF and a lone CR each end one line, and a last line without an end still counts. Past
  // the capacity the loader makes the count negative and keeps b as it is: the asterisks seen in
  // the viewer are not among its lines. The Ctrl-Z literal is split because a hex escape would
  // take the a of "after" as one more digit.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", 5, 2, {"a", "b"}},
      {"LF", "a\nb\n", 5, 2, {"a", "b"}},
      {"lone CR", "a\rb", 5, 2, {"a", "b"}},
      {"no line end at the end", "a\r\nb", 5, 2, {"a", "b"}},
      {"empty lines count", "\r\n\r\nc\r\n", 5, 3, {"", "", "c"}},
      {"Ctrl-Z ends the file",
       "a\r\n\x1A"
       "after",
       5,
       1,
       {"a"}},
      {"exactly the capacity", "a\r\nb\r\n", 2, 2, {"a", "b"}},
      {"more than the capacity", "a\r\nb\r\nc\r\n", 2, -2, {"a", "b"}},
      {"empty", "", 5, 0, {}},
      {"control codes kept", "a\tb\x07\r\n", 5, 1, {"a\tb\x07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("t.txt", c.content);
    std::int16_t count = 99;
    // The size of the list is the capacity; the loader is given no other limit.
    LineList lines(static_cast<std::size_t>(c.capacity));
    HeadlessOptions o;
    o.root = root_.native();
    // The file was written as t.txt in lower-case folders. The call names it in another case and
    // with forward slashes, so the lookup has to accept both.
    const HeadlessResult r = RunHeadless(
        Script(), [&](Machine& m) { LoadTextLines(m, "c:/CORV310/help/T.TXT", count, lines); }, o);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_EQ(count, c.count);
    // Only the entries the case lists are compared; the list keeps its full size, and what stands
    // behind them is left open.
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]) << i;
  }
}

TEST_F(ViewerTest, FileExistsFindsEntriesOfEveryKind) {
  Write("one.txt", "x");
  fs::create_directories(root_ / "corv310" / "help" / "sub");
  struct Case {
    const char* name;
    bool exists;
  };
  // A folder counts as an entry, and a pattern is true when at least one name fits it. An empty
  // name, a missing folder on the way and a letter without a drive are plain false.
  const Case cases[] = {
      {"", false},
      {"C:\\corv310\\help\\one.txt", true},
      {"c:\\CORV310\\HELP\\ONE.TXT", true},
      {"C:\\corv310\\help\\two.txt", false},
      {"C:\\corv310\\help\\sub", true},
      {"C:\\corv310\\nohelp\\one.txt", false},
      {"C:\\corv310\\help\\*.txt", true},
      {"C:\\corv310\\help\\o?e.*", true},
      {"C:\\corv310\\help\\*.doc", false},
      {"C:\\corv310\\help\\su*.*", true},  // "NAME.*" finds NAME without a dot
      {"Q:\\one.txt", false},
  };
  HeadlessOptions o;
  o.root = root_.native();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of what is expected, so a run that never reaches the assignment
    // fails.
    bool found = !c.exists;
    RunHeadless(
        Script(), [&](Machine& m) { found = FileExists(m, c.name); }, o);
    EXPECT_EQ(found, c.exists);
  }
}

TEST(PrintAt, CentresOnTheScreenOrOnAColumn) {
  struct Case {
    int column;
    int expected;
  };
  // Column 0 centres on the screen: five letters leave 75 cells, 37 of them to the left, so the
  // text starts at 38. A negative column is the centre itself: 10 - 5 / 2 = 8 in whole numbers. A
  // positive one is where the text starts.
  const Case cases[] = {{0, 38}, {-10, 8}, {-41, 39}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const HeadlessResult r = RunHeadless(Script(), [&](Machine& m) {
      PrintAt(m, 7, c.column, 12, 3, "abcde");
      m.console.PrintText("!");  // the colours stay set
    });
    EXPECT_EQ(r.Text(7, c.expected, 6), "abcde!");
    // Background 3 stands in the high four bits and foreground 12 in the low four, which gives
    // 0x3C.
    EXPECT_EQ(r.Attr(7, c.expected), 0x3C);
    EXPECT_EQ(r.Attr(7, c.expected + 5), 0x3C);
    EXPECT_EQ(r.Char(7, c.expected - 1), ' ');
  }
}

TEST(ScrollRegion, MovesTheRectangleAndFillsTheFreedRowInTheFramesColours) {
  // Rows 3-6, columns 3-6 hold letters by row; the cell above-left is 0x2A.
  const auto fill = [](Machine& m) {
    // Row 2 holds c, row 3 d and so on to h in row 7. The filled square is one cell wider on each
    // side than the region to be scrolled, so a move that spills over its edge shows.
    for (int r = 2; r <= 7; ++r) {
      for (int c = 2; c <= 7; ++c) {
        m.pc.screen.At(r, c) = Cell{static_cast<std::uint8_t>('a' + r), 0x17};
      }
    }
    // Differs from the 0x17 of the other cells, so the freed row shows which cell its colours were
    // taken from.
    m.pc.screen.At(2, 2).attr = 0x2A;
  };
  struct Case {
    int lines, direction;
    std::string text;
    std::vector<std::string> rows;  // rows 2-7, columns 2-7
  };
  // Direction 1 moves the rows up and frees the bottom, -1 moves them down and frees the top, and
  // 0 changes nothing and does not write the text either. A count of 0, or one above the region's
  // four rows, blanks the whole region.
  const Case cases[] = {
      {1, 1, "xy", {"cccccc", "deeeed", "effffe", "fggggf", "gxy  g", "hhhhhh"}},
      {1, -1, "xy", {"cccccc", "dxy  d", "edddde", "feeeef", "gffffg", "hhhhhh"}},
      {2, 1, "", {"cccccc", "dffffd", "egggge", "f    f", "g    g", "hhhhhh"}},
      {0, 1, "", {"cccccc", "d    d", "e    e", "f    f", "g    g", "hhhhhh"}},
      {9, -1, "", {"cccccc", "d    d", "e    e", "f    f", "g    g", "hhhhhh"}},
      {1, 0, "xy", {"cccccc", "dddddd", "eeeeee", "ffffff", "gggggg", "hhhhhh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " " + std::to_string(c.direction));
    const HeadlessResult r = RunHeadless(Script(), [&](Machine& m) {
      fill(m);
      ScrollRegion(m, 3, 3, 6, 6, c.lines, c.direction, c.text);
    });
    for (int row = 2; row <= 7; ++row) EXPECT_EQ(r.Text(row, 2, 6), c.rows[row - 2]) << row;
    // Without a move no row is freed, so there are no new attributes to look at.
    if (c.direction == 0) continue;
    // Freed cells and the written text take the attribute of (2, 2).
    const int freed = c.direction == 1 ? 6 : 3;
    EXPECT_EQ(r.Attr(freed, 3), 0x2A);
    EXPECT_EQ(r.Attr(freed, 6), 0x2A);
    // The cells around the region, such as the top row and the right edge, keep their own
    // attribute.
    EXPECT_EQ(r.Attr(2, 3), 0x17);
    EXPECT_EQ(r.Attr(freed, 7), 0x17);
  }
}

TEST(RefusalTone, IsThreeTonesOfOneTickEach) {
  const HeadlessResult r = RunHeadless(Script(), [](Machine& m) { RefusalTone(m); });
  EXPECT_EQ(r.tones, (std::vector<Tone>{{1000, 55}, {1500, 55}, {600, 55}}));
  // The tones follow one another and the call returns after the last: 3 * 55 = 165 ms.
  EXPECT_EQ(r.elapsed_ms, 165);
}

TEST(WaitSeconds, WaitsByTheClockAcrossMidnightAndKeepsTheKeys) {
  struct Case {
    DateTime start;
    int seconds;
    // One second may come out 55 ms short or long, which is one tick of the clock: 1000 - 55 = 945
    // and 1000 + 55 = 1055.
    std::int64_t at_least, at_most;
  };
  const Case cases[] = {
      {{1992, 1, 5, 10, 0, 0, 0}, 1, 945, 1055},
      {{1992, 1, 5, 10, 0, 0, 0}, 3, 2945, 3055},
      {{1992, 1, 5, 23, 59, 59, 500}, 1, 945, 1055},  // the target lies past midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start.hour) + " " + std::to_string(c.seconds));
    HeadlessOptions o;
    o.start = c.start;
    std::string key;
    const HeadlessResult r = RunHeadless(
        Script().Key('x'),
        [&](Machine& m) {
          WaitSeconds(m, c.seconds);
          // The key was there before the wait began and must still be in the queue after it.
          key = m.console.InKey();
        },
        o);
    EXPECT_GE(r.elapsed_ms, c.at_least);
    EXPECT_LE(r.elapsed_ms, c.at_most);
    EXPECT_EQ(key, "x");
  }
}

TEST_F(ViewerTest, AutomaticModesScrollALineASecondToTheLastPage) {
  Write("auto.txt", Lines(23));  // O = 4: three steps
  struct Case {
    const char* name;
    // Mode 0, the default of View, is moved by keys; 1 and 2 scroll by themselves.
    int mode;
    std::function<void(Script&)> keys;
    std::int64_t at_least, at_most;
  };
  const Case cases[] = {
      // Three scrolls a second apart, a second more, the tone, two seconds.
      {"mode 2", 2, [](Script&) {}, 6000, 6400},
      {"mode 2 ignores Esc and letters", 2, [](Script& s) { s.Esc().Key('q').Enter(); }, 6000,
       6400},
      // A blank pauses before the next step until the next blank.
      {"mode 2 paused for two seconds", 2, [](Script& s) { s.Key(' ').Wait(4000).Key(' '); }, 8000,
       8400},
      // Mode 1 waits for a key at the end.
      {"mode 1", 1, [](Script& s) { s.Wait(10000).Key('q'); }, 10000, 10100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    c.keys(s);
    const Viewed v = View("auto.txt", s, c.mode);
    const HeadlessResult& r = v.run;
    // Mode 2 returns without a key. Mode 1 leaves on q, a key that is refused in mode 0.
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    EXPECT_GE(r.elapsed_ms, c.at_least);
    EXPECT_LE(r.elapsed_ms, c.at_most);
    EXPECT_EQ(r.Text(3, 2, 76), Padded("Line 4"));
    EXPECT_EQ(r.Text(22, 2, 76), Padded("Line 23"));
    ExpectIndicator(r, 22, 24);
    // These belong to the arrival at the end. Esc, q and Enter during the scrolling add none, so
    // they are ignored and not refused.
    EXPECT_EQ(r.tones.size(), 3u);
    EXPECT_TRUE(Refused(r.tones));
  }
}

}  // namespace
}  // namespace cv3

namespace cv3 {
namespace {

// Every code a PrintText would act on: a bell, a tab, a line feed's kin, a
// form feed that clears the screen, the cursor moves, an escape.
const std::string kControls = "a\x07\x08\t\x0B\x0C\x1B[2J\x1C\x1D\x1E\x1Fz";

TEST_F(ViewerTest, ControlCharactersInALineShowAsTheirGlyphs) {
  std::string text;
  for (int i = 1; i <= 21; ++i)
    text += (i == 1 || i == 21 ? kControls : "Line " + std::to_string(i)) + "\r\n";
  Write("controls.txt", text);
  // The first page, then Down brings line 21 in at the bottom.
  for (const bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "scrolled in" : "first page");
    const Viewed v = View("controls.txt", scrolled ? Script().Down().Esc() : Script().Esc());
    const HeadlessResult& r = v.run;
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
    EXPECT_EQ(r.Text(scrolled ? 22 : 3, 2, 76), Padded(kControls));
    for (int col = 2; col < 2 + static_cast<int>(kControls.size()); ++col)
      EXPECT_EQ(r.Attr(scrolled ? 22 : 3, col), kWindow) << col;
    // The frame and the screen around it stand as they were drawn.
    EXPECT_EQ(r.Char(2, 1), 201);
    EXPECT_EQ(r.Char(23, 80), 188);
    EXPECT_EQ(r.Char(3, 78), 186);
    EXPECT_EQ(r.screen.At(25, 1), kMarker);
    EXPECT_EQ(r.Text(scrolled ? 3 : 4, 2, 76), Padded("Line 2"));
    // The bell in the text rings nothing.
    EXPECT_TRUE(r.tones.empty());
  }
}

TEST_F(ViewerTest, AFifoAsTheFileIsTheFaultReportAtOnce) {
  const fs::path fifo = root_ / "corv310" / "help" / "fifo.txt";
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here, so a viewer that just opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Viewed v = View("fifo.txt", Script());
  EXPECT_EQ(v.run.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(v.run.end.message.substr(0, 22), "Path/File access error");
}

TEST_F(ViewerTest, ALineLongerThanTheByteBoundEndsTheReadingWithTheMark) {
  // 20 MB with no line end: its first 32767 bytes are the first line, and
  // the reading stops 64 KB into it, as at a full list.
  std::string one(20u << 20, 'x');
  // A form feed, which clears the screen when it is printed as a control, must show as a glyph in
  // a cut line too.
  one[0] = '\x0C';
  Write("oneline.txt", one);
  {
    const Viewed v = View("oneline.txt", Script().Esc());
    ASSERT_EQ(v.run.end.kind, RunEnd::Kind::kExit) << v.run.end.message;
    // Two entries, the cut line and the asterisks; the sign says that the reading stopped before
    // the end of the file.
    EXPECT_EQ(v.count, -2);
    EXPECT_EQ(v.run.Text(3, 2, 76), "\x0C" + std::string(75, 'x'));
    EXPECT_EQ(v.run.Text(4, 2, 76), std::string(76, '*'));
    EXPECT_EQ(v.run.Char(5, 1), 200);  // a window of two rows
  }
  // A cut line within the byte bound still counts once: the lines after it
  // keep their numbers.
  for (const std::size_t length : {kMaxTextLine + 10, kMaxLineBytes}) {
    Write("cut.txt", std::string(length, 'y') + "\r\nsecond\r\n");
    std::int16_t count = 0;
    LineList lines(5);
    HeadlessOptions o;
    o.root = root_.native();
    RunHeadless(
        Script(), [&](Machine& m) { LoadTextLines(m, "C:\\corv310\\help\\cut.txt", count, lines); },
        o);
    // Positive: the rest of a long line is dropped, but the file was read to its end.
    EXPECT_EQ(count, 2) << length;
    EXPECT_EQ(lines[0], std::string(kMaxTextLine, 'y'));
    EXPECT_EQ(lines[1], "second");
  }
}

TEST_F(ViewerTest, AFiveGigabyteFileWithoutLineBreaksOpensAtItsFirstScreen) {
  // Sparse: the file system holds no block of it.
  const fs::path big = root_ / "corv310" / "help" / "big.img";
  { std::ofstream(big, std::ios::binary).put('A'); }
  // The added part reads as zero bytes, with no line end and no Ctrl-Z among them. Only the byte
  // bound stops the reading early, so the test doesn't go through 5 GB.
  fs::resize_file(big, 5ull << 30);
  const Viewed v = View("big.img", Script().Down().Esc());
  ASSERT_EQ(v.run.end.kind, RunEnd::Kind::kExit) << v.run.end.message;
  EXPECT_EQ(v.count, -2);
  EXPECT_EQ(v.run.Text(3, 2, 76), "A" + std::string(75, '\0'));  // code 0, a blank glyph
  EXPECT_EQ(v.run.Text(4, 2, 76), std::string(76, '*'));
  EXPECT_TRUE(Refused(v.run.tones));  // Down on the last page: the keys answer
}

// Bytes cut into blocks anywhere give the lines the whole file gives: a
// CR LF split between two reads is one line end.
TEST(TextLineCut, BlocksCutAnywhereGiveTheSameLines) {
  // Gives a, b, an empty line between the two CRs, c, an empty line from the CR LF after the LF,
  // and d, which Ctrl-Z ends: six lines. What follows Ctrl-Z is not read.
  const std::string text =
      "a\r\nb\r\rc\n\r\nd\x1A"
      "after";
  // Both ends are included, so an empty block before or after the text is tried as well.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    SCOPED_TRACE(at);
    // Carries the state from one block to the next. After a block that ends in CR it has to know
    // that an LF opening the next block belongs to the same line end.
    TextLineCut cut;
    LineList lines(10);
    CutTextLines(cut, std::string_view(text).substr(0, at), lines);
    CutTextLines(cut, std::string_view(text).substr(at), lines);
    ASSERT_EQ(CutLineCount(cut), 6);
    EXPECT_EQ(LineList(lines.begin(), lines.begin() + 6), (LineList{"a", "b", "", "c", "", "d"}));
  }
  TextLineCut cut;
  LineList two(2);
  // False says that the reading is over: c would be a third line in a list of two.
  EXPECT_FALSE(CutTextLines(cut, "a\r\nb\r\nc", two));
  EXPECT_EQ(CutLineCount(cut), -2);
}

// The two bounds, small: a line keeps 3 bytes, and a line of more than 5
// ends the reading with the mark's line after it (the last line when the
// list is full), wherever the blocks are cut.
TEST(TextLineCut, TheLengthAndByteBounds) {
  // Five bytes are within the bound, so "abcde" keeps abc and the reading goes on. The sixth byte
  // of "abcdef" ends it: the count turns negative and an empty entry follows for the mark. In a
  // full list there is no room for that entry, so "cde" stays the last and the count is -2.
  const struct {
    const char* text;
    std::size_t capacity;
    std::int16_t count;
    LineList lines;
  } cases[] = {
      {"abcde\nf", 5, 2, {"abc", "f"}},     {"abcde\r\nfg\x1A", 5, 2, {"abc", "fg"}},
      {"abcdef\nf", 5, -2, {"abc", ""}},    {"ab\ncdefgh\nzz", 5, -3, {"ab", "cde", ""}},
      {"ab\ncdefgh", 2, -2, {"ab", "cde"}}, {"abcdefgh", 1, -1, {"abc"}},
      {"abcde\x1A" "fgh", 5, 1, {"abc"}},
  };
  for (const auto& c : cases) {
    const std::string_view text = c.text;
    for (std::size_t at = 0; at <= text.size(); ++at) {
      SCOPED_TRACE(std::string(c.text) + " cut at " + std::to_string(at));
      TextLineCut cut;
      cut.keep = 3;
      cut.bound = 5;
      // Filled beforehand, so an empty entry in the result shows that the cutter cleared it.
      LineList lines(c.capacity, "stale");
      // The second block is passed only while the first call asks for more; after false the
      // reading is finished.
      if (CutTextLines(cut, text.substr(0, at), lines)) CutTextLines(cut, text.substr(at), lines);
      ASSERT_EQ(CutLineCount(cut), c.count);
      EXPECT_EQ(LineList(lines.begin(), lines.begin() + static_cast<long>(c.lines.size())),
                c.lines);
    }
  }
}

}  // namespace
}  // namespace cv3
