// The suite's colours and the areas its screens blank, by name.
#pragma once

#include <cstdint>

#include "toolkit/machine.h"
#include "toolkit/wipe.h"

namespace cv3 {

// Work area, text and windows: yellow on blue.
inline constexpr int kTextForeground = 14;
inline constexpr int kWorkBackground = 1;
// The menu bar 0 on 7, its hot letters 12 on 7, and a selected title or item.
inline constexpr int kBarForeground = 0;
inline constexpr int kBarBackground = 7;
inline constexpr std::int16_t kBarAttribute = 112;
inline constexpr std::int16_t kHotAttribute = 124;
inline constexpr std::int16_t kSelectedAttribute = 7;
// The plain look of the command shell.
inline constexpr int kShellForeground = 7;
inline constexpr int kShellBackground = 0;

inline void UseTextColors(Machine& m) { m.console.SetColor(kTextForeground, kWorkBackground); }
inline void UseBarColors(Machine& m) { m.console.SetColor(kBarForeground, kBarBackground); }
inline void UseShellColors(Machine& m) { m.console.SetColor(kShellForeground, kShellBackground); }

// Rows 2-24 blank and blue; the bar and the last row stay.
inline void WipeWorkArea(Machine& m) { Wipe(m, 1, 25, 0, 81, kWorkBackground); }

}  // namespace cv3
