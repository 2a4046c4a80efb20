// The directory search, the text file opener and the viewer on an image
// drive: a diskette image on A: made by mkfs.fat and filled by mtools, whose
// mdir is the oracle for the order, names, sizes and dates.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "services/util_files.h"
#include "services/util_viewer.h"
#include "tests/common/peer_tool.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"
#include "toolkit/textfile.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// A diskette labelled FLOPPY on A:, written in an order that is not the
// names' order, and C: a folder; B: names an image that is not there.
class ImageDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mattrib", "mdel", "mdir"}) {
      if (!peers::Have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    img_ = dir_ / "floppy.img";
    fs::create_directories(dir_ / "c");
    ASSERT_TRUE(peers::Ran({"mkfs.fat", "-C", "-F", "12", "-n", "FLOPPY", img_, "1440"}));
    Mtools({"mmd", "-i", img_, "::SUB", "::SUB/DEEP"});
    Put("ZETA.TXT", "last letter\r\n");
    Put("GONE.TXT", "deleted");
    Put("ALPHA.TXT", std::string(3000, 'a'));  // six clusters
    Put("HIDDEN.SYS", "h");
    Put("SYSTEM.SYS", "s");
    Put("README", "no extension");
    Put("SUB/NOTES.TXT", "First line\r\nSecond line\r\nThird line\r\n");
    Put("SUB/A.DAT", "");
    Mtools({"mattrib", "-i", img_, "+h", "::HIDDEN.SYS"});
    Mtools({"mattrib", "-i", img_, "+s", "+r", "::SYSTEM.SYS"});
    Mtools({"mdel", "-i", img_, "::GONE.TXT"});
    std::ofstream(dir_ / "drives.cfg") << "A: image " << img_.native() << "\n"
                                       << "B: image " << (dir_ / "none.img").native() << "\n"
                                       << "C: dir " << (dir_ / "c").native() << "\n";
  }
  void Mtools(const std::vector<std::string>& argv) {
    const peers::ToolRun r = peers::Run(argv);
    ASSERT_EQ(r.status, 0) << argv[0] << "\n" << r.out;
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "put.txt", std::ios::binary | std::ios::trunc) << text;
    Mtools({"mcopy", "-i", img_, dir_ / "put.txt", "::" + name});
  }
  HeadlessOptions Options() const {
    HeadlessOptions o;
    o.root = (dir_ / "c").native();
    o.drives_file = (dir_ / "drives.cfg").native();
    return o;
  }
  void OnMachine(const std::function<void(Machine&)>& body) const {
    const HeadlessResult r = RunHeadless(Script(), body, Options());
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
  }

  TempFolder temp_{"cv3-imgdrive"};
  const fs::path dir_ = temp_.path();
  fs::path img_;
};

Names Search(Machine& m, std::string_view pattern, int mask) {
  Names names;
  std::string record;
  std::int16_t error = 0;
  for (FindFirstEntry(m, pattern, mask, record, error); error == 0;
       FindNextEntry(m, record, mask, error)) {
    EXPECT_EQ(record.size(), kFindRecordSize);
    names.push_back(std::string(Trim(ParseFindRecord(record).name, " ")));
  }
  EXPECT_EQ(error, 1);
  return names;
}

// The entries in the disk's order, as the mask lets them in: the label
// alone for mask 8 and first for a mask with bit 3; "." and ".." where the
// sub-folder has them.
TEST_F(ImageDriveTest, TheSearchGivesTheDisksOwnOrderAsTheMaskLetsIn) {
  OnMachine([](Machine& m) {
    EXPECT_EQ(Search(m, "A:\\*.*", 0), (Names{"ZETA.TXT", "ALPHA.TXT", "README"}));
    EXPECT_EQ(Search(m, "A:\\*.*", 2), (Names{"ZETA.TXT", "ALPHA.TXT", "HIDDEN.SYS", "README"}));
    EXPECT_EQ(Search(m, "A:\\*.*", 4), (Names{"ZETA.TXT", "ALPHA.TXT", "SYSTEM.SYS", "README"}));
    EXPECT_EQ(Search(m, "A:\\*.*", 16), (Names{"SUB", "ZETA.TXT", "ALPHA.TXT", "README"}));
    EXPECT_EQ(Search(m, "A:\\*.*", 8), (Names{"FLOPPY"}));
    EXPECT_EQ(Search(m, "a:\\*.*", 63), (Names{"FLOPPY", "SUB", "ZETA.TXT", "ALPHA.TXT",
                                               "HIDDEN.SYS", "SYSTEM.SYS", "README"}));
    EXPECT_EQ(Search(m, "A:\\*.SYS", 6), (Names{"HIDDEN.SYS", "SYSTEM.SYS"}));
    EXPECT_EQ(Search(m, "A:\\?ETA.*", 0), (Names{"ZETA.TXT"}));
    EXPECT_EQ(Search(m, "A:\\README.*", 0), (Names{"README"}));
    EXPECT_EQ(Search(m, "A:\\SUB\\*.*", 16), (Names{".", "..", "DEEP", "NOTES.TXT", "A.DAT"}));
    EXPECT_EQ(Search(m, "A:\\SUB\\*.*", 0), (Names{"NOTES.TXT", "A.DAT"}));
    EXPECT_EQ(Search(m, "A:\\SUB\\*.*", 8), Names{});  // a label only in a root
    EXPECT_EQ(Search(m, "A:\\SUB\\DEEP\\*.*", 16), (Names{".", ".."}));
    EXPECT_EQ(Search(m, "A:\\GONE.TXT", 63), Names{});
    EXPECT_EQ(Search(m, "A:\\NOPE\\*.*", 63), Names{});
    EXPECT_EQ(Search(m, "A:\\README\\*.*", 63), Names{});
    EXPECT_EQ(Search(m, "B:\\*.*", 63), Names{});  // no image: nothing, not even a label
  });
}

// The find records carry what mdir shows: the size, and the date and time
// of the entry to the minute; the attribute letters are the disk's.
TEST_F(ImageDriveTest, RowsCarryTheDisksSizesDatesAndAttributes) {
  const std::string mdir =
      peers::Run({"mdir", "-a", "-i", img_, "::"}, peers::Errors::kDropped).out;
  OnMachine([&mdir](Machine& m) {
    std::string pattern = "A:\\*.*";
    DirTable table;
    ASSERT_EQ(ScanDirectory(m, pattern, table, "NRHSVDA"), 7);
    EXPECT_EQ(table[0][0], "FLOPPY      ");
    EXPECT_EQ(table[0][4], "___V__");
    EXPECT_EQ(table[1][4], "____D_");
    EXPECT_EQ(table[3][0], "ALPHA.TXT   ");
    EXPECT_EQ(table[3][3], " 3000");
    EXPECT_EQ(table[3][4], "_____A");
    EXPECT_EQ(table[4][4], "_H___A");
    EXPECT_EQ(table[5][4], "R_S__A");
    // mdir: "ALPHA    TXT      3000 2026-12-23  23:13"
    const std::size_t at = mdir.find("ALPHA    TXT");
    ASSERT_NE(at, std::string::npos) << mdir;
    const std::string line = mdir.substr(at, mdir.find('\n', at) - at);
    const std::string date = line.substr(23, 10), time = line.substr(35, 5);
    const int month = std::stoi(date.substr(5, 2)), hour = std::stoi(time.substr(0, 2));
    char want_date[16], want_time[16];
    std::snprintf(want_date, sizeof want_date, "%2d-%s-%s", month, date.substr(8, 2).c_str(),
                  date.substr(0, 4).c_str());
    std::snprintf(want_time, sizeof want_time, "%2d:%s", hour % 12 == 0 ? 12 : hour % 12,
                  time.substr(3, 2).c_str());
    EXPECT_EQ(table[3][1], want_date);
    EXPECT_EQ(table[3][2].substr(0, 5), want_time);
    EXPECT_EQ(table[3][2].substr(8), hour < 12 ? "am" : "pm");
  });
}

TEST_F(ImageDriveTest, ARelativeSearchFollowsTheCurrentDirectory) {
  OnMachine([](Machine& m) {
    ASSERT_TRUE(m.drives.SelectDrive('A'));
    ASSERT_TRUE(m.drives.ChangeDir("A:\\sub"));
    std::string dir;
    CurrentDirectory(m, dir);
    EXPECT_EQ(dir, "A:\\SUB");
    std::string pattern;
    DirTable table;
    ScanDirectory(m, pattern, table, "NRHSVDA");
    EXPECT_EQ(pattern, "A:\\SUB\\*.*");
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0][0], ".           ");
    EXPECT_EQ(table[1][0], "..          ");
    EXPECT_EQ(Search(m, "*.TXT", 0), Names{"NOTES.TXT"});
    EXPECT_EQ(Search(m, "A:*.DAT", 0), Names{"A.DAT"});
    EXPECT_EQ(Search(m, "..\\*.TXT", 0), (Names{"ZETA.TXT", "ALPHA.TXT"}));
    EXPECT_EQ(Search(m, "DEEP\\..\\..\\Z*.*", 0), Names{"ZETA.TXT"});
    ASSERT_TRUE(m.drives.ChangeDir("deep"));
    EXPECT_EQ(Search(m, "*.*", 16), (Names{".", ".."}));
    ASSERT_TRUE(m.drives.ChangeDir("\\"));
    EXPECT_EQ(Search(m, "*.*", 8), Names{"FLOPPY"});
  });
}

// A file of the image opens as any drive's file does, so every reader of
// text files reads it unchanged: the stream, the file, the viewer. A folder and a missing name end
// the program as on a dir drive.
TEST_F(ImageDriveTest, TextFilesOpenThroughTheFat) {
  OnMachine([](Machine& m) {
    const auto in = OpenTextFile(m, "A:\\SUB\\NOTES.TXT", "Path/File access error");
    std::string line;
    std::getline(*in, line);
    EXPECT_EQ(line, "First line\r");
    const auto file = OpenRegularFile(m, "a:\\alpha.txt", "Path/File access error");
    std::string bytes(4000, '\0');
    EXPECT_EQ(file->Read(bytes.data(), bytes.size()), 3000);
    EXPECT_EQ(bytes.substr(0, 3000), std::string(3000, 'a'));
    const auto empty = OpenTextFile(m, "A:\\SUB\\A.DAT", "Path/File access error");
    EXPECT_EQ(empty->peek(), std::char_traits<char>::eof());
  });
  const struct {
    const char* path;
    const char* message;
  } faults[] = {
      {"A:\\SUB", "Path/File access error"}, {"A:\\", "Path/File access error"},
      {"A:\\NOPE.TXT", "File not found"},    {"A:\\GONE.TXT", "File not found"},
      {"A:\\NOPE\\X.TXT", "Path not found"}, {"B:\\X.TXT", "Path not found"},
  };
  for (const auto& f : faults) {
    const HeadlessResult r = RunHeadless(
        Script(), [&](Machine& m) { OpenTextFile(m, f.path, "Path/File access error"); },
        Options());
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault) << f.path;
    EXPECT_EQ(r.end.message.substr(0, std::string_view(f.message).size()), f.message) << f.path;
  }
}

TEST_F(ImageDriveTest, TheViewerShowsATextFileOfTheImage) {
  std::int16_t count = 0;
  const HeadlessResult r = RunHeadless(
      Script(),
      [&count](Machine& m) {
        ViewTextFile(m, "A:\\SUB\\NOTES.TXT", 500, 2, 1, 14, 14, 1, 5, count, 20, 76, "", 0);
      },
      Options());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);  // waiting for a key
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r.Text(3, 2, 11), "First line ");
  EXPECT_EQ(r.Text(4, 2, 12), "Second line ");
  EXPECT_EQ(r.Text(5, 2, 11), "Third line ");
}

TEST_F(ImageDriveTest, FileExistsLooksIntoTheImage) {
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"A:\\ZETA.TXT", true},    {"A:\\*.TXT", true},     {"A:\\SUB\\N?TES.*", true},
      {"A:\\SUB\\*.SYS", false}, {"A:\\GONE.TXT", false}, {"A:\\G*.*", false},
      {"A:\\HIDDEN.*", true},    {"A:\\S*", true},        {"B:\\*.*", false},
  };
  OnMachine([&cases](Machine& m) {
    for (const auto& c : cases) EXPECT_EQ(FileExists(m, c.name), c.exists) << c.name;
  });
}

}  // namespace
}  // namespace cv3
