/*
 * Turns a PC colour number into the SGR parameters a terminal's colour mode needs. DetectColorMode
 * picks the mode from two strings, and AppendSgrColor then takes one of three paths: the palette's
 * RGB as it is, its nearest cube index, or a reordered ANSI number. No state is kept between
 * calls.
 */
#include "platform/terminal/palette.h"

#include <string_view>

namespace cv3 {

namespace {

// The channel levels of the xterm 6x6x6 cube.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The strict comparison keeps the lower level on a tie, so 115 gives 95. Of the VGA values, 85
// goes to level 1 (95) and 170 to level 3 (175).
int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    const int d = v - kCubeLevels[i];
    const int b = v - kCubeLevels[best];
    if (d * d < b * b) best = i;
  }
  return best;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

ColorMode DetectColorMode(const char* colorterm, const char* term) {
  if (colorterm) {
    const std::string_view ct(colorterm);
    if (ct == "truecolor" || ct == "24bit") return ColorMode::kTrueColor;
  }
  if (!term || !*term) return ColorMode::k16;
  const std::string_view t(term);
  // Tested before the names below, so "linux-256color" gets 256 colours.
  if (t.find("256color") != std::string_view::npos) return ColorMode::k256;
  if (t == "linux" || StartsWith(t, "linux-") || t == "dumb" || StartsWith(t, "vt") ||
      StartsWith(t, "ansi") || StartsWith(t, "cons")) {
    return ColorMode::k16;
  }
  return ColorMode::k256;
}

int NearestCubeIndex(Rgb c) {
  // The cube is separable: the nearest colour is the nearest level per channel.
  return 16 + 36 * NearestLevel(c.r) + 6 * NearestLevel(c.g) + NearestLevel(c.b);
}

Rgb CubeColor(int index) {
  // Undoes the packing for 16..231: 130 leaves 114, which splits into levels 3, 1, 0 and so 175,
  // 95, 0.
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[i / 36 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i % 6])};
}

int PcToAnsi(int pc_color) {
  // Bits 0 and 2 trade places while bit 3, the bright bit, stays: 6 becomes 3 and 12 becomes 9.
  const int low = pc_color & 7;
  return (pc_color & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

void AppendSgrColor(ColorMode mode, bool background, int pc_color, std::string& out) {
  // Keeps the palette index in range; 16 wraps to 0.
  pc_color &= 15;
  switch (mode) {
    case ColorMode::kTrueColor: {
      const Rgb& c = kVgaPalette[pc_color];
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.r);
      out.push_back(';');
      out += std::to_string(c.g);
      out.push_back(';');
      out += std::to_string(c.b);
      return;
    }
    case ColorMode::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(NearestCubeIndex(kVgaPalette[pc_color]));
      return;
    case ColorMode::k16: {
      const int ansi = PcToAnsi(pc_color);
      // Bright colours have their own bases: ANSI 9 gives 91 as foreground, 101 as background.
      const int base = ansi < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      out += std::to_string(base + (ansi & 7));
      return;
    }
  }
}

}  // namespace cv3
