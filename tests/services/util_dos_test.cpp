/*
 * Checks the DOS-style services for drives, labels, attributes and folders against real files and
 * a real diskette image. The DosServices fixture builds a folder tree and a drives file in a
 * temporary folder, and On() runs a body on a headless machine set up from them. Tests act through
 * the services with DOS paths and then look at the host files directly, or change the host files
 * and ask the services. Results are mostly 1 for done and 0 for refused, with further values
 * returned through references. Tests that need the diskette are skipped when mkfs.fat cannot make
 * it.
 */
#include "services/util_dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/disks/dosdrives.h"
#include "services/valddriv.h"
#include "tests/common/peer_tool.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// Opens for appending: a missing file is created, and an existing one keeps its text and grows.
// The stream closes on return, so the text is in the file before the next step.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::app);
  out << text;
}

// A machine with five drives, the last one E:
//   A: an image whose file is missing (an empty diskette drive)
//   B: a 1.44 MB diskette labelled ABCDEFGHIJK (when mkfs.fat is there)
//   C: the suite root, labelled SYSTEM     D: a folder without a label
//   E: a folder labelled "WORK DISK"
class DosServices : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_ / "root" / "CORV310");
    fs::create_directories(base_ / "data");
    fs::create_directories(base_ / "work");
    WriteFile(base_ / "root" / "cv3.cfg", "C\r\n");
    // The size counts blocks of 1024 bytes, so 1440 makes a 1.44 MB image. A failure is only
    // remembered here, and the tests that need B: skip themselves.
    have_mkfs_ = peers::Ran({"mkfs.fat", "-n", "ABCDEFGHIJK", "-C", base_ / "b.img", "1440"},
                            peers::Errors::kDropped);
    // none.img is named but never created, which is what makes A: a drive without a medium.
    WriteFile(base_ / "drives.cfg", "A: image " + (base_ / "none.img").native() +
                                        "\nB: image b.img\nC: dir root label=SYSTEM\n"
                                        "D: dir data\nE: dir work label=\"WORK DISK\"\n");
    options_.root = (base_ / "root").native();
    options_.drives_file = (base_ / "drives.cfg").native();
  }

  // Each call is a run of its own with the same options. Tests that call it twice rely on the
  // files under base_ to carry their changes across.
  void On(const std::function<void(Machine&)>& body) { RunHeadless(Script{}, body, options_); }

  // Must stay above base_: members are initialised in the order they are declared, and base_ is
  // taken from temp_.
  TempFolder temp_{"cv3-dos"};
  const fs::path base_ = temp_.path();
  bool have_mkfs_ = false;
  HeadlessOptions options_;
};

TEST_F(DosServices, SelectDriveReportsOneOnlyForTheLetterItself) {
  On([](Machine& m) {
    struct Case {
      const char* text;
      std::int16_t ok;
      const char* current;  // afterwards, from D:
    };
    // The result and the switch are separate: "C:" and "cx" return 0 and still make C: current. A
    // letter without a drive, or a first character that is no letter, leaves D: current.
    for (const Case& c : {Case{"c", 1, "C:"}, Case{"C", 1, "C:"}, Case{"C:", 0, "C:"},
                          Case{"cx", 0, "C:"}, Case{"", 0, "D:"}, Case{"q", 0, "D:"},
                          Case{"@", 0, "D:"}, Case{"1", 0, "D:"}, Case{"\xC3", 0, "D:"}}) {
      SCOPED_TRACE(c.text);
      // Goes back to D: in each round, so that a switch left by the case before cannot pass for
      // this one's.
      ASSERT_EQ(SelectDrive(m, "D"), 1);
      EXPECT_EQ(SelectDrive(m, c.text), c.ok);
      EXPECT_EQ(CurrentDrive(m), c.current);
    }
  });
}

TEST_F(DosServices, DriveValidLeavesTheCurrentDriveAsItWas) {
  On([](Machine& m) {
    ASSERT_EQ(SelectDrive(m, "d"), 1);
    struct Case {
      const char* text;
      std::int16_t ok;
    };
    // A: has no medium and is still a valid drive; nothing reads it.
    for (const Case& c : {Case{"Q", 0}, Case{"a", 1}, Case{"A", 1}, Case{"E", 1}, Case{"F", 0},
                          Case{"C:", 0}, Case{"", 0}}) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(DriveValid(m, c.text), c.ok);
      EXPECT_EQ(CurrentDrive(m), "D:");
    }
    EXPECT_EQ(ValidDrives(m), "ABCDE");
    EXPECT_EQ(CurrentDrive(m), "D:");
  });
}

TEST_F(DosServices, DiskClustersGivesTheTrueFiguresOfEachDrive) {
  if (!have_mkfs_) GTEST_SKIP() << "mkfs.fat is not installed";
  struct statvfs st {};
  // The folder drives lie under base_, so the figures of its file system are the ones C: must
  // report.
  ASSERT_EQ(::statvfs(base_.c_str(), &st), 0);
  On([&](Machine& m) {
    // A cluster stands for one host block of f_frsize bytes, counted in sectors of 512: a block of
    // 4096 bytes gives 8.
    const auto spc = static_cast<std::uint32_t>(st.f_frsize / 512);
    struct Case {
      const char* text;
      const char* text_after;
      std::uint64_t total;
      std::uint32_t sectors, bytes;
      std::optional<std::uint64_t> free;  // a host volume's free space changes
    };
    // The diskette has 2880 sectors, of which 1 boot sector, 2 * 9 for the two FATs and 14 for the
    // root directory are not data: 2880 - 33 = 2847 clusters of one sector. They are all free,
    // since the label takes only a directory entry. 0xFFFF sectors marks a drive that does not
    // exist, unlike the plain 0 of an empty one.
    const Case cases[] = {
        {"", "C:", st.f_blocks, spc, 512, std::nullopt},
        {"@", "@", st.f_blocks, spc, 512, std::nullopt},  // drive number 0: the current drive
        {"b", "b", 2847, 1, 512, 2847},
        {"B:", "B:", 2847, 1, 512, 2847},
        {"A", "A", 0, 0, 0, 0},       // no medium: zeros, and no prompt
        {"Q", "Q", 0, 0xFFFF, 0, 0},  // no drive
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      std::string drive = c.text;
      // The results start at 1, so the zeros expected for A: have to be written by the call.
      std::uint64_t total = 1, free = 1;
      std::uint32_t sectors = 1, bytes = 1;
      DiskClusters(m, drive, total, sectors, bytes, free);
      EXPECT_EQ(drive, c.text_after);
      EXPECT_EQ(total, c.total);
      EXPECT_EQ(sectors, c.sectors);
      EXPECT_EQ(bytes, c.bytes);
      // Without an expected figure this compares free with itself and passes; the next check still
      // keeps it within the total.
      EXPECT_EQ(free, c.free.value_or(free));
      EXPECT_LE(free, total);
    }
    // The current drive's letter is what an empty text becomes.
    ASSERT_EQ(SelectDrive(m, "B"), 1);
    std::string drive;
    std::uint64_t total = 0, free = 0;
    std::uint32_t sectors = 0, bytes = 0;
    DiskClusters(m, drive, total, sectors, bytes, free);
    EXPECT_EQ(drive, "B:");
    EXPECT_EQ(total, 2847u);

    // Drives are numbered from A = 1, so Q is 17. 27 lies past Z, and both it and -1 are answered
    // like a missing drive.
    EXPECT_EQ(FreeDiskSpace(m, 17).sectors_per_cluster, 0xFFFFu);  // Q
    EXPECT_EQ(FreeDiskSpace(m, 27).sectors_per_cluster, 0xFFFFu);
    EXPECT_EQ(FreeDiskSpace(m, -1).sectors_per_cluster, 0xFFFFu);
    EXPECT_EQ(FreeDiskSpace(m, 0).total_clusters, 2847u);  // the current drive, B:
  });
}

TEST_F(DosServices, TheMediaByteComesFromTheDrive) {
  if (!have_mkfs_) GTEST_SKIP() << "mkfs.fat is not installed";
  On([](Machine& m) {
    ASSERT_EQ(SelectDrive(m, "C"), 1);
    // An empty drive and a missing one both give 0, so the byte alone does not tell them apart.
    // 0xF0 is the diskette's, 0xF8 that of a folder drive, which passes for a fixed disk.
    EXPECT_EQ(AllocationMediaByte(m, 1), 0);  // A:, no medium
    EXPECT_EQ(AllocationMediaByte(m, 2), 0xF0);
    EXPECT_EQ(AllocationMediaByte(m, 3), 0xF8);
    EXPECT_EQ(AllocationMediaByte(m, 0), 0xF8);
    EXPECT_EQ(AllocationMediaByte(m, 17), 0);  // Q: is no drive
  });
}

TEST_F(DosServices, VolumeLabelReadsEveryLabelWithoutTheDot) {
  if (!have_mkfs_) GTEST_SKIP() << "mkfs.fat is not installed";
  On([](Machine& m) {
    struct Case {
      const char* drive;
      const char* buffer;
      std::int16_t error;
      const char* label;  // the buffer afterwards
      std::int16_t length;
    };
    // The label is padded with blanks to 11 characters, and length counts it without the padding:
    // "WORK DISK" is 9, its inner blank included. A buffer under 11 gives -1 and is left alone; in
    // one of 14 only the first 11 characters change. The other errors are DOS codes: 18 for no
    // label, 21 for not ready, 3 for no such drive.
    const Case cases[] = {
        {"B", "           ", 0, "ABCDEFGHIJK", 11},  // DOS reports ABCDEFGH.IJK
        {"b:", "           ", 0, "ABCDEFGHIJK", 11},
        {"C", "           ", 0, "SYSTEM     ", 6},
        {"", "           ", 0, "SYSTEM     ", 6},  // the current drive
        {"@", "           ", 0, "SYSTEM     ", 6},
        {"E", "           ", 0, "WORK DISK  ", 9},
        {"D", "           ", 18, "           ", 0},  // no label
        {"A", "           ", 21, "           ", 0},  // drive not ready
        {"Q", "           ", 3, "           ", 0},
        {"B", "          ", -1, "          ", 0},  // a buffer of 10
        {"B", "", -1, "", 0},
        {"B", "..............", 0, "ABCDEFGHIJK...", 11},
    };
    ASSERT_EQ(SelectDrive(m, "C"), 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.drive) + "/" + std::to_string(std::string(c.buffer).size()));
      std::string label = c.buffer;
      // 99 is no expected result, so both values must be set even when the call fails.
      std::int16_t length = 99, error = 99;
      VolumeLabel(m, c.drive, label, length, error);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(length, c.length);
      EXPECT_EQ(label, c.label);
    }
  });
}

// Each drive result has the DOS code the programs read; the disk errors are
// 19 + their critical-error codes.
TEST(DosErrorCode, EveryDriveResultHasItsDosCode) {
  // Not ready, for example, is critical error 2, hence 19 + 2 = 21, the code VolumeLabel gives for
  // the empty A:. A refusal has no DOS code of its own and is -1.
  const struct {
    DriveResult result;
    std::int16_t code;
  } cases[] = {
      {DriveResult::kOk, 0},
      {DriveResult::kRefused, -1},
      {DriveResult::kFileNotFound, 2},
      {DriveResult::kPathNotFound, 3},
      {DriveResult::kInvalidDrive, 15},
      {DriveResult::kNoMoreFiles, 18},
      {DriveResult::kWriteProtected, 19},
      {DriveResult::kNotReady, 21},
      {DriveResult::kUnknownMedia, 26},
      {DriveResult::kWriteFault, 29},
      {DriveResult::kReadFault, 30},
      {DriveResult::kGeneralFailure, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorCode(c.result), c.code) << c.code;
}

TEST_F(DosServices, BitTexts) {
  EXPECT_EQ(BitText(-1), std::string(16, '1'));
  EXPECT_EQ(BitText(0), std::string(16, '0'));
  EXPECT_EQ(BitText(0x0A05), "0000101000000101");
  EXPECT_EQ(BitText(-32768), "1" + std::string(15, '0'));
  struct Case {
    std::string text;
    std::int16_t value;
  };
  // A character other than 1 counts as a 0 bit here: "x1 1" reads as 0101, which is 5. The text of
  // 20 characters loses its first four, and the sixteen left are fifteen zeros and a 1.
  for (const Case& c : {Case{"101", 5}, Case{"1" + std::string(15, '0'), -32768},
                        Case{std::string(16, '1'), -1}, Case{"", 0}, Case{"x1 1", 5},
                        Case{"1111" + std::string(15, '0') + "1", 1},  // the last 16 count
                        Case{"11111111", 255}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BitValue(c.text), c.value);
  }
  // Writing a word as bits and reading it back must return it, the sign bit included.
  for (const std::int16_t w : {0, 1, -1, 5, 0x0A05, -32768, 32767, 0x1234}) {
    EXPECT_EQ(BitValue(BitText(w)), w);
  }
  std::int16_t high = -1, low = -1;
  SplitWord(0x0A05, high, low);
  EXPECT_EQ(high, 10);
  EXPECT_EQ(low, 5);
  // Both halves come back as 0 to 255; a byte of 0xFF is 255 and not -1.
  SplitWord(-1, high, low);
  EXPECT_EQ(high, 255);
  EXPECT_EQ(low, 255);
}

TEST_F(DosServices, AttributesMapOntoTheHostFile) {
  const fs::path root = base_ / "root";
  WriteFile(root / "READ.ME", "text");
  WriteFile(root / ".hidden", "text");
  fs::create_directory(root / "FOLDER");
  ::chmod((root / "READ.ME").c_str(), 0444);
  // The archive bit needs user extended attributes on the test's folder.
  const bool xattrs = ::setxattr(root.c_str(), "user.cv3.probe", "1", 1, 0) == 0;
  On([&](Machine& m) {
    std::string attributes = "unchanged";
    std::int16_t found = 9;
    struct Case {
      const char* name;
      const char* attributes;
      std::int16_t found;
    };
    // The text has fixed places: R first, H second, D fifth, A last. Names match in either case
    // and with either slash. A name that is not found empties the text as well as setting found to
    // 0, and this includes a path that runs through a file and one on the empty A:.
    for (const Case& c : {Case{"C:\\READ.ME", "R____A", 1}, Case{"c:/read.me", "R____A", 1},
                          Case{"C:\\.HIDDEN", "_H___A", 1}, Case{"C:\\FOLDER", "____D_", 1},
                          Case{"C:\\CORV310", "____D_", 1}, Case{"C:\\NOSUCH", "", 0},
                          Case{"C:\\READ.ME\\X", "", 0}, Case{"A:\\X", "", 0}, Case{"", "", 0},
                          Case{"C:\\", "____D_", 1},
                          Case{std::string_view("C:\\READ.ME\0X", 12).data(), "R____A", 1}}) {
      SCOPED_TRACE(c.name);
      FileAttributes(m, c.name, attributes, found);
      EXPECT_EQ(attributes, c.attributes);
      EXPECT_EQ(found, c.found);
    }
    // Directories and missing names are never changed.
    EXPECT_EQ(SetFileAttributes(m, "C:\\FOLDER", "R"), 0);
    EXPECT_EQ(SetFileAttributes(m, "C:\\NOSUCH", "R"), 0);
    FileAttributes(m, "C:\\FOLDER", attributes, found);
    EXPECT_EQ(attributes, "____D_");

    // R and A follow the wanted text.
    EXPECT_EQ(SetFileAttributes(m, "C:\\READ.ME", "A"), 1);
    FileAttributes(m, "C:\\READ.ME", attributes, found);
    EXPECT_EQ(attributes, "_____A");
    // A folder cannot keep S, nor H other than the name gives (a leading
    // dot): refused, and nothing changes.
    for (const char* wanted : {"RH", "RS", "S", "HSA"}) {
      SCOPED_TRACE(wanted);
      // A refusal is complete: "RH" contains an R that could be set, but it is not applied either.
      EXPECT_EQ(SetFileAttributes(m, "C:\\READ.ME", wanted), 0);
      FileAttributes(m, "C:\\READ.ME", attributes, found);
      EXPECT_EQ(attributes, "_____A");
    }
    // The leading dot makes this file hidden, so a text without H asks for something the name
    // rules out, and one with S cannot be kept.
    for (const char* wanted : {"", "ra", "RS", "HS"}) {  // lower case is nothing
      SCOPED_TRACE(wanted);
      EXPECT_EQ(SetFileAttributes(m, "C:\\.HIDDEN", wanted), 0);
      FileAttributes(m, "C:\\.HIDDEN", attributes, found);
      EXPECT_EQ(attributes, "_H___A");
    }
    // Leaving out A asks for the archive bit to be cleared. Where that cannot be recorded the
    // whole change is refused, so R is not set either.
    EXPECT_EQ(SetFileAttributes(m, "C:\\READ.ME", "R"), xattrs ? 1 : 0);
    FileAttributes(m, "C:\\READ.ME", attributes, found);
    EXPECT_EQ(attributes, xattrs ? "R_____" : "_____A");
    EXPECT_EQ(SetFileAttributes(m, "C:\\.HIDDEN", "H"), xattrs ? 1 : 0);
    FileAttributes(m, "C:\\.HIDDEN", attributes, found);
    EXPECT_EQ(attributes, xattrs ? "_H____" : "_H___A");
  });
  if (!xattrs) return;
  // A write after the archive bit was cleared sets it again, as DOS does.
  ::usleep(20000);
  // The text is added on the host, not through a service, so the next lookup has to find out from
  // the file itself that it was written.
  WriteFile(root / ".hidden", "more");
  On([](Machine& m) {
    std::string attributes;
    std::int16_t found = 0;
    FileAttributes(m, "C:\\.HIDDEN", attributes, found);
    EXPECT_EQ(attributes, "_H___A");
  });
}

TEST_F(DosServices, DirectoryServicesStayInsideTheDrive) {
  const fs::path root = base_ / "root";
  WriteFile(root / "OLD.TXT", "x");
  WriteFile(root / "KEEP.TXT", "x");
  ::chmod((root / "KEEP.TXT").c_str(), 0444);
  On([&](Machine& m) {
    EXPECT_EQ(MakeDir(m, ""), 0);
    EXPECT_EQ(MakeDir(m, "C:\\newdir"), 1);  // DOS upper-cases the path
    EXPECT_TRUE(fs::is_directory(root / "NEWDIR"));
    EXPECT_EQ(MakeDir(m, "C:\\NEWDIR"), 0);  // already there
    EXPECT_EQ(MakeDir(m, "C:\\NOSUCH\\SUB"), 0);
    // The folder must appear in the root of C:, and not beside it in base_, where the two ".."
    // would lead on the host.
    EXPECT_EQ(MakeDir(m, "C:\\..\\..\\ESCAPE"), 1);  // ".." stops at the root
    EXPECT_TRUE(fs::is_directory(root / "ESCAPE"));
    EXPECT_FALSE(fs::exists(base_ / "ESCAPE"));
    EXPECT_EQ(MakeDir(m, "A:\\DIR"), 0);  // an image's folders are not reached

    EXPECT_EQ(ChangeDir(m, ""), 0);
    EXPECT_EQ(ChangeDir(m, "c:\\newdir"), 1);
    // The current directory is kept for each drive, without the letter and in upper case.
    EXPECT_EQ(m.drives.CurrentDir('C'), "\\NEWDIR");
    EXPECT_EQ(RemoveDir(m, "C:\\NEWDIR"), 0);  // the current directory
    // Has to come before the next removal, because a drive's current directory cannot be removed.
    EXPECT_EQ(ChangeDir(m, "\\"), 1);
    EXPECT_EQ(RemoveDir(m, "C:\\NEWDIR"), 1);
    EXPECT_FALSE(fs::exists(root / "NEWDIR"));
    EXPECT_EQ(RemoveDir(m, "C:\\"), 0);
    // The path leads back to the root and names OLD.TXT, which must survive this call for the
    // deletion below.
    EXPECT_EQ(RemoveDir(m, "C:\\CORV310\\..\\OLD.TXT"), 0);  // a file

    EXPECT_EQ(DeleteFile(m, "C:\\CORV310"), 0);   // a directory
    // On the host the folder's permissions decide whether a file can be deleted, not the file's
    // own, so this refusal has to come from the service.
    EXPECT_EQ(DeleteFile(m, "C:\\KEEP.TXT"), 0);  // read-only
    EXPECT_EQ(DeleteFile(m, "c:\\old.txt"), 1);
    EXPECT_FALSE(fs::exists(root / "OLD.TXT"));
    EXPECT_EQ(DeleteFile(m, "C:\\OLD.TXT"), 0);
    EXPECT_TRUE(fs::exists(root / "KEEP.TXT"));
  });
}

}  // namespace
}  // namespace cv3
