// The shared utility module of the suite: the small screen, sound and timing
// operations its windows share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/machine.h"

namespace cv3 {

// Text at (row, column) in the colours; column 0 centres it on the screen,
// a negative column centres it on column |column|.
void PrintAt(Machine& m, int row, int column, int foreground, int background,
             std::string_view text);
// PrintAt for outside text (a file name, a typed pattern, a file's line):
// written with the console's show print, every byte its glyph.
void ShowAt(Machine& m, int row, int column, int foreground, int background, std::string_view text);
// Scrolls rows top-bottom, columns left-right by `lines`: up for direction 1,
// down for -1. The freed rows take the attribute of the cell above and left
// of the rectangle, and `text` is written into the freed row in it.
void ScrollRegion(Machine& m, int top, int left, int bottom, int right, int lines, int direction,
                  std::string_view text);
// The divider style that joins a window's frame style (1-8) from top to
// bottom; 0 for no frame.
int VerticalDividerStyle(int frame_style);
// Three short tones: the viewer's "no".
void RefusalTone(Machine& m);
// Waits n seconds by the clock's seconds since midnight, across midnight too.
// Keys typed meanwhile stay in the buffer.
void WaitSeconds(Machine& m, int n);

// Blocks until input arrives or ms have passed; what arrives goes to the key
// buffer and stays there.
void BlockFor(Machine& m, std::int64_t ms);

}  // namespace cv3
