#include "platform/terminal/events.h"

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

std::uint8_t AltKeyScan(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return kAltLetterScans[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kAltLetterScans[ch - 'A'];
  // The digit row: Alt+1 .. Alt+9 are 120 .. 128, Alt+0 129, '-' 130, '=' 131.
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

}  // namespace cv3
