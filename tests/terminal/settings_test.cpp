// Bad settings stop a program at its start, before any screen: one line on
// standard error naming the file (and the table line), and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "suite_root.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using testing::kBin;

struct Case {
  const char* name;
  const char* table;    // drives.cfg in the root; nullptr: none
  bool missing_root;    // CV3_ROOT names a folder that is not there
  const char* message;  // after "cv3rc: "; @ stands for the root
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
  // Standard input is no terminal: a good start would stop at that check
  // instead, with its own message.
  FILE* p = ::popen(
      ("env -u CV3_DRIVES CV3_ROOT=" + env_root + " " + kBin + "/cv3rc 2>&1 </dev/null").c_str(),
      "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  fs::remove_all(root);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(out, "cv3rc: " + Replace(c.message, root.native()) + "\n");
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
        Case{"GoodTable", "# mine\r\n\r\nC: dir @ label=\"WORK\"\r\n", false,
             "standard input and output must be a terminal"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv3
