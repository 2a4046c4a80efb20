#include "platform/dosdrives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A suite root (drive C:), a home (drive D:) and a folder outside both:
//   root/cv3.cfg
//   root/CORV310/cv3cl, root/CORV310/help/Rio.txt
//   root/Mixed, root/mixed             two names that differ only in case
//   root/out_dir  -> outside/          links that leave the drive
//   root/out_file -> outside/secret.txt
//   root/dangling -> outside/none
//   root/in_link  -> CORV310/help      a link that stays on the drive
//   home/notes.txt
class DosDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "cv3-drives-XXXXXX").native();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    root_ = base_ / "root";
    home_ = base_ / "home";
    outside_ = base_ / "outside";
    fs::create_directories(root_ / "CORV310" / "help");
    fs::create_directories(home_);
    fs::create_directories(outside_);
    WriteFile(root_ / "cv3.cfg", "C\r\n");
    WriteFile(root_ / "CORV310" / "cv3cl", "");
    WriteFile(root_ / "CORV310" / "help" / "Rio.txt", "Rio\r\n");
    WriteFile(root_ / "Mixed", "upper");
    WriteFile(root_ / "mixed", "lower");
    WriteFile(outside_ / "secret.txt", "secret");
    WriteFile(home_ / "notes.txt", "");
    fs::create_directory_symlink(outside_, root_ / "out_dir");
    fs::create_symlink(outside_ / "secret.txt", root_ / "out_file");
    fs::create_symlink(outside_ / "none", root_ / "dangling");
    fs::create_directory_symlink("CORV310/help", root_ / "in_link");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  DosDrives Default() const { return DosDrives(root_.native(), "", home_.native()); }

  fs::path base_, root_, home_, outside_;
};

TEST_F(DosDrivesTest, ResolvesInsideTheDriveOrGivesTheDosError) {
  struct Case {
    const char* dos;
    bool must_exist;
    const char* host;   // relative to base_; empty when an error is expected
    const char* error;  // expected error, empty when host is expected
  };
  const Case cases[] = {
      {"C:\\corv310\\help\\rio.txt", true, "root/CORV310/help/Rio.txt", ""},
      {"c:/CORV310/HELP/RIO.TXT", true, "root/CORV310/help/Rio.txt", ""},
      {"C:\\corv310/help\\\\rio.txt", true, "root/CORV310/help/Rio.txt", ""},
      {"\\corv310\\cv3cl", true, "root/CORV310/cv3cl", ""},  // the current drive
      {"corv310\\cv3cl", true, "root/CORV310/cv3cl", ""},    // from its current directory
      {"C:", true, "root", ""},
      {"C:\\", true, "root", ""},
      {"D:\\NOTES.TXT", true, "home/notes.txt", ""},
      // ".." is text, and at the root it stays at the root.
      {"C:\\..\\..\\corv310\\cv3cl", true, "root/CORV310/cv3cl", ""},
      {"C:\\corv310\\..\\..\\..\\cv3.cfg", true, "root/cv3.cfg", ""},
      {"C:\\corv310\\.\\help\\..\\cv3cl", true, "root/CORV310/cv3cl", ""},
      {"C:..\\..\\..\\outside\\secret.txt", true, "", "Path not found"},
      {"D:\\..\\root\\cv3.cfg", true, "", "Path not found"},
      // A link inside the drive is followed; one that leads out is refused.
      {"C:\\in_link\\RIO.TXT", true, "root/in_link/Rio.txt", ""},
      {"C:\\out_dir\\secret.txt", true, "", "Path not found"},
      {"C:\\out_dir", true, "", "File not found"},
      {"C:\\out_file", true, "", "File not found"},
      {"C:\\out_file", false, "", "Path not found"},  // would write outside
      {"C:\\dangling", true, "", "File not found"},
      {"C:\\dangling", false, "", "Path not found"},
      // Missing pieces.
      {"C:\\corv310\\nosuch.txt", true, "", "File not found"},
      {"C:\\corv310\\nosuch.txt", false, "root/CORV310/nosuch.txt", ""},
      {"C:\\nosuch\\cv3cl", true, "", "Path not found"},
      {"C:\\nosuch\\new.txt", false, "", "Path not found"},
      {"C:\\cv3.cfg\\x", false, "", "Path not found"},  // a file is no directory
      // Drive letters.
      {"C::\\corv310\\cv3cl", true, "", "Path not found"},
      {"C:\\corv310:\\cv3cl", true, "", "Path not found"},
      {"Q:\\cv3.cfg", true, "", "Path not found"},
      {"1:\\cv3.cfg", true, "", "Path not found"},
      {":\\corv310\\cv3cl", true, "", "Path not found"},
  };
  const DosDrives drives = Default();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const DosPath r = drives.Resolve(c.dos, c.must_exist);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.ok(), std::string(c.error).empty());
    EXPECT_EQ(r.host, std::string(c.host).empty() ? std::string() : (base_ / c.host).native());
  }
}

TEST_F(DosDrivesTest, AnExactNameWinsOverOneThatDiffersInCase) {
  const DosDrives drives = Default();
  EXPECT_EQ(drives.Resolve("C:\\mixed", true).host, (root_ / "mixed").native());
  EXPECT_EQ(drives.Resolve("C:\\Mixed", true).host, (root_ / "Mixed").native());
  // Neither is exact: the first in byte order, whatever the directory's order.
  EXPECT_EQ(drives.Resolve("C:\\MIXED", true).host, (root_ / "Mixed").native());
}

TEST_F(DosDrivesTest, ADriveRootThatIsALinkStillConfinesItsPaths) {
  fs::create_directory_symlink(root_, base_ / "root_link");
  const DosDrives drives((base_ / "root_link").native(), "", "");
  EXPECT_EQ(drives.Resolve("C:\\CV3.CFG", true).host, (base_ / "root_link" / "cv3.cfg").native());
  EXPECT_EQ(drives.Resolve("C:\\out_dir\\secret.txt", true).error, "Path not found");
}

TEST_F(DosDrivesTest, TheDefaultTableIsTheRootAndTheHome) {
  const DosDrives drives = Default();
  ASSERT_EQ(drives.drives().size(), 2u);
  EXPECT_EQ(drives.drives()[0].letter, 'C');
  EXPECT_EQ(drives.drives()[0].path, root_.native());
  EXPECT_EQ(drives.drives()[1].letter, 'D');
  EXPECT_EQ(drives.drives()[1].path, home_.native());
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  EXPECT_TRUE(drives.table_file().empty());

  const DosDrives no_home(root_.native() + "/", "", "");
  ASSERT_EQ(no_home.drives().size(), 1u);
  EXPECT_EQ(no_home.drives()[0].path, root_.native());  // trailing slash dropped
  EXPECT_EQ(no_home.Resolve("D:\\notes.txt", true).error, "Path not found");
}

TEST_F(DosDrivesTest, ATableFileNamesTheDrives) {
  fs::create_directories(base_ / "cfg");
  WriteFile(base_ / "cfg" / "my.cfg",
            "# our drives\r\n"
            "e: dir " +
                home_.native() +
                " label=MY DISK\r\n"
                "A: image floppy.img\n"
                "F: dir ../outside\n"
                "E: dir " +
                root_.native() +
                "\n"                  // E: again: the first line wins
                "G: tape /dev/st0\n"  // no such kind
                "H: dir\n"            // no path
                "I " +
                root_.native() +
                "\n"  // no colon
                "\n");
  DosDrives drives(root_.native(), (base_ / "cfg" / "my.cfg").native(), home_.native());
  EXPECT_EQ(drives.table_file(), (base_ / "cfg" / "my.cfg").native());
  ASSERT_EQ(drives.drives().size(), 3u);
  const DosDrive* a = drives.Drive('a');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, DosDrive::Kind::kImage);
  EXPECT_EQ(a->path, (base_ / "cfg" / "floppy.img").native());
  const DosDrive* e = drives.Drive('E');
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, DosDrive::Kind::kDir);
  EXPECT_EQ(e->path, home_.native());
  EXPECT_EQ(e->label, "MY DISK");
  ASSERT_NE(drives.Drive('F'), nullptr);
  EXPECT_EQ(drives.Drive('F')->label, "");
  EXPECT_EQ(drives.Drive('C'), nullptr);  // a table replaces the default drives
  EXPECT_EQ(drives.Drive('G'), nullptr);
  EXPECT_EQ(drives.Drive('H'), nullptr);
  EXPECT_EQ(drives.Drive('I'), nullptr);

  // Without C: the first drive is current.
  EXPECT_EQ(drives.CurrentDrive(), 'A');
  EXPECT_EQ(drives.Resolve("E:\\notes.txt", true).host, (home_ / "notes.txt").native());
  EXPECT_EQ(drives.Resolve("F:\\SECRET.TXT", true).host,
            (base_ / "cfg" / ".." / "outside" / "secret.txt").native());
  EXPECT_EQ(drives.Resolve("C:\\cv3.cfg", true).error, "Path not found");
  EXPECT_EQ(drives.Resolve("A:\\x.txt", true).error,
            "Path not found");  // images: not through the host
}

TEST_F(DosDrivesTest, TheTableInTheRootIsReadWhenNoneIsNamed) {
  WriteFile(root_ / "drives.cfg", "C: dir " + home_.native() + "\n");
  const DosDrives drives = Default();
  EXPECT_EQ(drives.table_file(), (root_ / "drives.cfg").native());
  ASSERT_EQ(drives.drives().size(), 1u);
  EXPECT_EQ(drives.Resolve("C:\\notes.txt", true).host, (home_ / "notes.txt").native());
}

TEST_F(DosDrivesTest, EachDriveKeepsItsOwnCurrentDirectory) {
  DosDrives drives = Default();
  EXPECT_EQ(drives.CurrentDir('C'), "\\");
  EXPECT_EQ(drives.CurrentDir('Q'), "");

  EXPECT_TRUE(drives.ChangeDir("C:\\corv310\\help"));
  EXPECT_EQ(drives.CurrentDir('c'), "\\CORV310\\HELP");
  EXPECT_EQ(drives.Resolve("rio.txt", true).host,
            (root_ / "CORV310" / "help" / "Rio.txt").native());
  EXPECT_EQ(drives.Resolve("C:..\\cv3cl", true).host, (root_ / "CORV310" / "cv3cl").native());
  EXPECT_EQ(drives.Resolve("\\cv3.cfg", true).host, (root_ / "cv3.cfg").native());

  // Changing D:'s directory leaves the current drive alone.
  fs::create_directory(home_ / "Work");
  EXPECT_TRUE(drives.ChangeDir("d:work"));
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  EXPECT_EQ(drives.CurrentDir('D'), "\\WORK");
  EXPECT_EQ(drives.CurrentDir('C'), "\\CORV310\\HELP");

  EXPECT_FALSE(drives.ChangeDir("C:\\cv3.cfg"));  // a file
  EXPECT_FALSE(drives.ChangeDir("C:\\out_dir"));  // leaves the drive
  EXPECT_FALSE(drives.ChangeDir("Q:\\"));
  EXPECT_EQ(drives.CurrentDir('C'), "\\CORV310\\HELP");

  EXPECT_FALSE(drives.SelectDrive('Q'));
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  EXPECT_TRUE(drives.SelectDrive('d'));
  EXPECT_EQ(drives.CurrentDrive(), 'D');
  EXPECT_EQ(drives.Resolve("..\\notes.txt", true).host, (home_ / "notes.txt").native());
}

}  // namespace
}  // namespace cv3
