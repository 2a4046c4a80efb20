#include "toolkit/video.h"

namespace cv3 {

namespace {
constexpr std::int32_t kVgaCode = 4;
constexpr std::uint32_t kColourSegment = 0xB800;
}  // namespace

std::int32_t DetectAdapter(Machine&) {
  // Our screen is a cell grid with no adapter behind it, no status port and no
  // retrace to wait for: it is reported as the colour VGA the suite knows best,
  // with the colour text segment in the high word.
  return static_cast<std::int32_t>(kColourSegment << 16 | static_cast<std::uint32_t>(kVgaCode));
}

void FastPrint(Machine& m, std::string_view text, int row, int column, int attribute) {
  // Cells follow each other as in the PC's screen memory: past column 80 the
  // text goes on at column 1 of the next row. Cells left of column 1 or below
  // the last row are dropped (Screen::Put), so nothing lands off the screen.
  Screen& s = m.pc.screen;
  const auto attr = static_cast<std::uint8_t>(attribute);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int pos = column + static_cast<int>(i);
    if (pos < 1) continue;
    const int r = row + (pos - 1) / Screen::kColumns;
    const int c = (pos - 1) % Screen::kColumns + 1;
    s.Put(r, c, static_cast<std::uint8_t>(text[i]), attr);
  }
}

void SetAttribute(Machine& m, int row, int column, int attribute) {
  m.pc.screen.PutAttr(row, column, static_cast<std::uint8_t>(attribute));
}

}  // namespace cv3
