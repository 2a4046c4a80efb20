// The shared utility module of the suite: the DOS directory search, the
// directory table and its display lines, and the list window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/machine.h"

namespace cv3 {

// The DOS find area: 43 bytes, the entry's attribute at offset 21, time and
// date words at 22 and 24, size at 26, the NUL-terminated name at 30.
inline constexpr std::size_t kFindRecordSize = 43;

// Finds the first entry of the pattern ("C:\CORV310\*.TXT", "*.*") whose
// attributes the mask lets in, as DOS does: normal files always; hidden,
// system and directory entries when their bit is in the mask; the volume
// label (in a root) when bit 3 is, and only it when the mask is 8. record
// becomes the 43-byte find area; error 0 found, 1 none.
void FindFirstEntry(Machine& m, std::string_view pattern, int mask, std::string& record,
                    std::int16_t& error);
// The next entry of the search kept in the record: error 0 found, 1 no
// more, 2 a record that is not 43 bytes long.
void FindNextEntry(Machine& m, std::string& record, int mask, std::int16_t& error);

// The drive's current directory as "C:\CORV310"; the drive is the text's
// first letter, or the current drive for an empty text. A letter with no
// drive gives the empty text.
void CurrentDirectory(Machine& m, std::string& drive);

struct FindEntry {
  std::string name;  // 12 characters, blank-padded
  std::string date;  // " 1-05-1992"
  std::string time;  // " 9:05:08am"
  std::uint8_t attribute = 0;
  std::uint32_t size = 0;       // the record's 32-bit field: 4294967295 from 4 GiB on
  std::uint64_t true_size = 0;  // the whole size, kept beside it
};
FindEntry ParseFindRecord(std::string_view record);

// One row of a directory table: name, date, time, size as a number text,
// attribute text.
using DirRow = std::array<std::string, 5>;
using DirTable = std::vector<DirRow>;

// Fills the table with the entries of the pattern that the filter letters
// take (N: no attribute bit; R, H, S, V, D, A: that bit set), in the order
// the search gives them, and returns their count. An empty pattern becomes
// the current directory's "*.*", and the caller's variable receives it.
int ScanDirectory(Machine& m, std::string& pattern, DirTable& table, std::string_view filter);

// The most lines a list of the table shows.
inline constexpr int kMaxListLines = 255;

// The display line of a table row in a layout (1: name and size; 2: with
// date and time; 3: with attributes; other: the name), and the layout's
// width and title.
std::string FileListLine(const DirRow& row, int layout);
int FileListWidth(int layout);
std::string_view FileListTitle(int layout);

// The table's rows (up to the first with an empty name, at most 255) in the
// list window, opened at line start; chosen is the line picked with Enter
// (0 for an empty table, which shows nothing). A table with more rows says
// how many were left out: in the title beside the headings, or in the
// bottom frame line where it does not fit there.
void FileListLines(Machine& m, int top, int left, int text_colour, int frame_colour, int background,
                   int frame_style, int layout, int& visible, const DirTable& table, int& chosen,
                   std::string& marks, int start = 1);

// The list window over lines 1..count (lines[i - 1] is line i): scrolls,
// marks with the space bar when marks is "Y" on entry, and returns on Enter
// with chosen = the current line and marks = one "1" or "0" per line. The
// window stays on the screen. It opens at line start (1 when out of range),
// with footer, when given, in its bottom frame line.
void ChooseFromList(Machine& m, int top, int left, int text_colour, int frame_colour,
                    int background, int frame_style, int count, int& visible, int width,
                    const std::vector<std::string>& lines, std::string_view title, int& chosen,
                    std::string& marks, int start = 1, std::string_view footer = {});

}  // namespace cv3
