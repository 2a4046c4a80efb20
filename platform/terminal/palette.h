// The PC's 16 text colours and how each terminal colour mode shows them.
// Speaks ECMA-48's eight SGR colours and xterm's 256-colour and direct-colour
// forms ("Control Sequences", ctlseqs).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cv3 {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The VGA text palette, exact: brown is AA5500, not dark yellow.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

enum class ColorMode : std::uint8_t { kTrueColor, k256, k16 };

// Picks the colour mode from COLORTERM and TERM (either may be null):
// - COLORTERM "truecolor" or "24bit": exact RGB.
// - TERM "linux" (the Linux console), "dumb", "vt100"/"vt220"-style, "ansi",
//   "cons25", or no TERM at all: the 16 ANSI colours; those terminals have no
//   256-colour palette to rely on.
// - Any other TERM: 256 colours. Every terminal in use today (xterm, VTE,
//   kitty, foot, WezTerm, tmux, screen) has the 256-colour palette even when
//   TERM says only "xterm", and its 6x6x6 cube is not themed, unlike 0-15.
ColorMode DetectColorMode(const char* colorterm, const char* term);

// The 256-colour index (16..231) of the cube colour nearest to c; exact when
// the cube holds c (000000, FFFFFF, ...). The 16 themed colours are never
// chosen, so a user's theme cannot turn PC blue into its own blue.
int NearestCubeIndex(Rgb c);
// The cube index's own RGB value.
Rgb CubeColor(int index);

// The ANSI colour number (0..15) of a PC colour: the PC orders the low three
// bits blue, green, red; ANSI orders them red, green, blue.
int PcToAnsi(int pc_color);

// Appends the SGR parameters that select PC colour pc_color (0..15) as the
// foreground or background in mode (no CSI, no final 'm'):
// truecolor "38;2;R;G;B", 256 "38;5;N", 16 "3N"/"9N" and "4N"/"10N".
void AppendSgrColor(ColorMode mode, bool background, int pc_color, std::string& out);

}  // namespace cv3
