// The fault report's line on standard error in a real terminal: a file's
// text in it is escaped and cut, so the file cannot set the terminal's title
// or flood it; a print fault names where it printed and why it failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

// Takes cv3rc to the fault and past it; returns what the program wrote from
// the fault on (the screen's last frames, the restore, standard error).
std::string FaultTail(PtyTerm& t, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    t.Send(k);
    t.Pump(200);
  }
  EXPECT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Hit any key to return to system"); }))
      << t.Row(1) << "\n"
      << t.Row(12);
  const std::size_t mark = t.raw().size();
  t.Send("x");
  const auto status = t.WaitExit();
  EXPECT_TRUE(status.has_value());
  if (status) {
    EXPECT_EQ(WEXITSTATUS(*status), 1);
  }
  return t.raw().substr(mark);
}

// F10, Left, Enter: the Exit menu; M: "Exit To Main", which reads cv3.cfg.
const std::vector<std::string> kExitToMain = {"\x1b[21~", "\x1b[D", "\r", "m"};

TEST(FaultLine, ATitleSequenceInTheSettingsFileReachesStandardErrorEscaped) {
  SuiteRoot root;
  std::ofstream(root.path() + "/cv3.cfg", std::ios::binary) << "\x1b]2;PWNED\x07\r\n";
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  const std::string tail = FaultTail(t, kExitToMain);
  EXPECT_EQ(t.raw().find("\x1b]2;PWNED"), std::string::npos) << "the title sequence went out raw";
  EXPECT_NE(tail.find("\\x1B]2;PWNED\\x07"), std::string::npos) << ::testing::PrintToString(tail);
}

TEST(FaultLine, AMegabyteLineInTheSettingsFileIsCut) {
  SuiteRoot root;
  std::ofstream(root.path() + "/cv3.cfg", std::ios::binary) << std::string(1 << 20, 'A') << "\r\n";
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  const std::string tail = FaultTail(t, kExitToMain);
  const auto line = tail.find("cv3rc: ");
  ASSERT_NE(line, std::string::npos) << ::testing::PrintToString(tail.substr(0, 400));
  const std::string err = tail.substr(line, tail.find('\n', line) - line);
  EXPECT_LT(err.size(), 300u) << err.substr(0, 400);
  EXPECT_NE(err.find(std::string(200, 'A') + "..."), std::string::npos) << err.substr(0, 400);
}

TEST(FaultLine, APrintFaultNamesTheDestinationAndTheSystemsText) {
  SuiteRoot root;
  const std::string dir = root.path() + "/printer-dir";
  std::filesystem::create_directories(dir);
  auto env = root.Env();
  for (std::string& e : env) {
    if (e.rfind("CV3_PRINTER=", 0) == 0) e = "CV3_PRINTER=file:" + dir;
  }
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, env));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  t.Send("\x1bs");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.Row(3).find("Standard Calculator") != std::string::npos; }));
  t.Send("\r");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.ScreenContains("What are the numbers to calculate?"); }));
  const std::string tail = FaultTail(t, {"2+3\r", "y"});
  EXPECT_TRUE(t.ScreenContains("Device fault: printing to file:" + dir + ": Is a directory") ||
              tail.find("cv3rc: Device fault: printing to file:" + dir + ": Is a directory") !=
                  std::string::npos)
      << ::testing::PrintToString(tail.substr(0, 600));
}

}  // namespace
}  // namespace cv3
