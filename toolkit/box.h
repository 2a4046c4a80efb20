// Framed boxes, dividers and the save-stack windows. All of them write cells
// directly: neither the console colours nor the cursor change.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "toolkit/machine.h"
namespace cv3 {

// Word 0: bytes in use; then the saved areas, each followed by its three
// words (top-left, bottom-right, restore-sound flag).
using SaveBuffer = std::array<std::uint16_t, 2001>;

void DrawBox(Machine& m, int top, int left, int bottom, int right, int style, int foreground,
             int background, std::string_view title);
void DrawDivider(Machine& m, int row1, int column1, int row2, int column2, int style,
                 int foreground, int background);
void OpenWindow(Machine& m, std::string_view title, int title_position, int top, int left,
                int bottom, int right, int attribute, int frame_style, int shadow, int sound,
                SaveBuffer& buffer);
void CloseWindow(Machine& m, SaveBuffer& buffer);

}  // namespace cv3
