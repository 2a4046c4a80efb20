// The suite installed for the whole machine, as make install lays it out
// (the same script, on the programs of this build), into a temporary DESTDIR
// with a temporary HOME and XDG_DATA_HOME: the commands on the PATH, each
// user's own drive C:, the install folder as the read-only drive S:, and an
// uninstall that leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using testing::kBin;
using testing::PtyTerm;

const char* const kPrograms[] = {"cv310", "cv3rc", "cv3wc", "cv3si", "cv3rv", "cv3cl"};
const std::string kSource = CV3_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Standard output of a shell command, and its exit status.
std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Every entry under a folder: its kind, mode and content (or link target).
std::map<std::string, std::string> Snapshot(const fs::path& top) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + ":";
    if (e.is_symlink())
      what += fs::read_symlink(e.path()).native();
    else if (e.is_regular_file())
      what += ReadAll(e.path());
    entries[fs::relative(e.path(), top).native()] = what;
  }
  return entries;
}

std::string Screen(const PtyTerm& term) {
  std::string out;
  for (int r = 1; r <= 25; ++r) out += term.Row(r) + "\n";
  return out;
}

// Text that mandoc rendered, without its overstrikes.
std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\b') {
      if (!out.empty()) out.pop_back();
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The installed program's folder: the running process whose executable it is.
bool RunningFrom(const fs::path& exe) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(e.path() / "exe", ec);
    if (!ec && target == exe) return true;
  }
  return false;
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : kPrograms) {
      if (!fs::exists(kBin + "/" + p)) GTEST_SKIP() << p << " is not built";
    }
    base_ = fs::temp_directory_path() / ("cv3install-" + std::to_string(getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "home");
    dest_ = base_ / "stage" / "usr" / "local";
    const auto [out, status] =
        Shell("bash " + kSource + "/packaging/install " + kBin + " " + dest_.native() + " 2>&1");
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    if (!base_.empty()) fs::remove_all(base_);
  }

  fs::path Data() const { return base_ / "data"; }
  fs::path User() const { return Data() / "corvane3"; }
  fs::path Lib() const { return dest_ / "lib" / "corvane3"; }
  std::vector<std::string> Env() const {
    return {"HOME=" + (base_ / "home").native(),
            "XDG_DATA_HOME=" + Data().native(),
            "TERM=xterm-256color",
            "COLORTERM=truecolor",
            "CV3_SOUND=off",
            "CV3_ROOT",
            "CV3_PRINTER",
            "CV3_DRIVES",
            "CV3_MACHINE"};
  }

  fs::path base_;
  fs::path dest_;
};

TEST_F(Installed, TheLayoutHoldsLinkedCommandsProgramsPagesAndNoSettings) {
  for (const char* p : kPrograms) {
    const fs::path link = dest_ / "bin" / p;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/corvane3/corv310") / p);
    EXPECT_EQ(fs::canonical(link), fs::canonical(Lib() / "corv310" / p));
    EXPECT_TRUE(fs::exists(dest_ / "share/man/man1" / (std::string(p) + ".1"))) << p;
  }
  EXPECT_TRUE(fs::exists(dest_ / "share/man/man7/corvane3.7"));
  EXPECT_TRUE(fs::exists(Lib() / "corv310/help/rio.txt"));
  EXPECT_TRUE(fs::exists(Lib() / "corv310/machines/xt-hercules"));
  // The settings are each user's: none lies in the install folder.
  EXPECT_FALSE(fs::exists(Lib() / "cv3.cfg"));
  EXPECT_FALSE(fs::exists(Lib() / "drives.cfg"));
}

TEST_F(Installed, EachCommandAnswersItsVersionWithoutTouchingTheUsersFolder) {
  for (const char* p : kPrograms) {
    const auto [out, status] = Shell((dest_ / "bin" / p).native() + " --version");
    EXPECT_EQ(status, 0) << p;
    EXPECT_EQ(out, std::string(p) + " (Corvane III) 3.10\n");
  }
  EXPECT_FALSE(fs::exists(User()));
}

// --help stays short and points to the pages; only the menu programs offer
// the switches.
TEST_F(Installed, HelpPointsToTheManPagesAndListsSwitchesWhereTheyAreRead) {
  for (const char* p : kPrograms) {
    const auto [out, status] = Shell((dest_ / "bin" / p).native() + " --help");
    EXPECT_EQ(status, 0) << p;
    EXPECT_NE(out.find(std::string("man ") + p + ", man corvane3"), std::string::npos) << out;
    const bool menu_program = std::string(p) != "cv3rv";
    EXPECT_EQ(out.find("[43] [50] [IM]") != std::string::npos, menu_program) << out;
    EXPECT_EQ(out.find("IM       the menus ignore the mouse") != std::string::npos, menu_program);
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 8) << out;
  }
}

TEST_F(Installed, PrintsOnTheUsersDriveHandsOverOnDriveSAndCannotLabelIt) {
  const auto before = Snapshot(dest_);

  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({(dest_ / "bin" / "cv3rc").native()}, Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }))
      << term.Row(1) << "\n"
      << term.Row(12);
  // The first start made the user's drive C:, private, naming S as the
  // install drive.
  struct stat st {};
  ASSERT_EQ(::stat(User().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadAll(User() / "cv3.cfg"), "S\r\n");

  term.Send("\x1bs");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.Row(3).find("Standard Calculator") != std::string::npos; }));
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.ScreenContains("What are the numbers to calculate?"); }));
  term.Send("2+3\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("2+3 = 5") &&
           term.ScreenContains("Would you like a print out of this computation?");
  }));
  term.Send("y");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return !term.ScreenContains("2+3 = 5") && term.ScreenContains("Press any key to continue.");
  }));
  term.Send(" ");
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return !term.ScreenContains("Press any key to continue."); }));
  term.Send("\r");  // an empty entry: back to the menus
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.Row(2).find(".m.") != std::string::npos; }))
      << Screen(term);

  // Exit To Main starts cv310 from S:\corv310, which is the install folder.
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Main"); }));
  term.Send("m");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }, 8000))
      << term.Row(1) << "\n"
      << term.Row(12);
  EXPECT_TRUE(RunningFrom(fs::canonical(Lib() / "corv310" / "cv310")));
  EXPECT_NE(ReadAll(User() / "printer.txt").find("2+3 = 5"), std::string::npos);

  // The volume label changer from the main menu: drive S: is write-protected.
  term.Send("\x1bp");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Volume Label"); }));
  term.Send("v");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.ScreenContains("What drive label do you wish to change?"); }));
  term.Send("s");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("Do you wish to leave it the same?");
  })) << term.Row(5)
      << "\n"
      << term.Row(6);
  term.Send("n");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("What is the new label?"); }));
  term.Send("mine\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("The label could not be changed.");
  })) << term.Row(6);
  const auto status = term.WaitExit(6000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  EXPECT_EQ(Snapshot(dest_), before);
  // No table took the refused label either.
  EXPECT_EQ(ReadAll(User() / "drives.cfg").find("mine"), std::string::npos);

  // make uninstall takes away every file the install laid down.
  const auto [out, code] =
      Shell("make -s -C " + kSource + " uninstall DESTDIR=" + (base_ / "stage").native() +
            " PREFIX=/usr/local 2>&1");
  ASSERT_EQ(code, 0) << out;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(base_ / "stage")) {
    if (!e.is_directory() || e.is_symlink()) left.push_back(e.path().native());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Lib()));
}

// A suite laid out in a folder of its own (make run's build/suite) is still
// its own drive C:: no user's folder, and its cv3.cfg names C.
TEST_F(Installed, ASuiteInAFolderOfItsOwnStaysItsOwnDriveC) {
  const fs::path suite = base_ / "suite";
  const auto [out, status] = Shell("cd " + kSource + " && bash .ci/install-suite " + kBin + " " +
                                   suite.native() + " 2>&1");
  ASSERT_EQ(status, 0) << out;
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({(suite / "corv310" / "cv3rc").native()}, Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Main"); }));
  term.Send("m");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }, 8000));
  EXPECT_TRUE(RunningFrom(fs::canonical(suite / "corv310" / "cv310")));
  EXPECT_FALSE(fs::exists(User()));
  EXPECT_EQ(ReadAll(suite / "cv3.cfg"), "C\r\n");
}

// A user's folder that cannot be made: one line on standard error naming it
// and why, status 2, before any screen. A start without a terminal makes no
// folder at all.
TEST_F(Installed, AUserFolderThatCannotBeMadeStopsTheStart) {
  const auto [quiet, no_tty] = Shell("env -u CV3_ROOT XDG_DATA_HOME=" + Data().native() + " " +
                                     (dest_ / "bin" / "cv3rc").native() + " 2>&1 </dev/null");
  EXPECT_EQ(no_tty, 2);
  EXPECT_EQ(quiet, "cv3rc: standard input and output must be a terminal\n");
  EXPECT_FALSE(fs::exists(Data()));

  std::ofstream(Data()) << "a file where the folder should be";
  PtyTerm term(25, 250);
  ASSERT_TRUE(term.Spawn({(dest_ / "bin" / "cv3rc").native()}, Env()));
  const auto status = term.WaitExit();
  term.Pump(100);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  EXPECT_TRUE(term.RowStartsWith(
      1, "cv3rc: cannot make the folder " + User().native() + ": Not a directory"))
      << term.Row(1);
  EXPECT_EQ(term.Row(2), std::string(250, ' '));
  EXPECT_FALSE(term.altscreen);
}

// The man pages render and have no faults that mandoc finds.
TEST(ManPages, EveryPageIsCleanForMandocLint) {
  if (Shell("command -v mandoc").second != 0) GTEST_SKIP() << "mandoc is not installed";
  for (const char* page :
       {"cv310.1", "cv3rc.1", "cv3wc.1", "cv3si.1", "cv3rv.1", "cv3cl.1", "corvane3.7"}) {
    // Style notes aside, lint reports nothing.
    const auto [out, status] =
        Shell("mandoc -T lint -W warning " + kSource + "/man/" + page + " 2>&1");
    EXPECT_EQ(status, 0) << page << "\n" << out;
    EXPECT_EQ(out, "") << page;
    const auto [text, rendered] = Shell("mandoc -T ascii " + kSource + "/man/" + page);
    EXPECT_EQ(rendered, 0) << page;
    EXPECT_NE(Plain(text).find("NAME"), std::string::npos) << page;
  }
  // man-db's index reader finds each page's NAME line.
  if (Shell("command -v lexgrog").second != 0) return;
  for (const char* page :
       {"cv310.1", "cv3rc.1", "cv3wc.1", "cv3si.1", "cv3rv.1", "cv3cl.1", "corvane3.7"}) {
    const std::string name = std::string(page).substr(0, std::string(page).find('.'));
    const auto [out, status] = Shell("lexgrog " + kSource + "/man/" + page);
    EXPECT_EQ(status, 0) << page;
    EXPECT_NE(out.find(": \"" + name + " - "), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace cv3
