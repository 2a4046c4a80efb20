// The default table of an installed suite: the user's folder on C:, the home
// on D: and the install folder on S:, read-only, also in the table a first
// label change writes.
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

TEST_F(InstallDrive, AFirstLabelOnCWritesATableThatKeepsSReadOnly) {
  DosDrives drives = Drives();
  ASSERT_EQ(drives.SetLabel('C', "WORK", DateTime{}), DriveResult::kOk);
  std::ifstream in(base_ / "user/drives.cfg");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "C: dir " + (base_ / "user").native() + " label=\"WORK\"\nD: dir " +
                            (base_ / "home").native() + "\nS: dir " + (base_ / "install").native() +
                            " ro\n");
  DosDrives again((base_ / "user").native(), "", (base_ / "home").native(),
                  (base_ / "install").native());
  std::optional<std::string> label;
  ASSERT_EQ(again.Drive('C')->ReadLabel(label), DriveResult::kOk);
  EXPECT_EQ(label, "WORK");
  ASSERT_NE(again.Drive('S'), nullptr);
  EXPECT_TRUE(again.Drive('S')->read_only);
}

}  // namespace
}  // namespace cv3
