// Bad settings stop a program at its start, before any screen: one line on
// standard error naming the file (and the table line) or the variable and
// its value, and status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using testing::kBin;
using testing::PtyTerm;

struct Case {
  const char* name;
  const char* table;    // drives.cfg in the root; nullptr: none
  bool missing_root;    // CV3_ROOT names a folder that is not there
  const char* message;  // after "cv3rc: "; @ stands for the root; nullptr: none
  // A setting, NAME=VALUE with @ for the root. The root holds a file
  // "passwd", a FIFO "fifo" and a folder "folder" to name.
  const char* setting = nullptr;
};

std::string Replace(std::string text, const std::string& root) {
  for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
    text.replace(at, 1, root);
  return text;
}

class BadSettings : public ::testing::TestWithParam<Case> {};

TEST_P(BadSettings, StopTheStartWithOneLineAndStatusTwo) {
  if (!fs::exists(kBin + "/cv3rc")) GTEST_SKIP() << "cv3rc is not built";
  const Case& c = GetParam();
  const TempFolder folder("cv3settings");
  const fs::path& root = folder.path();
  fs::create_directories(root / "corv310");
  std::ofstream(root / "cv3.cfg") << "C\r\n";
  if (c.table) std::ofstream(root / "drives.cfg") << Replace(c.table, root.native());
  const std::string passwd = "root:x:0:0:root:/root:/bin/sh\n";
  std::ofstream(root / "passwd") << passwd;
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  fs::create_directories(root / "folder");
  const std::string env_root = c.missing_root ? (root / "gone").native() : root.native();
  std::vector<std::string> env = {"CV3_ROOT=" + env_root, "CV3_DRIVES",          "CV3_PRINTER",
                                  "CV3_ESCDELAY",         "TERM=xterm-256color", "CV3_SOUND=off"};
  if (c.setting) env.push_back(Replace(c.setting, root.native()));
  // Wide enough for the line with its temporary paths on one row.
  PtyTerm term(25, 250);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, env));
  if (!c.message) {
    // A good table: the program goes on to its screen.
    EXPECT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
    return;
  }
  const auto status = term.WaitExit();
  term.Pump(100);
  std::ifstream in(root / "passwd");
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, passwd);  // a refused destination is never written
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  const std::string line = "cv3rc: " + Replace(c.message, root.native());
  EXPECT_TRUE(term.RowStartsWith(1, line)) << term.Row(1);
  EXPECT_EQ(term.Row(2), std::string(250, ' '));
  EXPECT_FALSE(term.altscreen);
}

INSTANTIATE_TEST_SUITE_P(
    Start, BadSettings,
    ::testing::Values(
        Case{"MissingRoot", nullptr, true, "CV3_ROOT: @/gone: No such file or directory"},
        Case{"UnreadableLine", "# the suite\nC: dir @\n\nD: dri /tmp\n", false,
             "@/drives.cfg, line 4: not a drive line (C: dir PATH, A: image PATH)"},
        Case{"NoDriveC", "D: dir @\n", false, "@/drives.cfg: no drive C: on an existing folder"},
        Case{"DriveCMissing", "C: dir @/nowhere\n", false,
             "@/drives.cfg: no drive C: on an existing folder"},
        Case{"DriveCAnImage", "C: image @/disk.img\n", false,
             "@/drives.cfg: no drive C: on an existing folder"},
        // Comments, blank lines and a good C: pass: the start goes on to the
        // terminal check.
        Case{"GoodTable", "# mine\r\n\r\nC: dir @ label=\"WORK\"\r\n", false, nullptr},
        // A device: port must be a character device: an ordinary file would
        // be overwritten from its start, a FIFO would hang the program.
        Case{"DeviceOnAFile", nullptr, false,
             "CV3_PRINTER: device:@/passwd: not a character device", "CV3_PRINTER=device:@/passwd"},
        Case{"DeviceOnAFifo", nullptr, false, "CV3_PRINTER: device:@/fifo: not a character device",
             "CV3_PRINTER=device:@/fifo"},
        Case{"DeviceOnAFolder", nullptr, false,
             "CV3_PRINTER: device:@/folder: not a character device", "CV3_PRINTER=device:@/folder"},
        // An unplugged printer is a port not ready, not a bad setting.
        Case{"DeviceNotThereYet", nullptr, false, nullptr, "CV3_PRINTER=device:@/lp0"},
        Case{"DeviceACharacterDevice", nullptr, false, nullptr, "CV3_PRINTER=device:/dev/null"},
        Case{"PrinterOfNoForm", nullptr, false,
             "CV3_PRINTER: printer.txt: not file:PATH, lp, lp:DEST or device:PATH",
             "CV3_PRINTER=printer.txt"},
        Case{"LpDestinationAnOption", nullptr, false,
             "CV3_PRINTER: lp:-h: not a destination name (printable, no blank or #, "
             "printer[/instance], no leading -)",
             "CV3_PRINTER=lp:-h"},
        Case{"LpDestinationWithControls", nullptr, false,
             "CV3_PRINTER: lp:a\\x1B[2J: not a destination name (printable, no blank or #, "
             "printer[/instance], no leading -)",
             "CV3_PRINTER=lp:a\x1b[2J"},
        Case{"LpInstance", nullptr, false, nullptr, "CV3_PRINTER=lp:office/draft"},
        Case{"EscDelayNotANumber", nullptr, false,
             "CV3_ESCDELAY: 25ms: not a whole number of milliseconds from 0 to 1000",
             "CV3_ESCDELAY=25ms"},
        Case{"EscDelayTooLong", nullptr, false,
             "CV3_ESCDELAY: 1001: not a whole number of milliseconds from 0 to 1000",
             "CV3_ESCDELAY=1001"},
        Case{"EscDelayNegative", nullptr, false,
             "CV3_ESCDELAY: -5: not a whole number of milliseconds from 0 to 1000",
             "CV3_ESCDELAY=-5"},
        Case{"EscDelayInRange", nullptr, false, nullptr, "CV3_ESCDELAY=1000"},
        Case{"DrivesOnAFifo", nullptr, false, "CV3_DRIVES: @/fifo: not a regular file",
             "CV3_DRIVES=@/fifo"},
        Case{"DrivesOnADevice", nullptr, false, "CV3_DRIVES: /dev/null: not a regular file",
             "CV3_DRIVES=/dev/null"},
        Case{"DrivesOnAFolder", nullptr, false, "CV3_DRIVES: @/folder: a folder, not a file",
             "CV3_DRIVES=@/folder"},
        // The first label change writes a table that is not there yet.
        Case{"DrivesNotThereYet", nullptr, false, nullptr, "CV3_DRIVES=@/mine.cfg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv3
