// The shared utility module of the suite: the read-only text viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/machine.h"

namespace cv3 {

// Lines numbered from 1: line i is lines[i - 1]; the capacity is the size the
// caller gives the list.
using LineList = std::vector<std::string>;

// Loads the file into a list of `capacity` lines and shows it in a framed
// window until Esc (modes 1 and 2 scroll by themselves). count is set as
// LoadTextLines sets it; with 0 nothing is drawn. A file longer than the
// list shows its first capacity - 1 lines and a row of asterisks.
void ViewTextFile(Machine& m, std::string_view file_name, int capacity, int top, int left,
                  int text_foreground, int frame_foreground, int background, int frame_style,
                  std::int16_t& count, int visible, int width, std::string_view title, int mode);
// A line keeps at most this many bytes (the length bound), the longest text
// the suite's strings hold.
inline constexpr std::size_t kMaxTextLine = 32767;
// The rest of a longer line is passed over while the line, its end not
// counted, holds no more than this many bytes in all (the byte bound): 64 KB,
// some 860 rows of the viewer's window. A line longer still (a disk image, a
// file without line breaks) ends the reading as a full list does: the lines
// read so far stand, the count is negative and the row of asterisks follows
// them in the list's next line (in the last line when the list is full). So
// no file costs more than capacity x 64 KB of reading, and nothing reads a
// whole file to find a line's end.
inline constexpr std::size_t kMaxLineBytes = 65536;

// Cutting a DOS text file into lines as its bytes arrive: a line ends at
// CR LF, LF or a lone CR, and Ctrl-Z, with which DOS editors end their
// files, ends the file. Line n is lines[n - 1]; no more lines are taken
// than the list holds.
struct TextLineCut {
  int count = 0;               // lines begun
  bool in_line = false;        // line `count` has begun and not ended
  bool after_cr = false;       // it ended at a CR: an LF next is part of that end
  bool ended = false;          // nothing more to take
  bool more = false;           // the file goes on past what was taken
  std::size_t line_bytes = 0;  // the bytes of line `count` so far
  // The two bounds; a test or a fuzz target may set smaller ones.
  std::size_t keep = kMaxTextLine;
  std::size_t bound = kMaxLineBytes;
};
// Takes the next bytes of the file; false once the rest no longer matters.
bool CutTextLines(TextLineCut& cut, std::string_view bytes, LineList& lines);
// The count LoadTextLines gives for what was cut.
std::int16_t CutLineCount(const TextLineCut& cut);

// Reads the file's lines into the list. count: 0 no file (or an empty one),
// c > 0 the number of lines read, -c the list was filled before the end.
void LoadTextLines(Machine& m, std::string_view file_name, std::int16_t& count, LineList& lines);
// The window over the first `count` lines of the list (count >= 1).
void ViewLines(Machine& m, int top, int left, int text_foreground, int frame_foreground,
               int background, int frame_style, int count, int visible, int width,
               const LineList& lines, std::string_view title, int mode);
// Whether a directory entry of any kind (file, hidden or system file,
// directory) matches the name; * and ? in its last part match as in DOS.
bool FileExists(Machine& m, std::string_view name);
}  // namespace cv3
