/*
 * Packs calendar fields into DOS's 16-bit date and time words.
 */
#include "platform/disks/drive.h"

#include <algorithm>

namespace cv3 {

std::uint16_t DosDate(const DateTime& t) {
  // 2107 gives 127, the most the seven year bits hold.
  const int year = std::clamp(t.year, 1980, 2107);
  return static_cast<std::uint16_t>((year - 1980) << 9 | (t.month & 15) << 5 | (t.day & 31));
}

std::uint16_t DosTime(const DateTime& t) {
  // Second 59 is stored as 29.
  return static_cast<std::uint16_t>((t.hour & 31) << 11 | (t.minute & 63) << 5 |
                                    (t.second & 63) / 2);
}

}  // namespace cv3
