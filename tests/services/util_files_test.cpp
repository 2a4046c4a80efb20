/*
 * Checks directory searches on a temporary folder served as drive C:, and the list window on a
 * headless screen. ParseFindRecord and FileListLine are tried on hand-made records and rows;
 * DirectoryTest then builds a folder with known files, times and attributes and runs the find and
 * scan functions inside a machine through OnMachine(). The ChooseFromList tests send key scripts
 * and compare the visible lines, highlight, indicator and tones. A script without Enter leaves the
 * window open for inspection, and one with Enter yields the chosen line. FileListLines joins the
 * two halves, showing a table of rows in that window.
 */
#include "services/util_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/terminal/events.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// A find area with an entry written in by hand.
std::string Record(std::uint8_t attribute, int year, int month, int day, int hour, int minute,
                   int second, std::uint32_t size, std::string_view name) {
  // Bytes 0 to 20 stay blank: the fields of the entry start at 21, in the order of the DOS find
  // record.
  std::string r(kFindRecordSize, ' ');
  // The hour goes to bits 11 up, the minute to bits 5 to 10 and the halved second below: 14:07:36
  // gives 28672 + 224 + 18 = 0x70F2, stored as F2 70. An odd second would lose one, so the cases
  // use even ones.
  const unsigned t = static_cast<unsigned>(hour << 11 | minute << 5 | second / 2);
  // Years count from 1980 in seven bits, which ends the range at 2107. 2015-03-03 gives 35 * 512 +
  // 3 * 32 + 3 = 0x4663.
  const unsigned d = static_cast<unsigned>((year - 1980) << 9 | month << 5 | day);
  r[21] = static_cast<char>(attribute);
  r[22] = static_cast<char>(t & 0xFF);
  r[23] = static_cast<char>(t >> 8);
  r[24] = static_cast<char>(d & 0xFF);
  r[25] = static_cast<char>(d >> 8);
  // Low byte first: 3000000000 is 0xB2D05E00 and is stored as 00 5E D0 B2.
  for (int i = 0; i < 4; ++i)
    r[26 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
  // The zeros go in before the name, so that a shorter name ends in a NUL. The name must fit in
  // what is left of the record.
  std::fill(r.begin() + 30, r.end(), '\0');
  std::copy(name.begin(), name.end(), r.begin() + 30);
  return r;
}

TEST(ParseFindRecord, DecodesTimeDateSizeAttributeAndName) {
  // The cases take both ends of the year range and the hours where a 12-hour clock turns: 0:30 is
  // 12:30am, 12:00 is 12:00pm.
  const struct {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  } cases[] = {
      {2015, 3, 3, 14, 7, 36, " 3-03-2015", " 2:07:36pm"},
      {2015, 3, 3, 0, 30, 0, " 3-03-2015", "12:30:00am"},
      {1992, 1, 5, 9, 5, 8, " 1-05-1992", " 9:05:08am"},
      {1992, 12, 31, 12, 0, 0, "12-31-1992", "12:00:00pm"},
      {1980, 1, 1, 23, 59, 58, " 1-01-1980", "11:59:58pm"},
      {2107, 12, 31, 11, 59, 58, "12-31-2107", "11:59:58am"},
  };
  for (const auto& c : cases) {
    const FindEntry e = ParseFindRecord(
        Record(0x21, c.year, c.month, c.day, c.hour, c.minute, c.second, 3000000000u, "RIO.TXT"));
    EXPECT_EQ(e.date, c.date);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.attribute, 0x21);
    EXPECT_EQ(e.size, 3000000000u);  // unsigned 32 bits
    EXPECT_EQ(e.name, "RIO.TXT     ");
  }
}

// A name field of 13 characters with no NUL, as a damaged or foreign record
// has it, still gives a 12-character name, so the list lines keep their
// widths and stay out of the window's divider.
TEST(ParseFindRecord, ANameFieldWithoutItsNulGivesTwelveCharacters) {
  std::string record = Record(0, 1992, 1, 5, 9, 5, 8, 1, "X");
  // Thirteen characters replace thirteen bytes, so the record keeps its length and just the
  // closing NUL is lost.
  record.replace(30, 13, "ABCDEFGH.TXTZ");
  for (const std::string& r : {record, record + "MORE BYTES"}) {
    const FindEntry e = ParseFindRecord(r);
    EXPECT_EQ(e.name, "ABCDEFGH.TXT");
    const DirRow row{e.name, e.date, e.time, "1", "______"};
    EXPECT_EQ(static_cast<int>(FileListLine(row, 3).size()), FileListWidth(3));
  }
}

TEST(FileListLine, EachLayoutAndItsSizeField) {
  // A row holds name, date, time, size and attributes in this order; a printed line puts the size
  // ahead of the date.
  const DirRow file{"RIO.TXT     ", " 1-05-1992", " 9:05:08am", " 1234", "_____A"};
  EXPECT_EQ(FileListLine(file, 1), "RIO.TXT          1234");
  EXPECT_EQ(FileListLine(file, 2), "RIO.TXT          1234   1-05-1992   9:05:08am");
  EXPECT_EQ(FileListLine(file, 3), "RIO.TXT          1234   1-05-1992   9:05:08am  _____A");
  EXPECT_EQ(FileListLine(file, 0), "RIO.TXT     ");
  EXPECT_EQ(FileListLine(file, 7), "RIO.TXT     ");
  for (int layout = 1; layout <= 3; ++layout) {
    EXPECT_EQ(static_cast<int>(FileListLine(file, layout).size()), FileListWidth(layout));
  }
  // Up to seven digits are shown as they are; a longer number is scaled by 1024 and rounded up:
  // 10000000 / 1024 = 9765.6 shows as 9766K, 3000000000 / 1048576 = 2861.02 as 2862M. A D or V in
  // the attributes replaces the number.
  const struct {
    const char* size;
    const char* attributes;
    const char* field;
  } sizes[] = {
      {" 0", "______", "      0"},
      {" 9999999", "______", "9999999"},
      {" 10000000", "______", "  9766K"},
      {" 3000000000", "______", "  2862M"},
      {" 0", "____D_", "  <DIR>"},
      {" 0", "___V__", "  <VOL>"},
      {" 0", "___VD_", "  <VOL>"},  // V wins
      {"", "", "       "},
  };
  for (const auto& s : sizes) {
    const DirRow row{"X", "", "", s.size, s.attributes};
    EXPECT_EQ(FileListLine(row, 1).substr(14), s.field) << s.size << " " << s.attributes;
  }
  EXPECT_EQ(FileListTitle(3), "[FileName  -   Size   -   Date   -   Time  -   Attr]");
  EXPECT_EQ(FileListWidth(9), 14);
}

// A suite root with a few entries of every kind, as drive C: labelled DISK1.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = root_ / "drives.cfg";
    // The table lives outside the drive so it is not one of its entries.
    fs::create_directories(root_ / "c" / "sub");
    drive_ = root_ / "c";
    // The stream is a temporary, closed at the end of the statement, so the table is complete on
    // disk before a machine reads it.
    std::ofstream(table_) << "C: dir " << drive_.native() << " label=DISK1\n";
    Write("b.txt", "bb");
    Write("a.txt", "a");
    Write("plain.dat", "12345");
    Write(".hidden", "h");
    Write("locked.txt", "r");
    Write("averylongname.txt", "listed under its alias");
    Write("sub/inner.txt", "in");
    ::chmod((drive_ / "locked.txt").c_str(), 0444);
    // A link out of the drive is not one of its entries.
    fs::create_symlink(table_, drive_ / "out.cfg");
    // The times are set after the writes, since a write would move them to the present. 1975 lies
    // before the first DOS year.
    SetTime("b.txt", 2015, 3, 3, 14, 7, 36);
    SetTime("a.txt", 1975, 6, 15, 8, 0, 0);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(drive_ / name, std::ios::binary) << text;
  }
  void SetTime(const std::string& name, int y, int mo, int d, int h, int mi, int s) const {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 leaves it to mktime whether summer time applies on that date; a fixed value could shift
    // the hour. Access and modification time then get the same value.
    tm.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (drive_ / name).c_str(), times, 0), 0);
  }
  HeadlessOptions Options() const {
    HeadlessOptions o;
    o.root = root_.native();
    o.drives_file = table_.native();
    // The filter letter N takes entries with no attribute bit, and this is what gives it one to
    // find.
    o.setup = [](Machine& m) {
      // plain.dat has been backed up: no attribute bit at all.
      ASSERT_TRUE(m.drives.SetFileAttributes("C:\\plain.dat", 0));
    };
    return o;
  }
  // Runs body with an empty script; a body that waited for a key would end the run as kScriptEnd,
  // and the check for kExit catches that.
  void OnMachine(const std::function<void(Machine&)>& body) const {
    const HeadlessResult r = RunHeadless(Script(), body, Options());
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
  }

  TempFolder temp_{"cv3-files"};
  // temp_ is declared first because members are initialised in that order and root_ reads its
  // path.
  const fs::path root_ = temp_.path();
  fs::path table_, drive_;
};

std::vector<std::string> Names(const DirTable& table) {
  std::vector<std::string> names;
  for (const DirRow& row : table) names.push_back(row[0]);
  return names;
}

TEST_F(DirectoryTest, ScanDirectoryTakesWhatTheFilterLetters) {
  OnMachine([](Machine& m) {
    struct Case {
      const char* pattern;
      const char* filter;
      std::vector<std::string> names;
    };
    // An entry is taken if one of its attributes is among the letters: LOCKED.TXT has R and A and
    // turns up under either alone. Letters and pattern match in either case. The label goes by the
    // pattern as well: "*." takes DISK1, "*.xyz" does not.
    const Case cases[] = {
        // Host names in byte order under their DOS names: upper case, and an
        // alias for each name that does not fit 8.3.
        {"C:\\*.*",
         "NRHSVDA",
         {"DISK1       ", "HIDDEN~1    ", "A.TXT       ", "AVERYL~1.TXT", "B.TXT       ",
          "LOCKED.TXT  ", "PLAIN.DAT   ", "SUB         "}},
        {"C:\\*.*", "D", {"SUB         "}},
        {"C:\\SUB\\*.*", "D", {".           ", "..          "}},
        {"C:\\*.*", "N", {"PLAIN.DAT   "}},
        {"C:\\*.*", "R", {"LOCKED.TXT  "}},
        {"C:\\*.*", "H", {"HIDDEN~1    "}},
        {"C:\\*.*", "V", {"DISK1       "}},
        {"C:\\*.*", "S", {}},
        {"c:\\*.TXT", "A", {"A.TXT       ", "AVERYL~1.TXT", "B.TXT       ", "LOCKED.TXT  "}},
        {"C:\\?.txt", "nrhsvda", {"A.TXT       ", "B.TXT       "}},
        {"C:\\plain.*", "NA", {"PLAIN.DAT   "}},
        {"C:\\sub\\*.*", "NRHSVDA", {".           ", "..          ", "INNER.TXT   "}},
        {"C:\\AVERYL~1.TXT", "A", {"AVERYL~1.TXT"}},
        {"C:\\*.", "NRHSVDA", {"DISK1       ", "HIDDEN~1    ", "SUB         "}},
        {"C:\\nothere\\*.*", "NRHSVDA", {}},
        {"C:\\*.xyz", "NRHSVDA", {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pattern) + " " + c.filter);
      std::string pattern = c.pattern;
      DirTable table;
      EXPECT_EQ(ScanDirectory(m, pattern, table, c.filter), static_cast<int>(c.names.size()));
      EXPECT_EQ(Names(table), c.names);
      EXPECT_EQ(pattern, c.pattern);
    }
  });
}

TEST_F(DirectoryTest, RowsCarryDateTimeSizeAndAttributes) {
  OnMachine([](Machine& m) {
    std::string pattern = "C:\\*.*";
    DirTable table;
    ScanDirectory(m, pattern, table, "NRHSVDA");
    // The rows below are reached by index, in the order label, HIDDEN~1, A.TXT and so on, so a
    // wrong count stops here.
    ASSERT_EQ(table.size(), 8u);
    const DirRow& label = table[0];
    EXPECT_EQ(label[3], " 0");
    EXPECT_EQ(label[4], "___V__");
    const DirRow& a = table[2];  // dated 1975: the DOS date starts in 1980
    EXPECT_EQ(a[1], " 6-15-1980");
    EXPECT_EQ(a[2], " 8:00:00am");
    EXPECT_EQ(a[3], " 1");
    EXPECT_EQ(a[4], "_____A");
    EXPECT_EQ(table[3][3], " 22");  // the alias's entry is its host file's
    const DirRow& b = table[4];
    EXPECT_EQ(b[1], " 3-03-2015");
    EXPECT_EQ(b[2], " 2:07:36pm");
    EXPECT_EQ(b[3], " 2");
    EXPECT_EQ(table[5][4], "R____A");
    EXPECT_EQ(table[1][4], "_H___A");
    EXPECT_EQ(table[6][3], " 5");
    EXPECT_EQ(table[6][4], "______");
    EXPECT_EQ(table[7][4], "____D_");
  });
}

TEST_F(DirectoryTest, AnEmptyPatternIsTheCurrentDirectory) {
  OnMachine([](Machine& m) {
    // An empty string asks for the current drive, a letter for that drive, and a drive that does
    // not exist gives an empty answer.
    std::string dir;
    CurrentDirectory(m, dir);
    EXPECT_EQ(dir, "C:\\");
    std::string pattern;
    DirTable table;
    ScanDirectory(m, pattern, table, "A");
    EXPECT_EQ(pattern, "C:\\*.*");
    // HIDDEN~1 and the four .TXT files carry the archive bit; PLAIN.DAT had it cleared.
    EXPECT_EQ(table.size(), 5u);

    ASSERT_TRUE(m.drives.ChangeDir("C:\\SUB"));
    dir = "c";
    CurrentDirectory(m, dir);
    EXPECT_EQ(dir.substr(0, 3), "C:\\");
    EXPECT_EQ(AsciiUpper(dir), "C:\\SUB");
    // Cleared again because the last scan wrote its full pattern here. The table needs no
    // clearing: the scan replaces the rows of the one before.
    pattern.clear();
    ScanDirectory(m, pattern, table, "NA");
    EXPECT_EQ(AsciiUpper(pattern), "C:\\SUB\\*.*");
    EXPECT_EQ(Names(table), std::vector<std::string>{"INNER.TXT   "});
    // A relative pattern searches the current directory too.
    pattern = "*.TXT";
    ScanDirectory(m, pattern, table, "A");
    EXPECT_EQ(Names(table), std::vector<std::string>{"INNER.TXT   "});

    dir = "Q";
    CurrentDirectory(m, dir);
    EXPECT_EQ(dir, "");
  });
}

TEST_F(DirectoryTest, FindFirstAndNextFollowTheMaskAsDosDoes) {
  OnMachine([](Machine& m) {
    // Walks a whole search. A mask of 0 gives files, including read-only ones; bit 16 adds
    // directories and bit 2 hidden entries, while 8 gives the label alone. Error 1 ends the list
    // and also answers a search that finds nothing.
    const auto all = [&m](std::string_view pattern, int mask) {
      std::vector<std::string> names;
      std::string record;
      std::int16_t error = 0;
      for (FindFirstEntry(m, pattern, mask, record, error); error == 0;
           FindNextEntry(m, record, mask, error)) {
        EXPECT_EQ(record.size(), kFindRecordSize);
        names.push_back(std::string(Trim(ParseFindRecord(record).name, " ")));
      }
      EXPECT_EQ(error, 1);
      return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(all("C:\\*.*", 0), (V{"A.TXT", "AVERYL~1.TXT", "B.TXT", "LOCKED.TXT", "PLAIN.DAT"}));
    EXPECT_EQ(all("C:\\*.*", 16),
              (V{"A.TXT", "AVERYL~1.TXT", "B.TXT", "LOCKED.TXT", "PLAIN.DAT", "SUB"}));
    EXPECT_EQ(all("C:\\*.*", 2),
              (V{"HIDDEN~1", "A.TXT", "AVERYL~1.TXT", "B.TXT", "LOCKED.TXT", "PLAIN.DAT"}));
    EXPECT_EQ(all("C:\\*.*", 8), (V{"DISK1"}));
    EXPECT_EQ(all("C:\\SUB\\*.*", 0), (V{"INNER.TXT"}));
    EXPECT_EQ(all("C:\\nothing.*", 63), V{});
    EXPECT_EQ(all("Q:\\*.*", 63), V{});
    EXPECT_EQ(all("C:\\", 63), V{});

    // Two searches at once keep apart.
    std::string one, two;
    std::int16_t e1 = 0, e2 = 0;
    // The record is what tells the searches apart: the second one starts in between, yet the first
    // goes on from A.TXT to AVERYL~1.TXT.
    FindFirstEntry(m, "C:\\*.TXT", 0, one, e1);
    FindFirstEntry(m, "C:\\SUB\\*.*", 0, two, e2);
    FindNextEntry(m, one, 0, e1);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(ParseFindRecord(one).name, "AVERYL~1.TXT");
    FindNextEntry(m, two, 0, e2);
    EXPECT_EQ(e2, 1);

    std::string short_record = "too short";
    std::int16_t error = 0;
    // A record too short to hold a search gives 2, not the 1 of a finished one.
    FindNextEntry(m, short_record, 63, error);
    EXPECT_EQ(error, 2);
  });
}

// Files of 4 GiB and more: the record's 32-bit size field is full (4294967295)
// for every caller that reads it, and the list shows the true size beside
// it in its K/M form.
TEST(LargeFiles, TheRecordSaturatesAndTheListShowsTheTrueSize) {
  TempFolder temp("cv3-large");
  struct Case {
    const char* name;
    std::uint64_t size;
    std::uint32_t field;  // the 32-bit field
    const char* text;     // the table's size text
    const char* shown;    // the list's size field
  };
  // 0xFFFFFFFF is the largest size that the field holds exactly. From there up the field reads the
  // same, and the text tells the files apart. 3 TiB needs the G: in M it would be 3145728M, eight
  // characters for a field of seven.
  const Case cases[] = {
      {"THREE.GB", 3000000000u, 3000000000u, " 3000000000", "  2862M"},
      {"LAST.32", 0xFFFFFFFFu, 0xFFFFFFFFu, " 4294967295", "  4096M"},
      {"FOUR.GIB", std::uint64_t{4} << 30, 0xFFFFFFFFu, " 4294967296", "  4096M"},
      {"FIVE.GIB", std::uint64_t{5} << 30, 0xFFFFFFFFu, " 5368709120", "  5120M"},
      {"HUGE.BIN", std::uint64_t{3} << 40, 0xFFFFFFFFu, " 3298534883328", "  3072G"},
  };
  for (const Case& c : cases) {
    // Sparse: no blocks are written.
    const int fd = ::open(temp.Path(c.name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The result is kept so that the file is closed before the test may skip, on a file system
    // that does not take such sizes.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(c.size)) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "the temporary folder holds no file of " << c.size << " bytes";
  }
  temp.Write("drives.cfg", "C: dir " + temp.path().native() + "\n");
  HeadlessOptions o;
  o.root = temp.path().native();
  o.drives_file = temp.Path("drives.cfg");
  const HeadlessResult r = RunHeadless(
      Script(),
      [&](Machine& m) {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          std::string record;
          std::int16_t error = 1;
          FindFirstEntry(m, std::string("C:\\") + c.name, 0, record, error);
          ASSERT_EQ(error, 0);
          const FindEntry e = ParseFindRecord(record);
          EXPECT_EQ(e.size, c.field);
          EXPECT_EQ(e.true_size, c.size);
          std::string pattern = std::string("C:\\") + c.name;
          DirTable table;
          ASSERT_EQ(ScanDirectory(m, pattern, table, "A"), 1);
          EXPECT_EQ(table[0][3], c.text);
          EXPECT_EQ(FileListLine(table[0], 1).substr(14), c.shown);
        }
      },
      o);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
}

// ---- The list window ------------------------------------------------------------

constexpr std::uint8_t kText = 0x1E, kFrame = 0x1B;

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// visible and marks go in and come back: 10 rows for 3 lines return as 3, and "Y" returns as one 0
// or 1 for each line.
struct Chosen {
  HeadlessResult run;
  int chosen = -1;
  int visible = 0;
  std::string marks;
};

// The window at (3, 5), width 10, text 14 and frame 11 on blue.
Chosen Choose(Script script, int n, int visible, std::string marks = "") {
  Chosen c;
  c.visible = visible;
  c.marks = std::move(marks);
  const std::vector<std::string> lines = Numbered(n);
  c.run = RunHeadless(std::move(script), [&](Machine& m) {
    ChooseFromList(m, 3, 5, 14, 11, 1, 1, n, c.visible, 10, lines, "[T]", c.chosen, c.marks);
  });
  return c;
}

// The lines shown, the highlighted row (from 1) and the indicator.
struct Shown {
  // The chosen line follows from first and highlight: first + highlight - 1, as 16 + 5 - 1 = 20
  // after End in twenty lines.
  int first;
  int highlight;
  int indicator_row;
  std::uint8_t symbol;
};

// From column 5 on come the frame, the mark, ten characters of text from 7 to 16, the closing
// mark, the divider at 18 and the indicator at 19. Line i lies in row 3 + i, below the frame. The
// other rows of the indicator column must be blank, which shows that an old symbol was erased.
void ExpectShown(const HeadlessResult& r, int visible, const Shown& s) {
  for (int i = 1; i <= visible; ++i) {
    std::string line = "line " + std::to_string(s.first + i - 1);
    line.resize(10, ' ');
    EXPECT_EQ(r.Text(3 + i, 7, 10), line) << "row " << i;
    EXPECT_EQ(r.Attr(3 + i, 7), i == s.highlight ? 112 : kText) << "row " << i;
    EXPECT_EQ(r.Char(3 + i, 18), 186);  // the divider
    EXPECT_EQ(r.Char(3 + i, 19), i == s.indicator_row ? s.symbol : ' ') << "row " << i;
  }
  EXPECT_EQ(r.Attr(3 + s.indicator_row, 19), kFrame);
}

TEST(ChooseFromList, ThreeLinesInTenRowsShrinkTheWindow) {
  const Chosen c = Choose(Script(), 3, 10);
  EXPECT_EQ(c.visible, 3);
  // Frame rows 3 and 7; width 10 + 6 columns from 5 to 20; divider at 18.
  EXPECT_EQ(c.run.Char(3, 5), 201);
  EXPECT_EQ(c.run.Char(7, 20), 188);
  EXPECT_EQ(c.run.Char(3, 18), 203);
  EXPECT_EQ(c.run.Char(7, 18), 202);
  EXPECT_EQ(c.run.Text(3, 8, 3), "[T]");
  EXPECT_EQ(c.run.Char(8, 6), ' ');  // no shadow with style 1
  ExpectShown(c.run, 3, {1, 1, 1, 25});

  // A refused key costs three tones, so x and Esc make 6. The symbol is 25 on the first line, 24
  // on the last and 18 between. PgDn is refused when the lines all fit.
  const struct {
    const char* name;
    Script keys;
    Shown shown;
    std::size_t tones;
  } cases[] = {
      {"End", Script().Extended(scan::kEnd), {1, 3, 3, 24}, 0},
      {"End twice refuses", Script().Extended(scan::kEnd).Extended(scan::kEnd), {1, 3, 3, 24}, 3},
      {"PgDn keeps within", Script().Extended(scan::kPgDn), {1, 1, 1, 25}, 3},
      {"Down", Script().Down(), {1, 2, 2, 18}, 0},
      {"Up at the top refuses", Script().Up(), {1, 1, 1, 25}, 3},
      {"Down past the end refuses", Script().Down().Down().Down(), {1, 3, 3, 24}, 3},
      {"Home after End", Script().Extended(scan::kEnd).Extended(scan::kHome), {1, 1, 1, 25}, 0},
      {"a letter refuses", Script().Key('x').Esc(), {1, 1, 1, 25}, 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Chosen r = Choose(k.keys, 3, 10);
    EXPECT_EQ(r.run.end.kind, RunEnd::Kind::kScriptEnd);
    ExpectShown(r.run, 3, k.shown);
    EXPECT_EQ(r.run.tones.size(), k.tones);
  }
  const Chosen enter = Choose(Script().Down().Down().Enter(), 3, 10);
  EXPECT_EQ(enter.run.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(enter.chosen, 3);
}

TEST(ChooseFromList, TwentyLinesInFiveRowsPageAndScroll) {
  const auto pgdn = [](int n) {
    Script s;
    for (int i = 0; i < n; ++i) s.Extended(scan::kPgDn);
    return s;
  };
  const struct {
    const char* name;
    Script keys;
    Shown shown;
    std::size_t tones;
    int chosen;  // after a final Enter
  } cases[] = {
      // floor(l / (20 / 5) + 0.5): l = 6 gives row 2.
      {"PgDn keeps the cursor row", pgdn(1), {6, 1, 2, 18}, 0, 6},
      {"PgDn three times", pgdn(3), {16, 1, 4, 18}, 0, 16},
      {"PgDn at the last page refuses", pgdn(4), {16, 1, 4, 18}, 3, 16},
      {"PgUp at the top refuses", Script().Extended(scan::kPgUp), {1, 1, 1, 25}, 3, 1},
      {"PgDn then PgUp", pgdn(2).Extended(scan::kPgUp), {6, 1, 2, 18}, 0, 6},
      {"End", Script().Extended(scan::kEnd), {16, 5, 5, 24}, 0, 20},
      {"End then Down refuses", Script().Extended(scan::kEnd).Down(), {16, 5, 5, 24}, 3, 20},
      {"End then Up", Script().Extended(scan::kEnd).Up(), {16, 4, 5, 18}, 0, 19},
      {"Down five times scrolls a line",
       Script().Down().Down().Down().Down().Down(),
       {2, 5, 2, 18},
       0,
       6},
      {"End, Up five times scrolls back",
       Script().Extended(scan::kEnd).Up().Up().Up().Up().Up(),
       {15, 1, 4, 18},
       0,
       15},
      {"Home", pgdn(2).Down().Extended(scan::kHome), {1, 1, 1, 25}, 0, 1},
      {"Home at the top refuses", Script().Extended(scan::kHome), {1, 1, 1, 25}, 3, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Chosen r = Choose(k.keys, 20, 5);
    EXPECT_EQ(r.visible, 5);
    ExpectShown(r.run, 5, k.shown);
    EXPECT_EQ(r.run.tones.size(), k.tones);
    // A copy, as Enter() extends the script and k is const. This second run needs Enter to return
    // a choice; the first had to stop while the window was open.
    Script with_enter = k.keys;
    with_enter.Enter();
    EXPECT_EQ(Choose(with_enter, 20, 5).chosen, k.chosen);
  }
}

TEST(ChooseFromList, TheSpaceBarMarksWhenAllowed) {
  const Chosen once = Choose(Script().Down().Key(' '), 4, 4, "y");
  EXPECT_EQ(once.run.Text(5, 6, 12), ">line 2    <");
  EXPECT_EQ(once.run.Attr(5, 6), 112);
  EXPECT_EQ(once.run.Text(4, 6, 12), " line 1     ");
  EXPECT_TRUE(once.run.tones.empty());

  const Chosen twice = Choose(Script().Down().Key(' ').Key(' '), 4, 4, "Y");
  EXPECT_EQ(twice.run.Text(5, 6, 12), " line 2     ");

  const Chosen marked = Choose(Script().Key(' ').Down().Down().Key(' ').Enter(), 4, 4, "Y");
  EXPECT_EQ(marked.marks, "1010");
  EXPECT_EQ(marked.chosen, 3);
  // Moving away keeps the mark in the normal colours.
  const Chosen away = Choose(Script().Key(' ').Down(), 4, 4, "Y");
  EXPECT_EQ(away.run.Text(4, 6, 12), ">line 1    <");
  EXPECT_EQ(away.run.Attr(4, 6), kText);

  // With "no" the space bar is refused, and marks still comes back with a 0 for each line.
  const Chosen refused = Choose(Script().Key(' ').Enter(), 4, 4, "no");
  EXPECT_EQ(refused.run.tones.size(), 3u);
  EXPECT_EQ(refused.marks, "0000");
  EXPECT_EQ(refused.run.Text(4, 6, 12), " line 1     ");
}

TEST(FileListLines, ShowsTheTableAndSaysWhatWasLeftOut) {
  DirTable table;
  for (int i = 1; i <= 300; ++i) {
    table.push_back(
        DirRow{"F" + std::to_string(i) + ".TXT", " 1-05-1992", "10:00:00am", " 7", "_____A"});
  }
  int chosen = -1, visible = 15;
  std::string marks;
  const HeadlessResult r = RunHeadless(Script().Extended(scan::kEnd).Enter(), [&](Machine& m) {
    FileListLines(m, 2, 1, 14, 14, 1, 5, 1, visible, table, chosen, marks);
  });
  // The list stops at 255 lines, so End chooses 255 and 300 - 255 = 45 are left out.
  EXPECT_EQ(chosen, 255);
  EXPECT_EQ(marks.size(), 255u);
  // The note does not fit beside the headings: they stay, and it goes in the
  // bottom frame line.
  EXPECT_EQ(r.Text(2, 4, 19), "[FileName  -  Size]");
  EXPECT_EQ(r.Text(18, 4, 17), "[45 left out]\xCD\xCD\xCD\xCD");
  EXPECT_EQ(r.Text(17, 3, 21), "F255.TXT            7");

  // A short table: the headings stay, and the rows end at the first empty
  // name.
  table.resize(3);
  // The row without a name cuts off AFTER.TXT behind it, so 3 lines remain of 5.
  table.push_back(DirRow{});
  table.push_back(DirRow{"AFTER.TXT", "", "", " 1", ""});
  visible = 15;
  const HeadlessResult s = RunHeadless(Script().Enter(), [&](Machine& m) {
    FileListLines(m, 2, 1, 14, 14, 1, 5, 3, visible, table, chosen, marks);
  });
  EXPECT_EQ(visible, 3);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(s.Text(2, 4, 52), "[FileName  -   Size   -   Date   -   Time  -   Attr]");
  EXPECT_EQ(s.Text(3, 3, 53), "F1.TXT              7   1-05-1992  10:00:00am  _____A");

  table.clear();
  // A value that the call must replace: an empty table answers 0 at once, without drawing and
  // without waiting for a key.
  chosen = 9;
  const HeadlessResult empty = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(Cell{'.', 7});
    FileListLines(m, 2, 1, 14, 14, 1, 5, 3, visible, table, chosen, marks);
  });
  EXPECT_EQ(empty.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(empty.Row(2), std::string(80, '.'));
}

}  // namespace
}  // namespace cv3
