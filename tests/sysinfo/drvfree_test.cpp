/*
 * Checks the Drive screen, DriveFree and FloppyCount. In most tests mkfs.fat and mcopy build disk
 * images, a drive table in the temporary folder gives them letters, and the screen then runs
 * headless with a typed letter while its rows are compared as text. Table has to be called before
 * Drive, because the run reads the table file that it writes. Hardware facts, such as the number
 * of diskette drives, are passed in separately from the table.
 */
#include "sysinfo/drvfree.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <string>

#include "sysinfo_fixture.h"

namespace cv3 {
namespace {

// The Drive screen's rows for a drive, the key that was typed.
struct DriveRows {
  std::string type;  // row 6 after "Drive X"
  std::string label;
  std::string clusters, sectors_per_cluster, bytes_per_sector;
  std::string total, free, used;
  std::string free_percent, used_percent;
};

void ExpectRows(const HeadlessResult& r, char key, const DriveRows& want) {
  const std::string k(1, key);
  EXPECT_TRUE(LineReads(r, 6, "Drive " + k + want.type));
  EXPECT_TRUE(LineReads(r, 8, "Volume label for " + k + ": drive ............. " + want.label));
  EXPECT_EQ(r.Text(10, 31, 20), k + ": DRIVE INFORMATION");
  // LineReads accepts a row that goes on after the given text, so the blank behind each figure
  // matters: without it an expected 284 would pass for 2847.
  EXPECT_TRUE(
      LineReads(r, 13, "Total clusters on " + k + ": drive ............ " + want.clusters + " "));
  EXPECT_TRUE(LineReads(
      r, 14, "Total sectors per cluster ............. " + want.sectors_per_cluster + " "));
  EXPECT_TRUE(
      LineReads(r, 15, "Total bytes per sector ................ " + want.bytes_per_sector + " "));
  EXPECT_TRUE(
      LineReads(r, 16, "Total bytes on " + k + ": drive ............... " + want.total + " "));
  EXPECT_TRUE(
      LineReads(r, 17, "Free bytes on " + k + ": drive ................ " + want.free + " "));
  EXPECT_TRUE(
      LineReads(r, 18, "Used bytes on " + k + ": drive ................ " + want.used + " "));
  EXPECT_TRUE(LineReads(
      r, 19, "Percentage of " + k + ": drive free ........... " + want.free_percent + "% "));
  EXPECT_TRUE(LineReads(
      r, 20, "Percentage of " + k + ": drive used ........... " + want.used_percent + "% "));
}

const std::string k35Hd = ": is a ......................... 3\xAB in. DS/HD";

class DriveScreenTest : public ::testing::Test {
 protected:
  // A: and B: images, C: the folder itself as a dir drive labelled WORK.
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is written when the
    // folder could not be made.
    ASSERT_FALSE(dir_.path().empty());
    table_ = dir_.Path("drives.cfg");
  }
  // The image paths are written down without a look at the files, so a test may name an image that
  // doesn't exist. B: gets a line only when a path is given.
  void Table(const std::string& a_image, const std::string& b_image = "") {
    std::string text = "A: image " + a_image + "\n";
    if (!b_image.empty()) text += "B: image " + b_image + "\n";
    text += "C: dir " + dir_.path().native() + " label=WORK\n";
    dir_.Write("drives.cfg", text);
  }
  // The script holds just the given keys. Once they are used up the run stops with the figures
  // still on the screen, waiting for a key.
  HeadlessResult Drive(std::string_view keys, const BiosFacts& facts = {}) {
    return RunScreen(DriveScreen, Script().Type(keys), facts, table_);
  }

  TempFolder dir_;
  std::string table_;
};

// All 2847 clusters are free: 2847 * 512 = 1457664 bytes. The floor of 100 plus one would be 101,
// but the row stays at 100.
TEST_F(DriveScreenTest, AnEmptyDisketteWithoutALabelIs100PercentFree) {
  // mkfs.fat takes the size in blocks of 1024 bytes, and -C makes the file.
  ASSERT_TRUE(Peer({"mkfs.fat", "-C", dir_.Path("a.img"), "1440"}));
  Table(dir_.Path("a.img"));
  const HeadlessResult r = Drive("a", FactsOf("diskettes=1"));
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
  // The letters are those of the drive table; B: has no line in it and is left out.
  EXPECT_TRUE(LineReads(r, 4, "Valid drives ...........................AC"));
  EXPECT_TRUE(LineReads(r, 5, "Floppy drives installed ............... 1 "));
  // fsck.fat: 2847 clusters of one 512-byte sector.
  ExpectRows(r, 'A',
             {k35Hd, "NO LABEL", "2847", "1", "512", "1457664", "1457664", "0", "100", "0"});
  EXPECT_EQ(r.Text(7, 15, 56), std::string(56, ' '));  // no second type line
  EXPECT_TRUE(LineReads(r, 21, "CD-ROM ................................ Not installed"));
}

TEST_F(DriveScreenTest, AFullDisketteIsOnePercentFreeAndAllUsed) {
  ASSERT_TRUE(Peer({"mkfs.fat", "-n", "FULL", "-C", dir_.Path("a.img"), "1440"}));
  // Exactly the 2847 clusters of 512 bytes, so none stays free. The free row then shows 0 + 1 = 1
  // beside 100 used.
  dir_.Write("big", std::string(1457664, '\0'));
  ASSERT_TRUE(Peer({"mcopy", "-i", dir_.Path("a.img"), dir_.Path("big"), "::"}));
  Table(dir_.Path("a.img"));
  const HeadlessResult r = Drive("A");
  ExpectRows(r, 'A', {k35Hd, "FULL", "2847", "1", "512", "1457664", "0", "1457664", "1", "100"});
}

TEST_F(DriveScreenTest, PercentagesAreTheFloorPlusOneFreeAndTheFloorUsed) {
  // 1000 of 2847 clusters used: 64.87% free shows 65, 35.12% used shows 35.
  ASSERT_TRUE(Peer({"mkfs.fat", "-C", dir_.Path("a.img"), "1440"}));
  // 512000 bytes take 1000 clusters of 512, which leaves 1847 * 512 = 945664 bytes free.
  dir_.Write("part", std::string(512000, '\0'));
  ASSERT_TRUE(Peer({"mcopy", "-i", dir_.Path("a.img"), dir_.Path("part"), "::"}));
  Table(dir_.Path("a.img"));
  const HeadlessResult r = Drive("a");
  ExpectRows(r, 'A',
             {k35Hd, "NO LABEL", "2847", "1", "512", "1457664", "945664", "512000", "65", "35"});
}

TEST_F(DriveScreenTest, DriveFreeGivesTheImagesBytes) {
  ASSERT_TRUE(Peer({"mkfs.fat", "-C", dir_.Path("a.img"), "1440"}));
  dir_.Write("part", std::string(512000, '\0'));
  ASSERT_TRUE(Peer({"mcopy", "-i", dir_.Path("a.img"), dir_.Path("part"), "::"}));
  Table(dir_.Path("a.img"));
  std::string drive = "a";
  std::uint64_t total = 0, free = 0, used = 0;
  HeadlessOptions o;
  o.drives_file = table_;
  RunHeadless(
      Script(), [&](Machine& m) { DriveFree(m, drive, total, free, used); }, o);
  // A drive text that isn't empty comes back as it was passed: no colon is added and the case
  // stays.
  EXPECT_EQ(drive, "a");
  EXPECT_EQ(total, 1457664u);
  EXPECT_EQ(free, 945664u);
  EXPECT_EQ(used, 512000u);
}

TEST_F(DriveScreenTest, A720KDisketteShowsTheSecondTypeLine) {
  ASSERT_TRUE(Peer({"mkfs.fat", "-n", "LOW", "-C", dir_.Path("b.img"), "720"}));
  // a.img is not made in this test, and A: is still listed among the valid drives.
  Table(dir_.Path("a.img"), dir_.Path("b.img"));
  const HeadlessResult r = Drive("b", FactsOf("diskettes=2"));
  EXPECT_TRUE(LineReads(r, 4, "Valid drives ...........................ABC"));
  EXPECT_TRUE(LineReads(r, 5, "Floppy drives installed ............... 2 "));
  EXPECT_TRUE(LineReads(r, 6, "Drive B: is a ......................... 5\xAC in. DS/HD"));
  // Forty blanks from column 15 put this text at column 55, right below the type on row 6.
  EXPECT_EQ(r.Text(7, 15, 55), std::string(40, ' ') + "or 3\xAB in. DS/DD");
  EXPECT_TRUE(LineReads(r, 8, "Volume label for B: drive ............. LOW"));
}

TEST_F(DriveScreenTest, AMissingImageIsADriveWithNoMedium) {
  Table(dir_.Path("nothing-here.img"));
  const HeadlessResult r = Drive("a");
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
  // With a total of 0 there is nothing to divide by. Both percentages are 0, unlike the full
  // diskette, which shows 1 percent free.
  ExpectRows(r, 'A', {k35Hd, "NO LABEL", "0", "0", "0", "0", "0", "0", "0", "0"});
}

TEST_F(DriveScreenTest, ADirDriveShowsItsHostVolumeAndTheTablesLabel) {
  Table(dir_.Path("a.img"));
  const HeadlessResult r = Drive("c");  // typed in lower case
  struct statvfs v {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &v), 0);
  // statvfs counts f_blocks in units of f_frsize bytes, and the screen shows such a unit as a
  // cluster: 4096 bytes would be 8 sectors of 512.
  const std::uint64_t spc = v.f_frsize / 512;
  EXPECT_TRUE(LineReads(r, 6, "Drive C: is a ......................... Hard Drive"));
  EXPECT_TRUE(LineReads(r, 8, "Volume label for C: drive ............. WORK"));
  EXPECT_TRUE(LineReads(
      r, 13, "Total clusters on C: drive ............ " + std::to_string(v.f_blocks) + " "));
  EXPECT_TRUE(
      LineReads(r, 14, "Total sectors per cluster ............. " + std::to_string(spc) + " "));
  EXPECT_TRUE(LineReads(r, 15, "Total bytes per sector ................ 512 "));
  EXPECT_TRUE(LineReads(r, 16,
                        "Total bytes on C: drive ............... " +
                            std::to_string(std::uint64_t{v.f_blocks} * v.f_frsize) + " "));
  // Free space moves with the rest of the system; its row has a figure.
  EXPECT_TRUE(LineReads(r, 17, "Free bytes on C: drive ................ "));
  // The row's fixed text fills columns 15 to 54, so the first digit stands in column 55.
  EXPECT_NE(r.Char(17, 55), ' ');
}

TEST_F(DriveScreenTest, ADiskAbove4GbShowsItsTrueFigures) {
  // A sparse 5 GB FAT32 image: 1308155 clusters of 8 sectors (fsck.fat,
  // minfo), one of them the root directory.
  ASSERT_TRUE(Peer({"mkfs.fat", "-F", "32", "-n", "BIG", "-C", dir_.Path("a.img"), "5242880"}));
  Table(dir_.Path("a.img"));
  const HeadlessResult r = Drive("a");
  EXPECT_TRUE(LineReads(r, 6, "Drive A: is a ......................... Hard Drive"));
  ExpectRows(r, 'A',
             {": is a ......................... Hard Drive", "BIG", "1308155", "8", "512",
              "5358202880", "5358198784", "4096", "100", "0"});
}

TEST_F(DriveScreenTest, TwoCdromLettersAreCounted) {
  ASSERT_TRUE(Peer({"mkfs.fat", "-C", dir_.Path("a.img"), "1440"}));
  Table(dir_.Path("a.img"));
  // The table has only image and dir lines, so the two CD-ROM drives come from the profile.
  const HeadlessResult r = Drive("a", FactsOfFile(InstalledProfile("ps2-30")));
  EXPECT_TRUE(LineReads(r, 21, "Logical CD-ROM drives available ......... 2 "));
}

TEST_F(DriveScreenTest, ALetterThatNamesNoDriveIsNotAvailableForTwoSeconds) {
  Table(dir_.Path("a.img"));
  Machine* machine = nullptr;
  Screen held;
  HeadlessOptions o;
  o.drives_file = table_;
  // Keeps a pointer to the run's machine, which is used only by the callback below, while the run
  // goes on.
  o.setup = [&](Machine& m) { machine = &m; };
  // Called at the first wait after the key: the message is on the screen.
  o.more_input = [&](Script&) {
    // Copied now, because the message is gone from the screen by the time the run returns.
    held = machine->pc.screen;
    return false;
  };
  // No key follows the q, so the message goes away by the clock alone and the screen returns to
  // its caller.
  const HeadlessResult r = RunHeadless(Script().Key('q'), DriveScreen, o);
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
  const std::string message = "Drive Q: is not available. Please try another drive.";
  // The 52 characters centred in 80 columns start at (80 - 52) / 2 + 1 = 15.
  EXPECT_EQ(held.Text(4, (80 - static_cast<int>(message.size())) / 2 + 1,
                      static_cast<int>(message.size())),
            message);
  EXPECT_EQ(held.At(3, 12).ch, 213);  // the message's window
  EXPECT_GE(r.elapsed_ms, 1970);
  EXPECT_LT(r.elapsed_ms, 2100);
  // Afterwards the work area is blank and blue, the pointer shown.
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(r.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(r.Attr(12, 40), 0x1E);
}

TEST(DriveFree, AnEmptyDriveTextIsTheCurrentDrive) {
  TempFolder dir;
  dir.Write("drives.cfg", "C: dir " + dir.path().native() + "\n");
  std::string drive;
  std::uint64_t total = 0, free = 0, used = 0;
  HeadlessOptions o;
  o.drives_file = dir.Path("drives.cfg");
  RunHeadless(
      Script(), [&](Machine& m) { DriveFree(m, drive, total, free, used); }, o);
  // An empty text is filled in by the call, so the caller learns which drive the figures belong
  // to.
  EXPECT_EQ(drive, "C:");
  EXPECT_GT(total, 0u);
  EXPECT_EQ(used, total - free);
}

TEST(FloppyCount, FromTheEquipmentWord) {
  struct Case {
    const char* profile;
    std::int16_t count;
  };
  // Bit 0 says whether there are diskette drives, bits 6 and 7 hold their number less one. 0x0041
  // has 1 there and gives 2, 0x00C1 has 3 and gives 4; in 0x00C0 the 3 doesn't count, as bit 0 is
  // clear.
  const Case cases[] = {
      {"equipment=0x0000", 0}, {"equipment=0x00C0", 0},  // bit 0 clear: none
      {"equipment=0x0001", 1}, {"equipment=0x0041", 2}, {"equipment=0x00C1", 4}, {"diskettes=2", 2},
  };
  for (const Case& c : cases) {
    std::int16_t count = -1;
    HeadlessOptions o;
    // The facts are set in the setup step, before the body asks for the count.
    o.setup = [&](Machine& m) { m.SetBios(FactsOf(c.profile)); };
    RunHeadless(
        Script(), [&](Machine& m) { count = FloppyCount(m); }, o);
    EXPECT_EQ(count, c.count) << c.profile;
  }
}

}  // namespace
}  // namespace cv3
