#include "platform/disks/dosdrives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disks/drivetable.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every entry under a folder, as relative paths.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(fs::relative(e.path(), dir).native());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DriveTableLine, ReadsBackWhatTheWriterWrites) {
  struct Case {
    const char* line;
    char letter;
    std::string_view kind;
    const char* path;
    const char* label;
    bool read_only;
  };
  constexpr std::string_view kDir = "dir";
  constexpr std::string_view kImage = "image";
  const Case cases[] = {
      {"C: dir /x", 'C', kDir, "/x", "", false},
      {"c: DIR /x label=MY DISK", 'C', kDir, "/x", "MY DISK", false},
      {"E: dir /my files ro label=\"WORK  DISK\"", 'E', kDir, "/my files", "WORK  DISK", true},
      {"  F:\tdir  /x\t label=A  ", 'F', kDir, "/x", "A", false},
      {"A: image floppy.img ro", 'A', kImage, "floppy.img", "", true},
      {"B: Image /dev/sdb1", 'B', kImage, "/dev/sdb1", "", false},
      {"G: dir ro", 'G', kDir, "ro", "", false},  // a folder named ro
      {"H: dir /x label=\"\"", 'H', kDir, "/x", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<TableLine> t = ParseTableLine(c.line);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->letter, c.letter);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->path, c.path);
    EXPECT_EQ(t->label, c.label);
    EXPECT_EQ(t->read_only, c.read_only);
    for (const char* label : {"", "NEW", "WORK DISK", "A    B", "label=X", "RO"}) {
      SCOPED_TRACE(label);
      const std::string written = LineWithLabel(c.line, label);
      const std::optional<TableLine> back = ParseTableLine(written);
      ASSERT_TRUE(back) << written;
      EXPECT_EQ(back->label, label);
      EXPECT_EQ(back->path, c.path);
      EXPECT_EQ(back->kind, c.kind);
      EXPECT_EQ(back->read_only, c.read_only);
      EXPECT_EQ(back->letter, c.letter);
    }
  }
  for (const char* line :
       {"", "# C: dir /x", "C: tape /x", "C: dir", "C: dir   ", "1: dir /x", "C dir /x"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseTableLine(line));
  }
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
// The label a drive reads, "" for none.
std::string LabelOf(const DosDrive* d) {
  std::optional<std::string> label;
  EXPECT_EQ(d->ReadLabel(label), DriveResult::kOk);
  return label.value_or("");
}

class DosDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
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

  DosDrives Default() const { return DosDrives(root_.native(), "", home_.native()); }

  TempFolder temp_{"cv3-drives"};
  const fs::path base_ = temp_.path();
  fs::path root_, home_, outside_;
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

// Mixed and mixed are one DOS name: the first in byte order keeps it, in any
// case it is written, and the other is found by its alias.
TEST_F(DosDrivesTest, InACaseClashTheFirstInByteOrderKeepsTheDosName) {
  const DosDrives drives = Default();
  for (const char* path : {"C:\\mixed", "C:\\Mixed", "C:\\MIXED"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(drives.Resolve(path, true).host, (root_ / "Mixed").native());
  }
  EXPECT_EQ(drives.Resolve("C:\\MIXED~1", true).host, (root_ / "mixed").native());
  EXPECT_EQ(drives.Resolve("C:\\mixed~1", true).host, (root_ / "mixed").native());
}

// What a file opened through the drives holds.
std::string Contents(const DosDrives& drives, std::string_view path) {
  std::unique_ptr<DriveFile> file;
  if (drives.OpenFile(path, file) != DriveResult::kOk) return "(not opened)";
  std::string text;
  char block[256];
  for (std::int64_t n; (n = file->Read(block, sizeof block)) > 0;)
    text.append(block, static_cast<std::size_t>(n));
  return text;
}

// A host folder with names DOS could not hold: each is listed under its
// alias, and the alias finds, opens and enters it like any name.
TEST_F(DosDrivesTest, HostNamesThatDoNotFitAreListedFoundOpenedAndEnteredByTheirAliases) {
  const fs::path names = home_ / "names";
  fs::create_directories(names / "My Documents");
  WriteFile(names / "averyveryverylongname.txt", "long");
  WriteFile(names / "Makefile", "upper");
  WriteFile(names / "makefile", "lower");
  WriteFile(names / "notes.txt", "fits");
  WriteFile(names / "report.final.doc", "dots");
  WriteFile(names / "x\fy.txt", "form feed");
  WriteFile(names / "My Documents" / "a file.txt", "inside");
  DosDrives drives = Default();

  std::vector<DriveEntry> entries;
  bool root = true;
  ASSERT_EQ(drives.ReadFolder("D:\\NAMES", entries, root), DriveResult::kOk);
  EXPECT_FALSE(root);
  std::vector<std::string> listed;
  for (const DriveEntry& e : entries) listed.push_back(e.name);
  // In byte order of the host names.
  EXPECT_EQ(listed,
            (std::vector<std::string>{".", "..", "MAKEFILE", "MYDOCU~1", "AVERYV~1.TXT", "MAKEFI~1",
                                      "NOTES.TXT", "REPORT~1.DOC", "X_Y~1.TXT"}));

  struct Case {
    const char* path;
    const char* contents;
  };
  for (const Case& c :
       {Case{"D:\\NAMES\\AVERYV~1.TXT", "long"}, Case{"d:/names/averyv~1.txt", "long"},
        Case{"D:\\NAMES\\MAKEFILE", "upper"},
        Case{"D:\\NAMES\\makefile", "upper"},  // DOS has one case
        Case{"D:\\NAMES\\MAKEFI~1", "lower"}, Case{"D:\\NAMES\\REPORT~1.DOC", "dots"},
        Case{"D:\\NAMES\\X_Y~1.TXT", "form feed"},
        Case{"D:\\NAMES\\MYDOCU~1\\AFILE~1.TXT", "inside"},
        // The host's long name still leads to its file.
        Case{"D:\\NAMES\\averyveryverylongname.txt", "long"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Contents(drives, c.path), c.contents);
    DriveEntry e;
    ASSERT_EQ(drives.Find(c.path, e), DriveResult::kOk);
    EXPECT_EQ(e.size, std::string(c.contents).size());
  }
  DriveEntry e;
  ASSERT_EQ(drives.Find("D:\\names\\averyveryverylongname.txt", e), DriveResult::kOk);
  EXPECT_EQ(e.name, "AVERYV~1.TXT");  // an entry is named as DOS lists it
  EXPECT_EQ(drives.Resolve("D:\\NAMES\\AVERYV~2.TXT", true).error, "File not found");

  ASSERT_TRUE(drives.ChangeDir("D:\\NAMES\\MYDOCU~1"));
  EXPECT_EQ(drives.CurrentDir('D'), "\\NAMES\\MYDOCU~1");
  EXPECT_EQ(drives.Resolve("D:AFILE~1.TXT", true).host,
            (names / "My Documents" / "a file.txt").native());
  EXPECT_EQ(Contents(drives, "D:..\\NOTES.TXT"), "fits");
  ASSERT_TRUE(drives.ChangeDir("D:\\names\\My Documents"));
  EXPECT_EQ(drives.CurrentDir('D'), "\\NAMES\\MYDOCU~1");
}

// A folder the host will not list is refused, not given out as empty (root
// reads every folder, so this needs an ordinary user).
TEST_F(DosDrivesTest, AFolderTheHostWillNotListIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may list any folder";
  fs::create_directory(home_ / "locked");
  WriteFile(home_ / "locked" / "inside.txt", "x");
  ::chmod((home_ / "locked").c_str(), 0300);
  const DosDrives drives = Default();
  std::vector<DriveEntry> entries;
  bool root = false;
  EXPECT_EQ(drives.ReadFolder("D:\\LOCKED", entries, root), DriveResult::kRefused);
  EXPECT_TRUE(entries.empty());
  ::chmod((home_ / "locked").c_str(), 0700);
  EXPECT_EQ(drives.ReadFolder("D:\\LOCKED", entries, root), DriveResult::kOk);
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
  EXPECT_TRUE(a->Diskette());  // an image
  EXPECT_EQ(a->path, (base_ / "cfg" / "floppy.img").native());
  const DosDrive* e = drives.Drive('E');
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Diskette());  // a folder
  EXPECT_EQ(e->path, home_.native());
  EXPECT_EQ(LabelOf(e), "MY DISK");
  ASSERT_NE(drives.Drive('F'), nullptr);
  EXPECT_EQ(LabelOf(drives.Drive('F')), "");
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

TEST_F(DosDrivesTest, ADirLabelIsKeptOnItsTableLineAndEveryOtherByteStays) {
  const fs::path table = base_ / "my.cfg";
  const std::string head = "# our drives\r\n  \r\nC: dir " + root_.native() + "\r\n";
  const std::string tail = "\nE: dir " + root_.native() + " label=SECOND\n# last, no line end";
  WriteFile(table, head + "E: dir " + home_.native() + "  label=OLD" + tail);
  ::chmod(table.c_str(), 0640);
  DosDrives drives(root_.native(), table.native(), "");
  const DateTime now{2024, 1, 2, 3, 4, 5, 0};

  struct Step {
    const char* label;  // as the label program passes it: 11 characters, or empty
    const char* line;   // E:'s line afterwards
    const char* read;
  };
  const std::string e = "E: dir " + home_.native();
  for (const Step& step : {Step{"WORK DISK  ", " label=\"WORK DISK\"", "WORK DISK"},
                           Step{"", "", ""}, Step{"a  b  c    ", " label=\"a  b  c\"", "a  b  c"},
                           Step{"ABCDEFGHIJK", " label=\"ABCDEFGHIJK\"", "ABCDEFGHIJK"}}) {
    SCOPED_TRACE(step.label);
    ASSERT_EQ(drives.SetLabel('e', step.label, now), DriveResult::kOk);
    EXPECT_EQ(ReadFile(table), head + e + step.line + tail);
    std::optional<std::string> label;
    ASSERT_EQ(drives.Drive('E')->ReadLabel(label), DriveResult::kOk);
    EXPECT_EQ(label.value_or(""), step.read);
    // A new start reads the same label from the table.
    DosDrives again(root_.native(), table.native(), "");
    EXPECT_EQ(LabelOf(again.Drive('E')), step.read);
  }
  struct stat st {};
  ASSERT_EQ(::stat(table.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // What no FAT driver takes is refused here too, and a line end can never
  // get into the table.
  const std::string kept = ReadFile(table);
  for (const char* bad : {"A\nZ: dir /", "A\rB", "A.B", "*", " X", "TWELVE CHARS"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(drives.SetLabel('E', bad, now), DriveResult::kRefused);
  }
  EXPECT_EQ(ReadFile(table), kept);
  // No temporary file is left beside the table.
  for (const std::string& name : Listing(base_))
    EXPECT_EQ(name.rfind("my.cfg.", 0), std::string::npos);
}

TEST_F(DosDrivesTest, ATableThatBeginsWithAByteOrderMarkIsRead) {
  // As an editor saves it in UTF-8 with its mark: a comment first, or a
  // drive line first.
  const fs::path table = base_ / "bom.cfg";
  const DateTime now{2024, 1, 2, 3, 4, 5, 0};
  for (const std::string& first : {std::string("# drives\r\n"), std::string()}) {
    SCOPED_TRACE(first);
    const std::string rest = "C: dir " + root_.native() + " label=OLD\r\n";
    WriteFile(table, "\xEF\xBB\xBF" + first + rest);
    DosDrives drives(root_.native(), table.native(), "");
    EXPECT_EQ(drives.first_bad_line(), 0u);
    ASSERT_NE(drives.Drive('C'), nullptr);
    EXPECT_EQ(LabelOf(drives.Drive('C')), "OLD");
    // A new label keeps the mark and every other byte.
    ASSERT_EQ(drives.SetLabel('C', "NEW", now), DriveResult::kOk);
    EXPECT_EQ(ReadFile(table),
              "\xEF\xBB\xBF" + first + "C: dir " + root_.native() + " label=\"NEW\"\r\n");
  }
  // Only at the start: a mark before a later line is no drive line.
  WriteFile(table, "C: dir " + root_.native() +
                       "\n\xEF\xBB\xBF"
                       "E: dir " +
                       home_.native() + "\n");
  DosDrives drives(root_.native(), table.native(), "");
  EXPECT_EQ(drives.first_bad_line(), 2u);
}

TEST_F(DosDrivesTest, TheFirstLabelWithoutATableWritesTheDefaultTable) {
  DosDrives drives = Default();
  ASSERT_EQ(drives.SetLabel('D', "HOME DISK  ", {}), DriveResult::kOk);
  const fs::path table = root_ / "drives.cfg";
  EXPECT_EQ(ReadFile(table),
            "C: dir " + root_.native() + "\nD: dir " + home_.native() + " label=\"HOME DISK\"\n");
  EXPECT_EQ(drives.table_file(), table.native());
  const DosDrives again = Default();
  ASSERT_EQ(again.drives().size(), 2u);
  EXPECT_EQ(LabelOf(again.Drive('D')), "HOME DISK");
  EXPECT_EQ(LabelOf(again.Drive('C')), "");
  EXPECT_EQ(again.Drive('C')->path, root_.native());

  // A folder whose name would add a line of its own is never written.
  fs::remove(table);
  DosDrives odd(root_.native(), "", home_.native() + "\nZ: dir /");
  EXPECT_EQ(odd.SetLabel('C', "X", {}), DriveResult::kGeneralFailure);
  EXPECT_FALSE(fs::exists(table));

  // A table named by the setting is created where it is named.
  const fs::path named = base_ / "named.cfg";
  DosDrives by_name(root_.native(), named.native(), home_.native());
  ASSERT_EQ(by_name.SetLabel('C', "SUITE", {}), DriveResult::kOk);
  EXPECT_EQ(LabelOf(DosDrives(root_.native(), named.native(), "").Drive('C')), "SUITE");
}

TEST_F(DosDrivesTest, ACrashBeforeTheRenameLeavesTheOldTable) {
  const fs::path table = base_ / "my.cfg";
  const std::string text = "C: dir " + root_.native() + " label=OLD\n";
  WriteFile(table, text);
  // The writer's first half, then the crash: the new text never replaces it.
  const std::optional<std::string> temp = WriteTempBeside(table.native(), "C: dir /elsewhere\n");
  ASSERT_TRUE(temp);
  EXPECT_EQ(fs::path(*temp).parent_path(), base_);
  EXPECT_EQ(ReadFile(table), text);
  DosDrives drives(root_.native(), table.native(), "");
  EXPECT_EQ(LabelOf(drives.Drive('C')), "OLD");
  EXPECT_EQ(drives.Drive('C')->path, root_.native());
  ASSERT_EQ(drives.SetLabel('C', "NEW", {}), DriveResult::kOk);
  EXPECT_EQ(LabelOf(DosDrives(root_.native(), table.native(), "").Drive('C')), "NEW");
}

// A temporary table left by a writer that was killed is removed by the next
// writer; one whose writer still runs is not its to remove.
TEST_F(DosDrivesTest, AStaleTemporaryTableIsRemovedAndALiveWritersKept) {
  const fs::path table = base_ / "drives.cfg";
  WriteFile(table, "C: dir " + root_.native() + "\n");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path stale = base_ / (".drives.cfg." + std::to_string(gone) + ".tmp");
  const fs::path live = base_ / (".drives.cfg." + std::to_string(getppid()) + ".tmp");
  const fs::path other = base_ / ".other.cfg.1.tmp";
  for (const fs::path& p : {stale, live, other}) WriteFile(p, "C: dir /half");
  DosDrives drives(root_.native(), table.native(), "");
  ASSERT_EQ(drives.SetLabel('C', "WORK", {}), DriveResult::kOk);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));  // not this table's
  EXPECT_EQ(ReadFile(table), "C: dir " + root_.native() + " label=\"WORK\"\n");
  // The writer leaves only the table and its lock file behind.
  fs::remove(live);
  fs::remove(other);
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(base_)) {
    if (!e.is_directory()) entries.push_back(e.path().filename().native());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{".drives.cfg.lock", "drives.cfg"}));
}

// Two programs that change two drives' labels at the same moment both keep
// their change: each reads the table again under the lock. Started together
// through a barrier (a pipe both wait to see closed), many times over.
TEST_F(DosDrivesTest, TwoWritersAtOnceBothKeepTheirLabels) {
  const fs::path table = base_ / "drives.cfg";
  fs::create_directories(base_ / "work");
  WriteFile(table, "C: dir " + root_.native() + "\nD: dir " + (base_ / "work").native() + "\n");
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    int barrier[2];
    ASSERT_EQ(pipe(barrier), 0);
    const std::string c_label = "C" + std::to_string(round);
    const std::string d_label = "D" + std::to_string(round);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
      writers[w] = fork();
      ASSERT_GE(writers[w], 0);
      if (writers[w] == 0) {
        close(barrier[1]);
        // Each program has read the table at its start, before the other's
        // change.
        DosDrives drives(root_.native(), table.native(), "");
        char byte;
        while (read(barrier[0], &byte, 1) < 0) {
        }
        const DriveResult r =
            w == 0 ? drives.SetLabel('C', c_label, {}) : drives.SetLabel('D', d_label, {});
        _exit(r == DriveResult::kOk ? 0 : 1);
      }
    }
    close(barrier[0]);
    close(barrier[1]);  // both go
    for (const pid_t writer : writers) {
      int status = 0;
      ASSERT_EQ(waitpid(writer, &status, 0), writer);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const DosDrives after(root_.native(), table.native(), "");
    ASSERT_EQ(LabelOf(after.Drive('C')), c_label);
    ASSERT_EQ(LabelOf(after.Drive('D')), d_label);
  }
}

TEST_F(DosDrivesTest, TheWriterWritesOnlyTheTableWhateverItsPathsSay) {
  fs::create_directories(base_ / "cfg");
  const fs::path table = base_ / "cfg" / "drives.cfg";
  WriteFile(table, "C: dir ../outside\nD: dir /\nE: dir ../root/../../outside/x label=../../y\n");
  const std::vector<std::string> outside = Listing(outside_);
  DosDrives drives(root_.native(), table.native(), "");
  for (const char letter : {'C', 'D', 'E'})
    ASSERT_EQ(drives.SetLabel(letter, "L", {}), DriveResult::kOk);
  EXPECT_EQ(Listing(outside_), outside);
  // The table and the lock file its writers share, nothing else.
  EXPECT_EQ(Listing(base_ / "cfg"), (std::vector<std::string>{".drives.cfg.lock", "drives.cfg"}));

  // A table that is a link stays one; the file it names is replaced.
  fs::rename(table, base_ / "real.cfg");
  fs::create_symlink(base_ / "real.cfg", table);
  DosDrives linked(root_.native(), table.native(), "");
  ASSERT_EQ(linked.SetLabel('D', "LINKED", {}), DriveResult::kOk);
  EXPECT_TRUE(fs::is_symlink(table));
  EXPECT_NE(ReadFile(base_ / "real.cfg").find("D: dir / label=\"LINKED\""), std::string::npos);
}

TEST_F(DosDrivesTest, AReadOnlyDriveRefusesEveryWrite) {
  const fs::path table = base_ / "my.cfg";
  WriteFile(table, "C: dir " + root_.native() + " ro label=KEEP\n");
  const std::string text = ReadFile(table);
  DosDrives drives(root_.native(), table.native(), "");
  EXPECT_TRUE(drives.Drive('C')->read_only);
  EXPECT_EQ(drives.SetLabel('C', "NEW", {}), DriveResult::kWriteProtected);
  EXPECT_EQ(drives.SetLabel('C', "", {}), DriveResult::kWriteProtected);
  EXPECT_FALSE(drives.MakeDir("C:\\NEWDIR"));
  EXPECT_FALSE(drives.DeleteFile("C:\\CV3.CFG"));
  EXPECT_FALSE(drives.SetFileAttributes("C:\\CV3.CFG", kAttrReadOnly));
  EXPECT_EQ(ReadFile(table), text);
  EXPECT_FALSE(fs::exists(root_ / "NEWDIR"));
  EXPECT_TRUE(fs::exists(root_ / "cv3.cfg"));
  // Reading still works.
  EXPECT_TRUE(drives.Resolve("C:\\CV3.CFG", true).ok());
  EXPECT_EQ(LabelOf(drives.Drive('C')), "KEEP");
}

TEST_F(DosDrivesTest, ADirDriveIsTheHostVolumeAsAHardDisk) {
  const DosDrives drives = Default();
  const DosDrive* c = drives.Drive('C');
  DiskGeometry g;
  ASSERT_EQ(c->Geometry(g), DriveResult::kOk);
  struct statvfs st {};
  ASSERT_EQ(::statvfs(root_.c_str(), &st), 0);
  EXPECT_EQ(g.bytes_per_sector, 512u);
  EXPECT_EQ(g.sectors_per_cluster, st.f_frsize / 512);
  EXPECT_EQ(g.total_clusters, st.f_blocks);
  EXPECT_GT(g.free_clusters, 0u);
  EXPECT_LE(g.free_clusters, g.total_clusters);
  std::uint8_t media = 0;
  EXPECT_EQ(c->MediaByte(media), DriveResult::kOk);
  EXPECT_EQ(media, 0xF8);
  std::optional<std::string> label = "x";
  EXPECT_EQ(c->ReadLabel(label), DriveResult::kOk);
  EXPECT_EQ(label, std::nullopt);

  // A drive whose folder is gone has no medium.
  const DosDrives gone((base_ / "gone").native(), "", "");
  EXPECT_EQ(gone.Drive('C')->Geometry(g), DriveResult::kNotReady);
}

TEST_F(DosDrivesTest, AnImageDriveWithoutItsImageHasOnlyItsRoot) {
  WriteFile(base_ / "my.cfg",
            "A: image " + (base_ / "none.img").native() + "\nC: dir " + root_.native() + "\n");
  DosDrives drives(root_.native(), (base_ / "my.cfg").native(), "");
  std::string letters;
  for (const DosDrive& d : drives.drives()) letters += d.letter;
  EXPECT_EQ(letters, "AC");
  EXPECT_TRUE(drives.ChangeDir("A:\\"));
  EXPECT_TRUE(drives.ChangeDir("a:"));
  EXPECT_FALSE(drives.ChangeDir("A:\\FOLDER"));
  EXPECT_EQ(drives.CurrentDir('A'), "\\");
  EXPECT_FALSE(drives.MakeDir("A:\\NEW"));
  EXPECT_EQ(drives.FileAttributes("A:\\X.TXT"), std::nullopt);
}

}  // namespace
}  // namespace cv3
