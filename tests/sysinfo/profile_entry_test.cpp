// A machine profile with a bad line stops a program at its entry, before
// any screen, with one line on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sysinfo_fixture.h"
#include "toolkit/entry.h"

namespace cv3 {
namespace {

bool body_ran = false;
void Body(Machine&) { body_ran = true; }

struct EntryRun {
  int status = -1;
  std::string err;
};

// ProgramMain with CV3_MACHINE set and standard error caught in a file.
EntryRun RunEntry(const TempFolder& dir, const std::string& profile_file) {
  setenv("CV3_MACHINE", profile_file.c_str(), 1);
  std::fflush(stderr);
  const int saved = dup(2);
  const std::string err_file = dir.Path("stderr.txt");
  const int fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  close(fd);
  char name[] = "cv3si";
  char* argv[] = {name, nullptr};
  EntryRun run;
  body_ran = false;
  run.status = ProgramMain(1, argv, ProgramInfo{"cv3si", "test"}, Body);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  unsetenv("CV3_MACHINE");
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

TEST(ProfileAtTheEntry, ABadLineEndsTheProgramWithStatus2BeforeAnyScreen) {
  TempFolder dir;
  dir.Write("bad.cfg", "# an XT\nmodel=0xFE\nspeed=fast\n");
  const EntryRun run = RunEntry(dir, dir.Path("bad.cfg"));
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(body_ran);
  EXPECT_EQ(run.err, "cv3si: " + dir.Path("bad.cfg") + ", line 3: unknown setting \"speed\"\n");
}

TEST(ProfileAtTheEntry, AMissingFileIsRefusedToo) {
  TempFolder dir;
  const EntryRun run = RunEntry(dir, dir.Path("none.cfg"));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("none.cfg: cannot read the machine profile"), std::string::npos)
      << run.err;
}

TEST(ProfileAtTheEntry, AGoodProfileGoesOnToTheTerminal) {
  // The test's standard input is no terminal, so the entry stops there: the
  // profile itself was accepted.
  TempFolder dir;
  if (isatty(0) && isatty(1)) GTEST_SKIP() << "run from a terminal";
  const EntryRun run = RunEntry(dir, InstalledProfile("ps2-80"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cv3si: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace cv3
