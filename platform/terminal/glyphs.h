// Code page 437 as the terminal shows it: every cell code has a glyph, the
// control codes included, because direct cell writes show them as pictures.
// Speaks code page 437 and UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

// The Unicode character of a CP437 code. Codes 0 and 255 (the PC's two
// blank glyphs) are a plain space, so the terminal never sees a control or a
// no-break space that some fonts draw oddly.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code whose glyph is this Unicode character, 0 when the code page
// has none: the inverse of the glyph table, with the no-break space for code
// 255 and the pictures of codes 1-31 and 127 included. ASCII maps to itself.
std::uint8_t UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of a Unicode scalar value (U+0000..U+10FFFF; a
// surrogate or a value beyond that is written as U+FFFD).
void AppendUtf8(char32_t code_point, std::string& out);

struct Utf8Glyph {
  char bytes[4] = {};
  std::uint8_t size = 0;
};
// Built at compile time; inline below for the renderer's inner loop.
extern const std::array<Utf8Glyph, 256> kCp437Utf8;

// The UTF-8 bytes of a CP437 code's glyph.
inline std::string_view Cp437Utf8(std::uint8_t code) {
  const Utf8Glyph& g = kCp437Utf8[code];
  return {g.bytes, g.size};
}

}  // namespace cv3
