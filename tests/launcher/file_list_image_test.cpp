// File List on a diskette image: the list comes from the image's FAT, in the
// disk's order, and leads into its folders and its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/launcher.h"
#include "suite_root.h"
#include "tests/common/peer_tool.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// The list's heading stands on row 4 and its text begins in column 13.
constexpr int kListTop = 4, kListText = 13;
std::string ListLine(const HeadlessResult& r, int line) {
  return r.Text(kListTop + line, kListText, 53);
}

TEST(FileListImage, ListsTheDisksEntriesAndLeadsIntoItsFoldersAndFiles) {
  // The image is built by outside tools, so a machine that lacks one skips the test instead of
  // failing it.
  for (const char* tool : {"mkfs.fat", "mmd", "mcopy"}) {
    if (!peers::Have(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempSuiteRoot root;
  const fs::path img = fs::path(root.path()) / "corv310" / "floppy.img";
  // The label becomes an entry of the root folder, which is why the list begins with a <VOL> line.
  ASSERT_TRUE(peers::Ran({"mkfs.fat", "-C", "-F", "12", "-n", "FLOPPY", img, "1440"}));
  ASSERT_TRUE(peers::Ran({"mmd", "-i", img, "::SUB"}));
  const fs::path text = fs::path(root.path()) / "corv310" / "t.txt";
  // Binary mode keeps the text at exactly six bytes, the size the list must show.
  std::ofstream(text, std::ios::binary) << "Zeta\r\n";
  ASSERT_TRUE(peers::Ran({"mcopy", "-i", img, text, "::ZETA.TXT"}));
  ASSERT_TRUE(peers::Ran({"mcopy", "-i", img, text, "::ALPHA.TXT"}));
  ASSERT_TRUE(peers::Ran({"mcopy", "-i", img, text, "::SUB/NOTES.TXT"}));
  const fs::path table = fs::path(root.path()) / "corv310" / "drives.cfg";
  std::ofstream(table) << "A: image " << img.native() << "\nC: dir " << root.path() << "\n";

  HeadlessOptions o;
  o.root = root.path();
  o.drives_file = table.native();
  const Script list_a = Script().AltPrefixed('u').Key('f').Esc().Type("A:\\*.*").Enter();
  const HeadlessResult list = RunHeadless(list_a, RunLauncher, o);
  EXPECT_EQ(std::string(Trim(ListLine(list, 1), " ")), "[ Close ]");
  EXPECT_EQ(ListLine(list, 2).substr(0, 21), "FLOPPY          <VOL>");
  EXPECT_EQ(ListLine(list, 3).substr(0, 21), "SUB             <DIR>");
  EXPECT_EQ(ListLine(list, 4).substr(0, 21), "ZETA.TXT            6");
  EXPECT_EQ(ListLine(list, 5).substr(0, 21), "ALPHA.TXT           6");
  // The last six of the 53 columns hold the attribute letters.
  EXPECT_EQ(ListLine(list, 5).substr(47), "_____A");

  Script into_sub = list_a;
  into_sub.Down().Down().Enter();
  const HeadlessResult sub = RunHeadless(into_sub, RunLauncher, o);
  EXPECT_EQ(ListLine(sub, 2).substr(0, 21), ".               <DIR>");
  EXPECT_EQ(ListLine(sub, 3).substr(0, 21), "..              <DIR>");
  EXPECT_EQ(ListLine(sub, 4).substr(0, 21), "NOTES.TXT           6");

  // A text file of the image opens in the viewer.
  Script to_file = list_a;
  to_file.Down().Down().Down().Enter();
  const HeadlessResult viewed = RunHeadless(to_file, RunLauncher, o);
  EXPECT_EQ(viewed.Text(3, 2, 4), "Zeta");

  // ".." leads back to the root.
  into_sub.Down().Down().Enter();
  // The run starts again from the menu and replays the longer script, through SUB and out.
  const HeadlessResult up = RunHeadless(into_sub, RunLauncher, o);
  EXPECT_EQ(ListLine(up, 3).substr(0, 21), "SUB             <DIR>");
}

}  // namespace
}  // namespace cv3
