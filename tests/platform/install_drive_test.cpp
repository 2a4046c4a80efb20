// The drives of an installed suite: the user's folder on C:, the home on D:
// and the install folder on S:, read-only. S: always comes from the running
// installation: the table a first label change writes holds only the user's
// drives, and an S: line in a table is passed over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/disks/dosdrives.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

class InstallDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"user", "home", "install/corv310"}) fs::create_directories(base_ / d);
    std::ofstream(base_ / "install/corv310/cv310") << "program";
  }
  DosDrives Drives() const {
    return DosDrives((base_ / "user").native(), "", (base_ / "home").native(),
                     (base_ / "install").native());
  }
  TempFolder temp_{"cv3instdrive"};
  const fs::path base_ = temp_.path();
};

TEST_F(InstallDrive, SIsTheInstallFolderAndRefusesEveryWrite) {
  DosDrives drives = Drives();
  ASSERT_NE(drives.Drive('S'), nullptr);
  EXPECT_EQ(drives.Drive('S')->path, (base_ / "install").native());
  EXPECT_TRUE(drives.Drive('S')->read_only);
  EXPECT_FALSE(drives.Drive('C')->read_only);
  EXPECT_EQ(drives.Drive('C')->path, (base_ / "user").native());
  EXPECT_EQ(drives.Drive('D')->path, (base_ / "home").native());
  EXPECT_EQ(drives.Resolve("S:\\CORV310\\CV310", true).host,
            (base_ / "install/corv310/cv310").native());

  EXPECT_EQ(drives.SetLabel('S', "MINE", DateTime{}), DriveResult::kWriteProtected);
  EXPECT_FALSE(drives.MakeDir("S:\\NEW"));
  EXPECT_FALSE(drives.DeleteFile("S:\\CORV310\\CV310"));
  EXPECT_TRUE(fs::exists(base_ / "install/corv310/cv310"));
  EXPECT_FALSE(fs::exists(base_ / "install/corv310/new"));
  // The refused label wrote no table.
  EXPECT_FALSE(fs::exists(base_ / "user/drives.cfg"));
}

TEST_F(InstallDrive, AFirstLabelOnCWritesOnlyTheUsersDrives) {
  DosDrives drives = Drives();
  ASSERT_EQ(drives.SetLabel('C', "WORK", DateTime{}), DriveResult::kOk);
  std::ifstream in(base_ / "user/drives.cfg");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "C: dir " + (base_ / "user").native() + " label=\"WORK\"\nD: dir " +
                            (base_ / "home").native() + "\n");
  DosDrives again = Drives();
  std::optional<std::string> label;
  ASSERT_EQ(again.Drive('C')->ReadLabel(label), DriveResult::kOk);
  EXPECT_EQ(label, "WORK");
  ASSERT_NE(again.Drive('S'), nullptr);
  EXPECT_EQ(again.Drive('S')->path, (base_ / "install").native());
  EXPECT_TRUE(again.Drive('S')->read_only);
  EXPECT_EQ(again.install_line(), "");
}

// A table kept from an earlier installation elsewhere: its S: leads nowhere,
// and the running installation's S: is used instead, the line named.
TEST_F(InstallDrive, AStaleSLineIsIgnoredAndNamed) {
  const fs::path table = base_ / "user/drives.cfg";
  const std::string text = "C: dir " + (base_ / "user").native() +
                           "\n# moved\nS: dir /usr/lib/corvane3-gone ro\nE: dir " +
                           (base_ / "home").native() + "\n";
  std::ofstream(table) << text;
  DosDrives drives = Drives();
  ASSERT_NE(drives.Drive('S'), nullptr);
  EXPECT_EQ(drives.Drive('S')->path, (base_ / "install").native());
  EXPECT_TRUE(drives.Drive('S')->read_only);
  EXPECT_EQ(drives.install_line(), table.native() + ", line 3: S: dir /usr/lib/corvane3-gone ro");
  EXPECT_EQ(drives.TableLineOf('S'), "");
  EXPECT_EQ(drives.TableLineOf('e'),
            table.native() + ", line 4: E: dir " + (base_ / "home").native());
  EXPECT_EQ(drives.Resolve("S:\\CORV310\\CV310", true).host,
            (base_ / "install/corv310/cv310").native());

  // A suite that is its own drive C: (not installed) keeps the user's S:.
  DosDrives own((base_ / "user").native(), "", (base_ / "home").native());
  ASSERT_NE(own.Drive('S'), nullptr);
  EXPECT_EQ(own.Drive('S')->path, "/usr/lib/corvane3-gone");
  EXPECT_EQ(own.install_line(), "");
  EXPECT_EQ(own.TableLineOf('S'), table.native() + ", line 3: S: dir /usr/lib/corvane3-gone ro");
}

}  // namespace
}  // namespace cv3
