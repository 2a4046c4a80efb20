#pragma once
#include <cstddef>
#include <string_view>

#include "toolkit/machine.h"
namespace cv3 {
// Writes text centred on the 80-column screen at row, in the current colours;
// the cursor is hidden and stays behind the text.
void Center(Machine& m, std::string_view text, int row);
// Center for a text that holds outside text (a typed key, a disk label):
// written with the show print, every byte its glyph.
void CenterShown(Machine& m, std::string_view text, int row);
// The column Center writes a text of this length from.
int CenterColumn(std::size_t length);
}  // namespace cv3
