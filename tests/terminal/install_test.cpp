// The suite installed for the whole machine by CMake's install rules (those
// of make install and the package, on the programs of this build), into a
// temporary DESTDIR with a temporary HOME and XDG_DATA_HOME: the commands on
// the PATH, each user's own drive C:, the install folder as the read-only
// drive S:, and an uninstall that leaves nothing behind. Then the release
// programs as the package ships them: linked against the system's libraries.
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
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using testing::Programs;
using testing::PtyTerm;

const std::string kSource = CV3_SOURCE_DIR;
const std::string kBuild = CV3_BUILD_DIR;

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

// Installs a build folder's rules (one component, or all of them) under
// DESTDIR with the prefix, and keeps a copy of the manifest that uninstall
// reads; the lock keeps the tests that install at once from writing the
// build folder's manifest together.
std::pair<std::string, int> Install(const std::string& build, const fs::path& destdir,
                                    const std::string& prefix, const std::string& component,
                                    const fs::path& manifest) {
  const std::string name =
      component.empty() ? "install_manifest.txt" : "install_manifest_" + component + ".txt";
  return Shell("flock " + build + "/install.lock sh -c 'DESTDIR=" + destdir.native() +
               " cmake --install " + build + " --prefix " + prefix +
               (component.empty() ? "" : " --component " + component) + " && cp " + build + "/" +
               name + " " + manifest.native() + "' 2>&1");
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

// Exit To Main from the calculator starts the main menu program, and the
// one that runs is cv310.
void ExitToMainRuns(PtyTerm& term, const fs::path& cv310) {
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Main"); }));
  term.Send("m");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }, 8000))
      << term.Row(1) << "\n"
      << term.Row(12);
  EXPECT_TRUE(RunningFrom(fs::canonical(cv310)));
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_ / "home");
    dest_ = base_ / "stage" / "usr" / "local";
    const auto [out, status] =
        Install(kBuild, base_ / "stage", "/usr/local", "", base_ / "install_manifest.txt");
    ASSERT_EQ(status, 0) << out;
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

  TempFolder temp_{"cv3install"};
  const fs::path base_ = temp_.path();
  fs::path dest_;
};

TEST_F(Installed, TheLayoutHoldsLinkedCommandsProgramsPagesDocsAndNoSettings) {
  ASSERT_EQ(Programs().size(), 6u);
  for (const std::string& p : Programs()) {
    const fs::path link = dest_ / "bin" / p;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/corvane3/corv310") / p);
    EXPECT_EQ(fs::canonical(link), fs::canonical(Lib() / "corv310" / p));
    EXPECT_TRUE(fs::exists(dest_ / "share/man/man1" / (p + ".1"))) << p;
  }
  EXPECT_TRUE(fs::exists(dest_ / "share/man/man7/corvane3.7"));
  EXPECT_TRUE(fs::exists(Lib() / "corv310/help/rio.txt"));
  EXPECT_TRUE(fs::exists(Lib() / "corv310/machines/xt-hercules"));
  EXPECT_EQ(ReadAll(dest_ / "share/doc/corvane3/LICENSE"), ReadAll(kSource + "/LICENSE"));
  EXPECT_TRUE(fs::exists(dest_ / "share/doc/corvane3/README.md"));
  // The desktop entry is valid and starts an installed command in a terminal.
  const fs::path desktop = dest_ / "share/applications/corvane3.desktop";
  const auto [faults, invalid] = Shell("desktop-file-validate " + desktop.native() + " 2>&1");
  EXPECT_EQ(invalid, 0) << faults;
  EXPECT_EQ(faults, "");
  const std::string entry = ReadAll(desktop);
  EXPECT_NE(entry.find("\nExec=cv310\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTerminal=true\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::is_symlink(dest_ / "bin" / "cv310"));
  // The settings are each user's: none lies in the install folder.
  EXPECT_FALSE(fs::exists(Lib() / "cv3.cfg"));
  EXPECT_FALSE(fs::exists(Lib() / "drives.cfg"));
}

TEST_F(Installed, EachCommandAnswersItsVersionWithoutTouchingTheUsersFolder) {
  for (const std::string& p : Programs()) {
    const auto [out, status] = Shell((dest_ / "bin" / p).native() + " --version");
    EXPECT_EQ(status, 0) << p;
    EXPECT_EQ(out, p + " (Corvane III) 3.10\n");
  }
  EXPECT_FALSE(fs::exists(User()));
}

// --help stays short and points to the pages; only the menu programs offer
// the switches.
TEST_F(Installed, HelpPointsToTheManPagesAndListsSwitchesWhereTheyAreRead) {
  for (const std::string& p : Programs()) {
    const auto [out, status] = Shell((dest_ / "bin" / p).native() + " --help");
    EXPECT_EQ(status, 0) << p;
    EXPECT_NE(out.find("man " + p + ", man corvane3"), std::string::npos) << out;
    const bool menu_program = p != "cv3rv";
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
  ASSERT_NO_FATAL_FAILURE(ExitToMainRuns(term, Lib() / "corv310" / "cv310"));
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

  // The uninstall of make uninstall takes away every file the install laid
  // down, and the suite's own folders.
  const auto [out, code] =
      Shell("DESTDIR=" + (base_ / "stage").native() +
            " cmake -DCV3_MANIFEST=" + (base_ / "install_manifest.txt").native() + " -P " + kBuild +
            "/cmake_uninstall.cmake 2>&1");
  ASSERT_EQ(code, 0) << out;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(base_ / "stage")) {
    if (!e.is_directory() || e.is_symlink()) left.push_back(e.path().native());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(Lib()));
  EXPECT_FALSE(fs::exists(dest_ / "share/doc/corvane3"));
}

// A table kept from an installation elsewhere names an S: that is gone: the
// line is named at the start and passed over, and the hand-over goes to the
// running installation's S:.
TEST_F(Installed, AStaleSLineInTheUsersTableIsIgnoredAndNamed) {
  fs::create_directories(User());
  std::ofstream(User() / "cv3.cfg") << "S\r\n";
  std::ofstream(User() / "drives.cfg")
      << "C: dir " << User().native() << "\nS: dir /usr/lib/corvane3-moved ro\n";
  PtyTerm term(25, 200);
  ASSERT_TRUE(term.Spawn({(dest_ / "bin" / "cv3rc").native()}, Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  const std::string note = "cv3rc: " + (User() / "drives.cfg").native() +
                           ", line 2: S: dir /usr/lib/corvane3-moved ro: ignored, S: is the "
                           "installed suite's own folder";
  EXPECT_NE(term.raw().find(note), std::string::npos) << term.raw().substr(0, 400);
  ASSERT_NO_FATAL_FAILURE(ExitToMainRuns(term, Lib() / "corv310" / "cv310"));
}

// A suite laid out in a folder of its own (make run's build/suite) is still
// its own drive C:: no user's folder, and its cv3.cfg names C.
TEST_F(Installed, ASuiteInAFolderOfItsOwnStaysItsOwnDriveC) {
  const fs::path suite = base_ / "suite";
  const auto [out, status] = Shell("cd " + kSource + " && bash .ci/install-suite " + kBuild + " " +
                                   suite.native() + " 2>&1");
  ASSERT_EQ(status, 0) << out;
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({(suite / "corv310" / "cv3rc").native()}, Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  ASSERT_NO_FATAL_FAILURE(ExitToMainRuns(term, suite / "corv310" / "cv310"));
  EXPECT_FALSE(fs::exists(User()));
  EXPECT_EQ(ReadAll(suite / "cv3.cfg"), "C\r\n");
  // The folder holds what the install rules put in the install folder.
  EXPECT_TRUE(fs::exists(suite / "corv310/help/rio.txt"));
  EXPECT_TRUE(fs::exists(suite / "corv310/machines/xt-hercules"));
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

#ifdef CV3_RELEASE_DIR
const std::string kRelease = CV3_RELEASE_DIR;
#else
const std::string kRelease;
#endif

// The release build's programs, as make install and the package ship them.
class Release : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kRelease.empty()) GTEST_SKIP() << "no release build to check (CV3_RELEASE_DIR)";
  }
  TempFolder temp_{"cv3release"};
  const fs::path base_ = temp_.path();
};

// Linked against the system's shared glibc and libstdc++, as a distribution
// ships programs, not as static executables.
TEST_F(Release, ProgramsLinkTheSystemsSharedLibraries) {
  for (const std::string& p : Programs()) {
    const std::string exe = kRelease + "/bin/" + p;
    ASSERT_TRUE(fs::exists(exe)) << exe;
    const auto [headers, read] = Shell("readelf -lW " + exe);
    ASSERT_EQ(read, 0) << p;
    EXPECT_NE(headers.find("[Requesting program interpreter: /"), std::string::npos) << p;
    const auto [dynamic, read_dynamic] = Shell("readelf -dW " + exe);
    ASSERT_EQ(read_dynamic, 0) << p;
    for (const std::string lib : {"libc.so.6", "libstdc++.so.6"}) {
      EXPECT_NE(dynamic.find("(NEEDED)             Shared library: [" + lib + "]"),
                std::string::npos)
          << p << "\n"
          << dynamic;
    }
  }
}

// So a preloaded library reaches an installed program: the clock line shows
// the time libfaketime gives it.
TEST_F(Release, FaketimeSetsTheClockLineOfAnInstalledProgram) {
  auto [faketime, found] = Shell("command -v faketime");
  ASSERT_EQ(found, 0) << "faketime is not installed";
  faketime.erase(faketime.find_last_not_of('\n') + 1);
  const auto [out, status] =
      Install(kRelease, base_ / "stage", "/usr", "corv310", base_ / "install_manifest.txt");
  ASSERT_EQ(status, 0) << out;
  const fs::path exe = base_ / "stage/usr/lib/corvane3/corv310/cv3rc";
  ASSERT_TRUE(fs::exists(exe));

  PtyTerm term(25, 80);
  ASSERT_TRUE(
      term.Spawn({faketime, "1992-01-15 10:00:00", exe.native()},
                 {"HOME=" + (base_ / "home").native(), "XDG_DATA_HOME=" + (base_ / "data").native(),
                  "TERM=xterm-256color", "CV3_SOUND=off", "CV3_ROOT", "CV3_DRIVES", "TZ=UTC"}));
  EXPECT_TRUE(term.PumpUntilFrame([&] {
    return term.RowStartsWith(2, "Wednesday, January 15 1992") &&
           term.Row(2).find(" 10:00:") != std::string::npos;
  })) << term.Row(1)
      << "\n"
      << term.Row(2);
  // It ran as an installed program: the user's drive C: was made.
  EXPECT_TRUE(fs::exists(base_ / "data/corvane3/cv3.cfg"));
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
