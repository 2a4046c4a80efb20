// The shared utility module of the suite.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/machine.h"

namespace cv3 {

// ---- Dates ----------------------------------------------------------------

// The date text "mm-dd-yyyy" (as Today gives it) written out: style 1 as
// "05 Jan 1992", any other style as "January 05 1992"; the year stands
// right-aligned in five characters. A text shorter than 10 characters or a
// month outside 1-12 (or a field beyond 16 bits) leaves result as it
// was.
void DateText(std::string_view date, std::string& result, std::int16_t style);

// ---- Text viewer ------------------------------------------------------------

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
// Text at (row, column) in the colours; column 0 centres it on the screen,
// a negative column centres it on column |column|.
void PrintAt(Machine& m, int row, int column, int foreground, int background,
             std::string_view text);
// Scrolls rows top-bottom, columns left-right by `lines`: up for direction 1,
// down for -1. The freed rows take the attribute of the cell above and left
// of the rectangle, and `text` is written into the freed row in it.
void ScrollRegion(Machine& m, int top, int left, int bottom, int right, int lines, int direction,
                  std::string_view text);
// Three short tones: the viewer's "no".
void RefusalTone(Machine& m);
// Waits n seconds by the clock's seconds since midnight, across midnight too.
// Keys typed meanwhile stay in the buffer.
void WaitSeconds(Machine& m, int n);

}  // namespace cv3
