// An lp print-out that waits for more lines is sent on every way out, the
// signals that end the program too: a stand-in lp on PATH records the job.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

void Command(const std::string& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  chmod(file.c_str(), 0755);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Way {
  const char* name;
  int signal;
};

class PrintJobAtTheEnd : public ::testing::TestWithParam<Way> {};

TEST_P(PrintJobAtTheEnd, IsSentBeforeTheSignalEndsTheProgram) {
  const Way& w = GetParam();
  // SIGQUIT's default action dumps core: not here.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  SuiteRoot root;
  const std::string bin = root.path() + "/fake-bin";
  std::filesystem::create_directories(bin);
  Command(bin + "/lpstat",
          "case \"$1\" in\n"
          "  -p) echo \"printer $2 is idle.  enabled since Mon 01 Jan 2024\" ;;\n"
          "  -a) echo \"$2 accepting requests since Mon 01 Jan 2024\" ;;\n"
          "esac\n");
  Command(bin + "/lp",
          "cat > \"" + root.path() + "/job\"\necho \"$@\" > \"" + root.path() + "/args\"\n");
  std::vector<std::string> env = root.Env();
  for (std::string& e : env) {
    if (e.rfind("CV3_PRINTER=", 0) == 0) e = "CV3_PRINTER=lp:office";
  }
  const char* path = std::getenv("PATH");
  env.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));

  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, env));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  term.Send("\x1bs");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.Row(3).find("Standard Calculator") != std::string::npos; }));
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.ScreenContains("What are the numbers to calculate?"); }));
  term.Send("2+3*4\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("print out"); }));
  term.Send("y");  // the line goes into the job, which waits for more
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Press any key"); }));
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/job"));

  kill(term.pid(), w.signal);
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == w.signal) << *status;
  EXPECT_NE(FileText(root.path() + "/job").find("2+3*4"), std::string::npos);
  EXPECT_EQ(FileText(root.path() + "/args"), "-s -o raw -d office\n");
  if (w.signal != SIGHUP) {
    // The terminal is the shell's again.
    EXPECT_FALSE(term.altscreen);
    EXPECT_TRUE(term.cursor_visible);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintJobAtTheEnd,
                         ::testing::Values(Way{"Sigterm", SIGTERM}, Way{"Sighup", SIGHUP},
                                           Way{"Sigint", SIGINT}, Way{"Sigquit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv3
