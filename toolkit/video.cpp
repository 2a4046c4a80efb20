#include "toolkit/video.h"

namespace cv3 {

namespace {
constexpr std::uint32_t kMonoSegment = 0xB000;
constexpr std::uint32_t kColourSegment = 0xB800;
}  // namespace

std::int32_t DetectAdapter(Machine& m) {
  // Our screen is a cell grid with no retrace to wait for; the adapter is the
  // one the BIOS facts describe (a colour VGA unless a profile says otherwise).
  const BiosFacts& bios = m.Bios();
  std::uint32_t code = 0;
  if ((EquipmentList(bios) & kEquipVideoMask) == kEquipVideoMask) {
    code = MonoRetraceSeen(bios) ? 1 : 0;
  } else if (EgaInfoByte(bios) == 0) {
    code = 2;
  } else {
    code = GraphicsBitMaskReadBack(bios) == 1 ? 4 : 3;
  }
  const std::uint32_t segment = code <= 1 ? kMonoSegment : kColourSegment;
  return static_cast<std::int32_t>(segment << 16 | code);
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
