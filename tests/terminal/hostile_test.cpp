// The real programs with hostile files in place of the suite's own: each
// ends in the suite's own message or fault report, or carries on, and never
// crashes, hangs or leaves the terminal unrestored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool Restored(const PtyTerm& t) {
  termios now{};
  tcgetattr(t.slave(), &now);
  return !t.altscreen && t.cursor_visible && t.mouse == VTERM_PROP_MOUSE_NONE &&
         (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
}

// What the program wrote after its last restore: its standard error note.
std::string AfterRestore(const PtyTerm& t) {
  const std::string& out = t.raw();
  const auto at = out.rfind("\x1b[?1049l");
  return at == std::string::npos ? out : out.substr(at);
}

// Ends a run: the exit status, with the checks every hostile file shares.
int Finish(PtyTerm& t) {
  const auto status = t.WaitExit(10000);
  EXPECT_TRUE(status) << "no exit";
  if (!status) return -1;
  EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_TRUE(Restored(t));
  EXPECT_EQ(t.raw().find("Sanitizer"), std::string::npos) << AfterRestore(t);
  EXPECT_EQ(t.raw().find("runtime error:"), std::string::npos) << AfterRestore(t);
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// The world clock's first description (Auckland) with a given file.
class Descriptions : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_.path() + "/corv310/help"); }
  std::string File() const { return root_.path() + "/corv310/help/auckland.txt"; }

  void Open(PtyTerm& t) {
    ASSERT_TRUE(t.Spawn({kBin + "/cv3wc"}, root_.Env()));
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " City"); }));
    t.Send(
        "\x1b"
        "c");
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Auckland"); }));
    t.Send("\r");
  }

  // Esc closes the viewer; then Exit To DOS.
  void LeaveViewerAndExit(PtyTerm& t) {
    t.Send("\x1b");
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.Char(2, 1) != U'\u2554'; }, 10000));
    t.Pump(100);
    t.Send("\x1bx");
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Exit To DOS"); }));
    t.Send("d");
  }

  SuiteRoot root_;
};

TEST_F(Descriptions, A20MegabyteBinaryFileShowsInTheFrameAndLeavesWithEsc) {
  std::mt19937 rng(20);
  std::string bytes(20u << 20, '\0');
  // Without Ctrl-Z, which would end the file at once: all 20 MB are lines.
  for (char& c : bytes) {
    c = static_cast<char>(rng());
    if (c == '\x1A') c = '\x1B';
  }
  // A terminal's title and screen-clearing sequences among the bytes.
  bytes.replace(0, 30,
                "\x1b]2;PWNED\x07\x1b[2J\x0c\x1b[?1049l\x1b"
                "c");
  WriteBytes(File(), bytes);
  PtyTerm t(25, 80);
  Open(t);
  ASSERT_TRUE(t.PumpUntilFrame(
      [&] { return t.Char(2, 1) == U'\u2554' && t.Char(23, 80) == U'\u255D'; }, 15000))
      << t.Row(2) << "\n"
      << t.Row(3) << "\n"
      << t.Row(22) << "\n"
      << t.Row(23) << "\n"
      << t.Row(24);
  EXPECT_TRUE(t.altscreen);
  // The first line's escapes, form feed and bell are glyphs in the window.
  EXPECT_TRUE(t.ScreenContains("\u2190]2;PWNED\u2022\u2190[2J\u2640\u2190[?1049l\u2190c"))
      << t.Row(3);
  EXPECT_EQ(t.raw().find("\x1b]2;PWNED"), std::string::npos);
  t.Send("\x1b[6~");  // PgDn over the binary lines
  t.Pump(200);
  EXPECT_EQ(t.Char(2, 1), U'\u2554');
  LeaveViewerAndExit(t);
  EXPECT_EQ(Finish(t), 0);
}

TEST_F(Descriptions, AFileWithNoLineEndShowsItsStartAndTheCut) {
  WriteBytes(File(), std::string(20u << 20, 'x'));
  PtyTerm t(25, 80);
  Open(t);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.Char(2, 1) == U'\u2554'; }, 15000));
  // The line's start, then the row of asterisks: the reading stopped at the
  // line's byte bound. The window shrinks to the two.
  EXPECT_EQ(t.Row(3).substr(3, 76), std::string(76, 'x'));  // behind the frame's UTF-8
  EXPECT_EQ(t.Row(4).substr(3, 76), std::string(76, '*'));
  EXPECT_EQ(t.Char(5, 1), U'\u255A');
  LeaveViewerAndExit(t);
  EXPECT_EQ(Finish(t), 0);
}

TEST_F(Descriptions, AFifoIsTheFaultReportAtOnce) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  PtyTerm t(25, 80);
  Open(t);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Hit any key to return to system"); }))
      << t.Row(12);
  EXPECT_TRUE(t.ScreenContains("Path/File access error"));
  t.Send("x");
  EXPECT_EQ(Finish(t), 1);
  EXPECT_NE(AfterRestore(t).find("Path/File access error"), std::string::npos);
}

// cv3.cfg names the drive the sibling programs are on; Exit To Main reads it.
class Config : public ::testing::Test {
 protected:
  std::string Note(const std::string& cfg) {
    WriteBytes(root_.path() + "/cv3.cfg", cfg);
    PtyTerm t(25, 80);
    EXPECT_TRUE(t.Spawn({kBin + "/cv3rc"}, root_.Env()));
    EXPECT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
    t.Send("\x1bx");
    EXPECT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Exit To Main"); }));
    t.Send("m");
    EXPECT_TRUE(t.PumpUntilFrame([&] {
      return t.ScreenContains("Hit any key to return to system");
    })) << t.Row(12);
    t.Send("x");
    EXPECT_EQ(Finish(t), 1);
    return AfterRestore(t);
  }
  SuiteRoot root_;
};

TEST_F(Config, AOneMegabyteLineIsPathNotFoundToldInShort) {
  std::string line(1u << 20, 'A');
  line.replace(10, 12, "\x1b]2;PWNED\x07");
  const std::string note = Note(line + "\r\n");
  EXPECT_NE(note.find("Path not found"), std::string::npos) << note.substr(0, 300);
  // Neither the whole line nor its escape reaches the terminal raw.
  EXPECT_LT(note.size(), 2000u);
  EXPECT_EQ(note.find("\x1b]2;"), std::string::npos);
}

TEST_F(Config, ADriveThatDoesNotExistIsPathNotFound) {
  const std::string note = Note("Q\r\n");
  EXPECT_NE(note.find("Path not found"), std::string::npos) << note;
}

// A drive text that climbs out of the drive stays inside it, where no
// program of that name is.
TEST_F(Config, AClimbingDriveTextFindsNoProgramOutsideTheDrive) {
  const std::string note = Note("C:\\..\\..\\..\\..\\..\\..\\usr\\bin\r\n");
  EXPECT_TRUE(note.find("Path not found") != std::string::npos ||
              note.find("File not found") != std::string::npos)
      << note;
}

// A table whose drives all climb out of its folder is the user's to make:
// the programs run on it and leave as usual.
TEST(HostileSettings, ADriveTableOfClimbingPathsRunsAndLeaves) {
  SuiteRoot root;
  fs::create_directories(root.path() + "/t");
  WriteBytes(root.path() + "/t/drives.cfg",
             "C: dir ../../../../../../..\nD: dir ..\\..\\..\nE: dir ../t/../../..\n");
  std::vector<std::string> env = root.Env();
  env.push_back("CV3_DRIVES=" + root.path() + "/t/drives.cfg");
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, env));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  t.Send("\x1bx");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Exit To DOS"); }));
  t.Send("d");
  EXPECT_EQ(Finish(t), 0);
}

// Settings of our PC that make no sense: told before the screen starts.
TEST(HostileSettings, ADriveTableOfNonsenseAndClimbingPathsIsRefusedAtStart) {
  SuiteRoot root;
  std::mt19937 rng(7);
  std::string table = "C: dir ../../../../../..\nD: dir ..\\..\\..\nE: image ../../../dev/zero\n";
  for (int i = 0; i < 200; ++i) {
    std::string line;
    for (int k = 0; k < 40; ++k) line += static_cast<char>(rng() % 256);
    std::replace(line.begin(), line.end(), '\n', ' ');
    table += line + "\n";
  }
  WriteBytes(root.path() + "/drives.cfg", table);
  for (const char* program : {"cv3rc", "cv3si", "cv310"}) {
    SCOPED_TRACE(program);
    PtyTerm t(25, 80);
    ASSERT_TRUE(t.Spawn({kBin + "/" + program}, root.Env()));
    const int status = Finish(t);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(t.ScreenContains(" Standard Calculator"));
    const std::string out = t.raw();
    EXPECT_NE(out.find("drives.cfg"), std::string::npos) << out.substr(0, 400);
    EXPECT_LT(out.size(), 2000u);
  }
}

TEST(HostileSettings, AMachineProfileWithEveryKeyWrongIsRefusedAtStart) {
  SuiteRoot root;
  const std::string profile = root.path() + "/bad.machine";
  WriteBytes(profile,
             "adapter=tandy\nprocessor=z80\ncoprocessor=yes\nbase_memory=-1\n"
             "extended_memory=99999999\nems=lots\nrom_date=yesterday\nmouse=seven\n"
             "cdrom=27\ndos=x.y\nserial=nine\n");
  std::vector<std::string> env = root.Env();
  env.push_back("CV3_MACHINE=" + profile);
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3si"}, env));
  const int status = Finish(t);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  const std::string out = t.raw();
  EXPECT_NE(out.find("bad.machine, line 1"), std::string::npos) << out.substr(0, 400);
}

}  // namespace
}  // namespace cv3
