#include "platform/events.h"

#include <array>

namespace cv3 {

namespace {

// Alt+letter scan codes follow the letter's key on the PC keyboard's rows
// (Q 16 .. P 25, A 30 .. L 38, Z 44 .. M 50), indexed here alphabetically.
constexpr std::array<std::uint8_t, 26> kAltLetterScans = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

}  // namespace

std::uint8_t AltLetterScan(std::uint8_t letter) {
  if (letter >= 'a' && letter <= 'z') return kAltLetterScans[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kAltLetterScans[letter - 'A'];
  return 0;
}

}  // namespace cv3
