// The volume label program on the headless machine: the chooser, both checks
// of the drive key and every way out of the label dialogue.
#include "volabel/volabel.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "tests/volabel/fixture.h"

namespace cv3 {
namespace {

using namespace volabel_test;
using Kind = RunEnd::Kind;

// High nibble 1 is the blue background and low nibble 14 the yellow text. WorkAreaBlank looks at
// the background part only, so a blank cell in this colour passes there.
constexpr std::uint8_t kText = 0x1E;    // yellow on blue
// Background 0, so a shadow cell left behind by an incomplete wipe fails WorkAreaBlank although
// its character is a blank.
constexpr std::uint8_t kShadow = 0x00;  // black

// Rows 2-24 blank blue, as the program's wipe leaves them.
::testing::AssertionResult WorkAreaBlank(const Screen& s) {
  // Rows 1 and 25 stay out of the loop because they hold the caller's text, which the tests
  // compare separately.
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& c = s.At(row, col);
      // The mask 0x70 keeps the three background bits: 0x1E gives 0x10 and passes, a shadow's 0x00
      // does not. The text colour of a blank can't be seen, so it is not compared.
      if (c.ch != ' ' || (c.attr & 0x70) != 0x10) {
        return ::testing::AssertionFailure()
               << "row " << row << " reads \"" << s.RowText(row) << "\" (column " << col << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The question box and the chooser, both still on the screen.
::testing::AssertionResult BoxesShown(const Screen& s) {
  // Probes corners instead of whole frames: 213 is a top left and 190 a bottom right corner, which
  // puts the question box at rows 4-9, columns 18-64 and the chooser at rows 12-17, columns 10-70.
  // The 218 is the top left corner of the first small drive box, so an emptied chooser frame fails
  // too.
  if (s.At(4, 18).ch == 213 && s.At(9, 64).ch == 190 && s.At(12, 10).ch == 213 &&
      s.At(17, 70).ch == 190 && s.At(13, 12).ch == 218)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "rows 4 and 12 read \"" << s.RowText(4) << "\" and \"" << s.RowText(12) << "\"";
}

// Two seconds as the PC counts them, in whole clock ticks.
::testing::AssertionResult HeldTwoSeconds(std::int64_t elapsed_ms) {
  // The PC timer ticks about 18.2 times a second, some 54.9 ms each, so two seconds are 36.4
  // ticks. The window takes 36 ticks (1977 ms), 37 (2032 ms) and 38 (2087 ms), and refuses 35
  // (1922 ms) and 39 (2142 ms).
  if (elapsed_ms >= 1970 && elapsed_ms < 2100) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << elapsed_ms << " ms passed";
}

void Program(Machine& m) { RunVolumeLabel(m); }

// Drives A (no label), C (the suite root, labelled SYSTEM) and D (labelled
// Old Disk, its current directory \SUB), each a folder of its own.
class VolumeLabelProgram : public ::testing::Test {
 protected:
  // Has to stand being called more than once on the same fixture, since EveryWayOut calls it for
  // each case: create_directories accepts folders that exist, and writing the table again brings
  // back the starting labels. CORV310 under the root is the folder that the Y answer enters on
  // drive C.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    base_ = folder_.path();
    root_ = base_ / "root";
    fs::create_directories(root_ / "CORV310");
    fs::create_directories(base_ / "a");
    fs::create_directories(base_ / "d" / "SUB");
    table_ = base_ / "drives.cfg";
    // The label of D is quoted because it contains a blank. Its mixed case lets the tests tell the
    // stored text from the upper case shown on the screen.
    WriteAll(table_,
             "# the test machine\n"
             "A: dir " +
                 (base_ / "a").native() +
                 "\n"
                 "C: dir " +
                 root_.native() +
                 " label=SYSTEM\n"
                 "D: dir " +
                 (base_ / "d").native() + " label=\"Old Disk\"\n");
  }

  // Puts D in \SUB before the program starts, so that a directory which is not restored shows up
  // as "\". The ASSERT sits in a void lambda, as gtest requires; a failure there returns from the
  // lambda only and does not stop the test body.
  LabelRun Run(Script script) {
    return RunLabelProgram(std::move(script), root_, table_, Program,
                           [](Machine& m) { ASSERT_TRUE(m.drives.ChangeDir("D:\\SUB")); });
  }
  // Goes by the table file and not by the machine of the run, so it can be asked after the run has
  // ended. A drive without a label gives nullopt.
  std::optional<std::string> Label(char letter) { return TableLabel(root_, table_, letter); }

  // The paths below all lie in this folder, so it must live as long as they are used.
  TempFolder folder_;
  fs::path base_, root_, table_;
};

// An empty script stops the program at its first wait for a key, which freezes the opening screen
// for inspection.
TEST_F(VolumeLabelProgram, AsksForTheDriveAndShowsTheFirstDrivesInTheChooser) {
  const LabelRun r = Run(Script());
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);  // waiting for the drive key
  EXPECT_TRUE(BoxesShown(r.screen));
  EXPECT_TRUE(Centred(r.screen, 5, "What drive label do you wish to change?"));
  EXPECT_TRUE(Centred(r.screen, 11, "Available Drives"));
  EXPECT_TRUE(Centred(r.screen, 19, "Press The Corresponding Letter"));
  EXPECT_EQ(r.screen.At(5, 21).attr, kText);
  EXPECT_EQ(r.screen.At(11, 33).attr, kText);
  // Three drives in the first three of the six small boxes.
  const std::string expected[] = {"A", "C", "D", " ", " ", " "};
  // Box i spans columns 12 + 10i to 18 + 10i with its letter in the middle at 15 + 10i. For i = 5
  // that is 62 to 68 with the letter at 65, still inside the chooser's right edge at 70.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.screen.At(13, 12 + 10 * i).ch, 218);
    EXPECT_EQ(r.screen.At(15, 18 + 10 * i).ch, 217);
    EXPECT_EQ(r.screen.Text(14, 15 + 10 * i, 1), expected[i]);
    // Reads all five inner columns, so a stray character beside the letter fails as well. For C,
    // with i = 1, columns 23 to 27 read "  C  "; an unused box reads five blanks.
    EXPECT_EQ(r.screen.Text(14, 13 + 10 * i, 5), "  " + expected[i] + "  ");
  }
  EXPECT_FALSE(r.mouse_visible);
  // Rows 1 and 25 are never touched.
  EXPECT_EQ(r.screen.Text(1, 1, static_cast<int>(kTopRow.size())), kTopRow);
  // Light grey on black: the row keeps its colour as well as its text, where the work area would
  // be blue.
  EXPECT_EQ(r.screen.At(1, 1).attr, 0x07);
  EXPECT_EQ(r.screen.Text(25, 1, static_cast<int>(kBottomRow.size())), kBottomRow);
  EXPECT_EQ(r.screen.RowText(25).substr(kBottomRow.size()),
            std::string(80 - kBottomRow.size(), ' '));
}

// Each shadow is its box moved one column left and one row down, with the bottom strip ending two
// columns short of the box's right edge: 64 gives 62 for the question box, 70 gives 68 for the
// chooser.
TEST_F(VolumeLabelProgram, BothBoxesKeepTheirShadowsOnTheLeftAndBelow) {
  const Screen s = Run(Script()).screen;
  // Both parts are needed: a blank alone also matches the work area, and the attribute alone would
  // let a black character on black go unnoticed.
  auto shadow = [&](int row, int col) {
    return s.At(row, col).ch == ' ' && s.At(row, col).attr == kShadow;
  };
  for (int row = 5; row <= 9; ++row) EXPECT_TRUE(shadow(row, 17)) << "row " << row;
  for (int col = 17; col <= 62; ++col) EXPECT_TRUE(shadow(10, col)) << "column " << col;
  for (int row = 13; row <= 17; ++row) EXPECT_TRUE(shadow(row, 9)) << "row " << row;
  for (int col = 9; col <= 68; ++col) EXPECT_TRUE(shadow(18, col)) << "column " << col;
  // Where the shadows end, the blue work area shows.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{
           {4, 17}, {10, 63}, {10, 65}, {11, 17}, {12, 9}, {18, 69}, {19, 9}, {9, 65}}) {
    // These cells lie just past the ends of the strips, so a shadow that is too long or falls on
    // the wrong side is caught. Only the background is compared.
    EXPECT_EQ(s.At(row, col).attr & 0x70, 0x10) << "row " << row << " column " << col;
  }
}

// Every way out: what the screen shows while the program holds its message,
// what is left at the end, the mouse, the current drive and the labels.
TEST_F(VolumeLabelProgram, EveryWayOut) {
  struct Case {
    const char* name;
    Script script;
    const char* message;  // held on row 6 for two seconds; nullptr: none
    bool wiped;           // rows 2-24 blank at the end (else both boxes stay)
    bool mouse;
    char current;
    // Labels expected in the table afterwards, in their stored case; nullopt means that the drive
    // has none.
    std::optional<std::string> label_a, label_d;
    bool yes = false;  // the starting drive ends in the suite's folder
  };
  const std::optional<std::string> none;
  const std::optional<std::string> old_d = "Old Disk";
  // Message and stored label differ on purpose: "fifteen letters" is announced in full and in
  // upper case, while the drive keeps its first 11 characters as typed, "fifteen let". Keys other
  // than y and n at the question, here x and Enter, leave at once with the boxes standing and the
  // chosen drive current. A refused label does the same after its message, but shows the mouse.
  const Case kCases[] = {
      {"Enter", Script().Enter(), "A drive letter must be entered.", true, true, 'C', none, old_d},
      {"unknown drive q", Script().Key('q'), "Q: does not exist.  Please try again.", true, false,
       'C', none, old_d},
      {"digit", Script().Key('7'), "7: does not exist.  Please try again.", true, false, 'C', none,
       old_d},
      {"d, y", Script().Key('d').Key('y'), nullptr, true, true, 'C', none, old_d, true},
      {"D, Y", Script().Key('D').Key('Y'), nullptr, true, true, 'C', none, old_d, true},
      {"d, x", Script().Key('d').Key('x'), nullptr, false, false, 'D', none, old_d},
      {"d, Enter", Script().Key('d').Enter(), nullptr, false, false, 'D', none, old_d},
      {"a, n, work disk", Script().Key('a').Key('n').Type("work disk").Enter(),
       "The new volume label is now WORK DISK.", true, true, 'C', "work disk", old_d},
      {"a, N, 15 characters", Script().Key('a').Key('N').Type("fifteen letters").Enter(),
       "The new volume label is now FIFTEEN LETTERS.", true, true, 'C', "fifteen let", old_d},
      {"d, n, a new label replaces the old", Script().Key('d').Key('n').Type("New One").Enter(),
       "The new volume label is now NEW ONE.", true, true, 'C', none, "New One"},
      {"d, n, empty line removes the label", Script().Key('d').Key('n').Enter(),
       "There is no volume label now.", true, true, 'C', none, none},
      {"a, n, empty line on a drive without one", Script().Key('a').Key('n').Enter(),
       "There is no volume label now.", true, true, 'C', none, old_d},
      {"d, N, a star", Script().Key('d').Key('N').Type("NEW*").Enter(),
       "The label could not be changed.", false, true, 'D', none, old_d},
      {"d, n, a question mark", Script().Key('d').Key('n').Type("W?RK").Enter(),
       "The label could not be changed.", false, true, 'D', none, old_d},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh table for each case
    // Taken after the table is rewritten, so the comparison at the end covers this case's run
    // alone.
    const std::string table_before = ReadAll(table_);
    const LabelRun r = Run(c.script);
    EXPECT_EQ(r.end.kind, Kind::kExit);
    EXPECT_EQ(r.end.status, 0);
    if (c.message) {
      // back() on an empty container is undefined, so this must stop the test before the held
      // screen is read.
      ASSERT_FALSE(r.held.empty());
      EXPECT_TRUE(Centred(r.held.back(), 6, c.message));
      EXPECT_EQ(r.held.back().At(6, CentreColumn(c.message)).attr, kText);
      // The rest of the question box is wiped for the message.
      for (int row : {5, 7, 8}) EXPECT_EQ(r.held.back().Text(row, 19, 45), std::string(45, ' '));
      EXPECT_TRUE(BoxesShown(r.held.back()));
      EXPECT_TRUE(HeldTwoSeconds(r.elapsed_ms));
    } else {
      // No simulated time may pass on a way out without a message: the clock counts the hold, not
      // how long the host takes.
      EXPECT_EQ(r.elapsed_ms, 0);
    }
    if (c.wiped) {
      EXPECT_TRUE(WorkAreaBlank(r.screen));
    } else {
      EXPECT_TRUE(BoxesShown(r.screen));
      // Only a refused label gets here with a message: its text stays on row 6 after the hold,
      // where the other messages are wiped away with the boxes.
      if (c.message) {
        EXPECT_TRUE(Centred(r.screen, 6, c.message));
      }
    }
    EXPECT_EQ(r.mouse_visible, c.mouse);
    EXPECT_EQ(r.current_drive, c.current);
    EXPECT_EQ(r.screen.Text(1, 1, static_cast<int>(kTopRow.size())), kTopRow);
    EXPECT_EQ(r.screen.Text(25, 1, static_cast<int>(kBottomRow.size())), kBottomRow);
    EXPECT_EQ(Label('A'), c.label_a);
    EXPECT_EQ(Label('D'), c.label_d);
    // No case picks C, so its label shows that a change reaches the chosen drive only.
    EXPECT_EQ(Label('C'), "SYSTEM");
    // The chosen drive's directory is the one it had; only Y sets the
    // starting drive's to the suite's folder.
    EXPECT_EQ(r.dirs.at('D'), "\\SUB");
    EXPECT_EQ(r.dirs.at('A'), "\\");
    EXPECT_EQ(r.dirs.at('C'), c.yes ? "\\CORV310" : "\\");
    // A way out that changes nothing leaves the table as it was, byte for byte.
    if (!c.label_a && c.label_d == old_d) {
      // This also covers the empty line on A, which had no label: removing nothing reports success
      // without rewriting the table.
      EXPECT_EQ(ReadAll(table_), table_before);
    }
  }
}

// Each script ends at a question, so the screen is seen before the answer is given. Between them
// the runs cover a mixed case label, an upper case one and a drive without any.
TEST_F(VolumeLabelProgram, ShowsTheCurrentLabelInUpperCaseBeforeTheAnswer) {
  LabelRun r = Run(Script().Key('d'));
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(r.screen, 5, "OLD DISK is the current volume label."));
  EXPECT_TRUE(Centred(r.screen, 6, "Do you wish to leave it the same?"));
  // Row 7 must still be blank here, as the question for the new label goes there only after N.
  EXPECT_EQ(r.screen.Text(7, 19, 45), std::string(45, ' '));
  EXPECT_EQ(r.current_drive, 'D');  // the chosen drive is current while it asks

  r = Run(Script().Key('c'));
  EXPECT_TRUE(Centred(r.screen, 5, "SYSTEM is the current volume label."));

  r = Run(Script().Key('A'));
  EXPECT_TRUE(Centred(r.screen, 5, "There is currently no volume label."));

  // N asks for the new label on row 8 from column 20, echoing what is typed.
  r = Run(Script().Key('a').Key('n').Type("work"));
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(r.screen, 7, "What is the new label?"));
  // The echo keeps the typed case, unlike the later message. The fifth column is blank, so nothing
  // beyond the four typed characters is shown.
  EXPECT_EQ(r.screen.Text(8, 20, 5), "work ");
  EXPECT_EQ(r.screen.At(8, 20).attr, kText);
}

TEST_F(VolumeLabelProgram, AKeyEndsAHeldMessageAtOnce) {
  // One message each for an unknown drive, a missing letter and a completed change. The extra
  // blank at the end is the key that cuts the hold short.
  for (Script script : {Script().Key('q').Key(' '), Script().Enter().Key(' '),
                        Script().Key('a').Key('n').Type("x").Enter().Key(' ')}) {
    const LabelRun r = Run(script);
    EXPECT_EQ(r.end.kind, Kind::kExit);
    EXPECT_EQ(r.elapsed_ms, 0);
    EXPECT_TRUE(WorkAreaBlank(r.screen));
  }
}

TEST_F(VolumeLabelProgram, KeysWithoutALetterAreRefusedOnTheirOwnRow) {
  // An arrow key gives its 0; a control key shows as its glyph and does not
  // act on the screen (a form feed would clear all of it).
  struct Case {
    const char* name;
    Script script;
    // Character code expected in the cell where a drive letter would otherwise stand.
    std::uint8_t shown;
  };
  const Case kCases[] = {{"Right arrow", Script().Right(), 0},
                         {"Ctrl-L", Script().Key(12), 12},
                         {"Ctrl-K", Script().Key(11), 11},
                         {"Esc", Script().Esc(), 27}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LabelRun r = Run(c.script);
    EXPECT_EQ(r.end.kind, Kind::kExit);
    ASSERT_FALSE(r.held.empty());
    const std::string rest = ": does not exist.  Please try again.";
    // The leading blank stands in for the one cell of the key's glyph, so the text is centred as
    // 37 cells: 1 plus the 36 of rest.
    const int col = CentreColumn(" " + rest);
    // Compared by code and apart from the rest, because these codes are control characters that
    // would be awkward in a text comparison.
    EXPECT_EQ(r.held.back().At(6, col).ch, c.shown);
    EXPECT_EQ(r.held.back().Text(6, col + 1, static_cast<int>(rest.size())), rest);
    // Checked during the hold too, since a form feed acting on the screen would have cleared this
    // row before the final wipe.
    EXPECT_EQ(r.held.back().Text(1, 1, static_cast<int>(kTopRow.size())), kTopRow);
    EXPECT_TRUE(WorkAreaBlank(r.screen));
    EXPECT_EQ(r.screen.Text(1, 1, static_cast<int>(kTopRow.size())), kTopRow);
    EXPECT_EQ(r.screen.Text(25, 1, static_cast<int>(kBottomRow.size())), kBottomRow);
  }
}

TEST_F(VolumeLabelProgram, KeepsTheScreensRowsAndWipesOnlyRowsTwoToTwentyFour) {
  const LabelRun r =
      RunLabelProgram(Script().Key('d').Key('y'), root_, table_, Program, [](Machine& m) {
        // The rows are set before the painting, because row 30 exists only on the taller screen.
        // This setup replaces the one in Run, so D starts in its root here.
        m.pc.screen.SetRows(43);
        PaintRow(m.pc.screen, 30, "ROW THIRTY");
      });
  EXPECT_EQ(r.end.kind, Kind::kExit);
  EXPECT_EQ(r.screen.rows(), 43);
  EXPECT_TRUE(WorkAreaBlank(r.screen));
  EXPECT_EQ(r.screen.Text(25, 1, static_cast<int>(kBottomRow.size())), kBottomRow);
  EXPECT_EQ(r.screen.Text(30, 1, 10), "ROW THIRTY");
}

TEST_F(VolumeLabelProgram, YesMakesTheStartingDriveCurrentInTheSuitesFolder) {
  // Started on D: y makes D current again and its directory \CORV310.
  fs::create_directories(base_ / "d" / "corv310");
  // C becomes current when it is picked, so ending on D shows a real return to the starting drive.
  // C has a CORV310 folder of its own, yet its directory stays "\": the answer concerns the
  // starting drive and not the chosen one.
  const LabelRun r = RunLabelProgram(Script().Key('c').Key('y'), root_, table_, Program,
                                     [](Machine& m) { m.drives.SelectDrive('D'); });
  EXPECT_EQ(r.end.kind, Kind::kExit);
  EXPECT_EQ(r.current_drive, 'D');
  // The folder was made in lower case on the host; the drive reports it in upper case.
  EXPECT_EQ(r.dirs.at('D'), "\\CORV310");
  EXPECT_EQ(r.dirs.at('C'), "\\");
  EXPECT_TRUE(WorkAreaBlank(r.screen));
  EXPECT_TRUE(r.mouse_visible);
}

TEST(VolumeLabelChooser, EightDrivesShowTheFirstSixAndTheOthersStillPick) {
  TempFolder folder;
  const fs::path root = folder.path() / "root";
  std::string table_text;
  // Every drive, C included, gets its own folder and a label with its letter in it, so a mix-up
  // between drives shows in the label. The suite root is a separate folder that no drive maps.
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    const fs::path dir = folder.path() / std::string(1, letter);
    fs::create_directories(dir);
    table_text += std::string(1, letter) + ": dir " + dir.native() + " label=\"" +
                  std::string(1, letter) + " DRIVE\"\n";
  }
  fs::create_directories(root);
  const fs::path table = folder.path() / "drives.cfg";
  WriteAll(table, table_text);

  LabelRun r = RunLabelProgram(Script(), root, table, Program);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r.screen.Text(14, 15 + 10 * i, 1), std::string(1, static_cast<char>('A' + i)));
  }
  // G and H have no box of their own.
  EXPECT_EQ(r.screen.RowText(14).find_first_of("GH"), std::string::npos);

  // One lower case and one upper case key, both for drives without a box: the pick goes by the
  // letter and not by what the chooser displays.
  for (const char key : {'g', 'H'}) {
    const std::string label = std::string(1, AsciiUpper(key)) + " DRIVE";
    r = RunLabelProgram(Script().Key(static_cast<std::uint8_t>(key)), root, table, Program);
    EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
    EXPECT_TRUE(Centred(r.screen, 5, label + " is the current volume label."));
    EXPECT_EQ(r.current_drive, AsciiUpper(key));
  }
  r = RunLabelProgram(Script().Key('g').Key('n').Type("seventh").Enter(), root, table, Program);
  EXPECT_EQ(r.end.kind, Kind::kExit);
  EXPECT_EQ(TableLabel(root, table, 'G'), "seventh");
  // F owns the last box, so it would be the one changed if a pick beyond the sixth drive were held
  // to the boxes.
  EXPECT_EQ(TableLabel(root, table, 'F'), "F DRIVE");
  EXPECT_EQ(r.current_drive, 'C');
}

TEST(VolumeLabelDrives, AReadOnlyDriveAndAnEmptyDisketteDriveCannotBeChanged) {
  TempFolder folder;
  const fs::path root = folder.path() / "root";
  fs::create_directories(root);
  const fs::path table = folder.path() / "drives.cfg";
  // The image named for A is never created, which makes A a diskette drive without a medium. C is
  // the write-protected one.
  WriteAll(table, "A: image " + (folder.path() / "no-diskette.img").native() + "\n" + "C: dir " +
                      root.native() + " ro label=KEEP\n");

  // The diskette drive without a medium passes the check and reads as no label.
  LabelRun r = RunLabelProgram(Script().Key('a'), root, table, Program);
  EXPECT_EQ(r.end.kind, Kind::kScriptEnd);
  EXPECT_TRUE(Centred(r.screen, 5, "There is currently no volume label."));

  // Two different causes, no medium and write protection, end in the same message with the boxes
  // left standing and the chosen drive current.
  for (const char key : {'a', 'c'}) {
    SCOPED_TRACE(key);
    r = RunLabelProgram(Script().Key(static_cast<std::uint8_t>(key)).Key('n').Type("NEW").Enter(),
                        root, table, Program);
    EXPECT_EQ(r.end.kind, Kind::kExit);
    ASSERT_FALSE(r.held.empty());
    EXPECT_TRUE(Centred(r.held.back(), 6, "The label could not be changed."));
    EXPECT_TRUE(BoxesShown(r.screen));
    EXPECT_EQ(r.current_drive, AsciiUpper(key));
  }
  EXPECT_EQ(TableLabel(root, table, 'C'), "KEEP");
  // The failed change must not create the image file as a side effect, which would turn the empty
  // drive into one with a medium.
  EXPECT_FALSE(fs::exists(folder.path() / "no-diskette.img"));
}

TEST(VolumeLabelDrives, ChangesTheLabelOfAFatDisketteImage) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  TempFolder folder;
  const fs::path root = folder.path() / "root";
  fs::create_directories(root);
  const fs::path image = folder.path() / "diskette.img";
  // The starting label comes from the FAT tools, so the first run shows that the program reads a
  // label it did not write.
  ASSERT_TRUE(MakeFatImage(image, 12, "OLDLABEL"));
  const fs::path table = folder.path() / "drives.cfg";
  WriteAll(table, "A: image " + image.native() + "\nC: dir " + root.native() + "\n");

  LabelRun r = RunLabelProgram(Script().Key('a'), root, table, Program);
  EXPECT_TRUE(Centred(r.screen, 5, "OLDLABEL is the current volume label."));

  r = RunLabelProgram(Script().Key('a').Key('n').Type("work disk").Enter(), root, table, Program);
  EXPECT_EQ(r.end.kind, Kind::kExit);
  ASSERT_FALSE(r.held.empty());
  EXPECT_TRUE(Centred(r.held.back(), 6, "The new volume label is now WORK DISK."));
  // Read back with the outside tool: the typed case is stored, although the message and the next
  // run's question show upper case.
  EXPECT_EQ(FatLabel(image), "work disk");
  // Status 0 means that fsck.fat finds the image consistent, which a label written to only one of
  // its two places would upset.
  EXPECT_EQ(FsckStatus(image), 0);

  r = RunLabelProgram(Script().Key('a'), root, table, Program);
  EXPECT_TRUE(Centred(r.screen, 5, "WORK DISK is the current volume label."));

  r = RunLabelProgram(Script().Key('a').Key('n').Enter(), root, table, Program);
  ASSERT_FALSE(r.held.empty());
  EXPECT_TRUE(Centred(r.held.back(), 6, "There is no volume label now."));
  // Here an empty string means no label, where TableLabel gives nullopt for a directory drive.
  EXPECT_EQ(FatLabel(image), "");
  EXPECT_EQ(FsckStatus(image), 0);
}

}  // namespace
}  // namespace cv3
