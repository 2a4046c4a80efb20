// Adapter detection and direct cell writes: neither the cursor nor the
// console colours change.
#pragma once
#include <cstdint>
#include <string_view>

#include "toolkit/machine.h"
namespace cv3 {

// Adapter code in the low word (0 mono, 1 Hercules, 2 CGA, 3 EGA, 4 VGA),
// text segment in the high word.
std::int32_t DetectAdapter(Machine& m);
// Writes the characters from (row, column) on, each with the attribute;
// every code shows as its glyph; a text past column 80 goes on on the next
// row; cells off the screen are dropped.
void FastPrint(Machine& m, std::string_view text, int row, int column, int attribute);
// Sets only the attribute byte of one cell.
void SetAttribute(Machine& m, int row, int column, int attribute);

}  // namespace cv3
