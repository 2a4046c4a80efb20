// Bad settings stop a program at its start, before any screen: one line on
// standard error naming the file (and the table line), and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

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
  const fs::path root = fs::temp_directory_path() / ("cv3settings-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "corv310");
  std::ofstream(root / "cv3.cfg") << "C\r\n";
  if (c.table) std::ofstream(root / "drives.cfg") << Replace(c.table, root.native());
  const std::string env_root = c.missing_root ? (root / "gone").native() : root.native();
  // Wide enough for the line with its temporary paths on one row.
  PtyTerm term(25, 250);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, {"CV3_ROOT=" + env_root, "CV3_DRIVES",
                                             "TERM=xterm-256color", "CV3_SOUND=off"}));
  if (!c.message) {
    // A good table: the program goes on to its screen.
    EXPECT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
    fs::remove_all(root);
    return;
  }
  const auto status = term.WaitExit();
  term.Pump(100);
  fs::remove_all(root);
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
        Case{"GoodTable", "# mine\r\n\r\nC: dir @ label=\"WORK\"\r\n", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv3
