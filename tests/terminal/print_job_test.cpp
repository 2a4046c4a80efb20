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

#include "lp_standin.h"
#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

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
  const std::vector<std::string> env = testing::StandInSpooler(
      root, "cat > \"" + root.path() + "/job\"\necho \"$@\" > \"" + root.path() + "/args\"\n");

  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, env));
  ASSERT_TRUE(testing::PrintACalculation(term));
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
