// SetVolumeLabel and its directory steps over dir drives and FAT images: the
// label is replaced, created or removed, the drive's directory is kept, and
// refusals touch nothing.
#include "volabel/setlabel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/disks/dosdrives.h"
#include "tests/volabel/fixture.h"

namespace cv3 {
namespace {

using namespace volabel_test;

// A: a FAT12 diskette image (when the tools are there), B: an image with no
// file (an empty diskette drive), C: the root, D: labelled, with \SUB and
// \SUB\DEEP, R: read-only without a label, S: read-only with one.
class SetVolumeLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    base_ = folder_.path();
    root_ = base_ / "root";
    fs::create_directories(root_);
    fs::create_directories(base_ / "d" / "SUB" / "DEEP");
    fs::create_directories(base_ / "r");
    fs::create_directories(base_ / "s");
    image_ = base_ / "a.img";
    table_ = base_ / "drives.cfg";
    WriteAll(table_, "A: image " + image_.native() + "\n" +                     //
                         "B: image " + (base_ / "none.img").native() + "\n" +   //
                         "C: dir " + root_.native() + "\n" +                    //
                         "D: dir " + (base_ / "d").native() + " label=OLD\n" +  //
                         "R: dir " + (base_ / "r").native() + " ro\n" +         //
                         "S: dir " + (base_ / "s").native() + " ro label=KEPT\n");
  }

  // Runs body on a machine over the table; D's directory starts at \SUB.
  LabelRun On(const std::function<void(Machine&)>& body) {
    return RunLabelProgram(Script(), root_, table_, body,
                           [](Machine& m) { ASSERT_TRUE(m.drives.ChangeDir("D:\\SUB")); });
  }
  std::optional<std::string> Label(char letter) { return TableLabel(root_, table_, letter); }

  TempFolder folder_;
  fs::path base_, root_, image_, table_;
};

TEST_F(SetVolumeLabelTest, DriveDirectoryGivesThePathWithItsBackslash) {
  On([](Machine& m) {
    struct Case {
      const char* drive;
      const char* dir;
      std::int16_t length, error;
    };
    const Case kCases[] = {
        {"C", "\\", 1, 0},    {"D", "\\SUB", 4, 0},
        {"d", "\\SUB", 4, 0}, {"", "\\", 1, 0},  // the current drive, C
        {"Q", "", 0, 15},                        // no such drive
        {"[", "", 0, 15},                        // beyond Z
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.drive);
      std::string buffer(80, ' ');
      std::int16_t length = -7, error = -7;
      DriveDirectory(m, c.drive, buffer, length, error);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(length, c.length);
      EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(length)), c.dir);
      EXPECT_EQ(buffer.size(), 80u);
      EXPECT_EQ(buffer.substr(static_cast<std::size_t>(length)),
                std::string(80 - static_cast<std::size_t>(length), ' '));
    }
  });
}

TEST_F(SetVolumeLabelTest, EnterDirectoryCodes) {
  On([](Machine& m) {
    EXPECT_EQ(EnterDirectory(m, ""), 2);
    EXPECT_EQ(EnterDirectory(m, "D:\\NOPE"), 3);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
    EXPECT_EQ(EnterDirectory(m, "D:\\SUB\\DEEP"), 0);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB\\DEEP");
    EXPECT_EQ(EnterDirectory(m, "d:\\"), 0);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\");
    // An empty diskette drive: the disk cannot be read (not ready).
    EXPECT_EQ(EnterDirectory(m, "B:\\"), 21);
    // A NUL ends the path.
    EXPECT_EQ(EnterDirectory(m, std::string("D:\\SUB\0junk", 11)), 0);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
  });
}

TEST_F(SetVolumeLabelTest, ReplacesCreatesAndRemovesKeepingTheDrivesDirectory) {
  On([&](Machine& m) {
    EXPECT_EQ(SetVolumeLabel(m, "D", "new label"), 0);
    EXPECT_EQ(Label('D'), "new label");
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
    EXPECT_EQ(SetVolumeLabel(m, "c", "Created"), 0);
    EXPECT_EQ(Label('C'), "Created");
    // Only the first 11 characters are written.
    EXPECT_EQ(SetVolumeLabel(m, "D", "ABCDEFGHIJKLMNO"), 0);
    EXPECT_EQ(Label('D'), "ABCDEFGHIJK");
    EXPECT_EQ(SetVolumeLabel(m, "D", ""), 0);
    EXPECT_EQ(Label('D'), std::nullopt);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
    // Nothing to remove is no failure, and writes nothing.
    const std::string before = ReadAll(table_);
    EXPECT_EQ(SetVolumeLabel(m, "D", ""), 0);
    EXPECT_EQ(ReadAll(table_), before);
    // The current drive is not changed by any of it.
    EXPECT_EQ(m.drives.CurrentDrive(), 'C');
  });
}

TEST_F(SetVolumeLabelTest, WildcardsAreRefusedBeforeAnythingIsTouched) {
  On([&](Machine& m) {
    const std::string before = ReadAll(table_);
    for (const char* label : {"*", "A?", "WORK*DISK", "???????????"}) {
      SCOPED_TRACE(label);
      EXPECT_EQ(SetVolumeLabel(m, "D", label), -1);
      // On the empty diskette drive any disk access would be a disk error.
      EXPECT_EQ(SetVolumeLabel(m, "B", label), -1);
      // Nor is the directory changed on the way.
      EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
    }
    EXPECT_EQ(ReadAll(table_), before);
  });
}

TEST_F(SetVolumeLabelTest, FailuresGiveTheirCodes) {
  On([&](Machine& m) {
    const std::string before = ReadAll(table_);
    EXPECT_EQ(SetVolumeLabel(m, "Q", "X"), 15);  // no such drive
    EXPECT_EQ(SetVolumeLabel(m, "B", "X"), 21);  // no medium: not ready
    EXPECT_EQ(SetVolumeLabel(m, "B", ""), 21);
    EXPECT_EQ(SetVolumeLabel(m, "R", "X"), 19);  // write-protected
    EXPECT_EQ(SetVolumeLabel(m, "S", "X"), 19);
    EXPECT_EQ(SetVolumeLabel(m, "S", ""), 19);     // a label to remove, write-protected
    EXPECT_EQ(SetVolumeLabel(m, "R", ""), 0);      // nothing to remove
    EXPECT_EQ(SetVolumeLabel(m, "D", "A.B"), -1);  // a name no drive takes
    EXPECT_EQ(SetVolumeLabel(m, "D", " LEADING"), -1);
    // All blanks is a name no FAT disk takes, not a removal.
    EXPECT_EQ(SetVolumeLabel(m, "D", "   "), -1);
    EXPECT_EQ(SetVolumeLabel(m, "C", " "), -1);
    EXPECT_EQ(ReadAll(table_), before);
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\SUB");
  });
}

TEST_F(SetVolumeLabelTest, AFailedWayBackIsCombinedWithTheChange) {
  On([&](Machine& m) {
    // The saved directory vanishes while the label is changed: the label is
    // written, but the way back fails and so does the whole call.
    fs::remove_all(base_ / "d" / "SUB");
    const std::int16_t code = SetVolumeLabel(m, "D", "CHANGED");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Label('D'), "CHANGED");
    EXPECT_EQ(m.drives.CurrentDir('D'), "\\");
  });
}

TEST_F(SetVolumeLabelTest, LabelEntriesOnTheirOwn) {
  On([&](Machine& m) {
    EXPECT_EQ(WriteLabelEntry(m, "D", "ENTRY      "), 0);
    EXPECT_EQ(Label('D'), "ENTRY");
    EXPECT_EQ(DeleteLabelEntry(m, "D"), 0);
    EXPECT_EQ(Label('D'), std::nullopt);
    EXPECT_EQ(DeleteLabelEntry(m, "D"), 0);
    EXPECT_EQ(WriteLabelEntry(m, "Q", "ENTRY      "), -1);
    EXPECT_EQ(DeleteLabelEntry(m, "Q"), -1);
    // Drive number 0 (an empty text) is the current drive.
    EXPECT_EQ(WriteLabelEntry(m, "", "CURRENT    "), 0);
    EXPECT_EQ(Label('C'), "CURRENT");
  });
}

TEST_F(SetVolumeLabelTest, FatImagesOfEveryTypeAgreeWithThePeerTools) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  for (const int bits : {12, 16, 32}) {
    SCOPED_TRACE("FAT" + std::to_string(bits));
    ASSERT_TRUE(MakeFatImage(image_, bits, ""));
    On([&](Machine& m) {
      struct Step {
        const char* label;
        const char* read_back;  // what fatlabel shows afterwards
      };
      const Step kSteps[] = {
          {"work disk", "work disk"},          // created, case kept
          {"ABCDEFGHIJK", "ABCDEFGHIJK"},      // renamed in place, all 11
          {"FIFTEEN LETTERS", "FIFTEEN LET"},  // cut to 11
          {"", ""},                            // removed
          {"", ""},                            // nothing left to remove
          {"AGAIN", "AGAIN"},                  // created once more
      };
      for (const Step& s : kSteps) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(SetVolumeLabel(m, "a", s.label), 0);
        EXPECT_EQ(FatLabel(image_), s.read_back);
        EXPECT_EQ(FsckStatus(image_), 0);
      }
      EXPECT_EQ(SetVolumeLabel(m, "A", "NO*STAR"), -1);
      EXPECT_EQ(FatLabel(image_), "AGAIN");
    });
  }
}

// What an image refuses that a dir drive takes: code page characters above
// 127, which fsck.fat 4.2 reads as an invalid label and a repair deletes.
// All blanks is refused on both.
TEST_F(SetVolumeLabelTest, ImagesRefuseCodePageLettersAndBothKindsRefuseBlanks) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  ASSERT_TRUE(MakeFatImage(image_, 12, "KEPT"));
  const std::string disk = ReadAll(image_);
  On([&](Machine& m) {
    for (const char* label : {"CAF\x82",
                              "\xE1"
                              "ETA",
                              "\xFF", "           ", " "}) {
      SCOPED_TRACE(label);
      EXPECT_EQ(SetVolumeLabel(m, "A", label), -1);
    }
    EXPECT_EQ(SetVolumeLabel(m, "D", "CAF\x82"), 0);
    EXPECT_EQ(SetVolumeLabel(m, "D", "           "), -1);
  });
  EXPECT_EQ(ReadAll(image_), disk);
  EXPECT_EQ(FatLabel(image_), "KEPT");
  EXPECT_EQ(Label('D'), "CAF\x82");
}

// A change cut off after the root entry went leaves the label in the boot
// sector only: the program's removal clears it there too.
TEST_F(SetVolumeLabelTest, ARemovalClearsALabelLeftInTheBootSectorOnly) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  ASSERT_TRUE(MakeFatImage(image_, 16, "HALFWAY"));
  std::string disk = ReadAll(image_);
  const std::size_t at = disk.find("HALFWAY    \x08");
  ASSERT_NE(at, std::string::npos);
  ASSERT_LT(disk.find("HALFWAY    "), at);  // the boot sector's copy comes first
  disk[at] = '\xE5';
  WriteAll(image_, disk);
  ASSERT_NE(FsckStatus(image_), 0);
  On([&](Machine& m) { EXPECT_EQ(SetVolumeLabel(m, "A", ""), 0); });
  EXPECT_EQ(FsckStatus(image_), 0);
  EXPECT_EQ(ReadAll(image_).substr(0x2B, 11), "NO NAME    ");
}

// The 16-bit little-endian word at offset.
std::uint16_t Word(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

TEST_F(SetVolumeLabelTest, ANewLabelEntryIsStampedWithThePcClock) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  ASSERT_TRUE(MakeFatImage(image_, 12, ""));
  // The machine's clock says 10:00:00 on January 5, 1992, whatever the host's does.
  On([&](Machine& m) { EXPECT_EQ(SetVolumeLabel(m, "A", "STAMPED"), 0); });
  const std::string disk = ReadAll(image_);
  ASSERT_GT(disk.size(), 512u);
  const std::size_t bytes_per_sector = Word(disk, 11);
  const std::size_t root =
      (Word(disk, 14) + static_cast<unsigned char>(disk[16]) * Word(disk, 22)) * bytes_per_sector;
  const std::size_t entries = Word(disk, 17);
  std::size_t found = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t e = root + 32 * i;
    if (disk[e] != 0 && static_cast<unsigned char>(disk[e]) != 0xE5 && (disk[e + 11] & 0x08)) {
      found = e;
      break;
    }
  }
  ASSERT_NE(found, 0u) << "no label entry in the root directory";
  EXPECT_EQ(disk.substr(found, 11), "STAMPED    ");
  EXPECT_EQ(Word(disk, found + 22), 10 << 11);                         // 10:00:00
  EXPECT_EQ(Word(disk, found + 24), (1992 - 1980) << 9 | 1 << 5 | 5);  // 1992-01-05
}

}  // namespace
}  // namespace cv3
