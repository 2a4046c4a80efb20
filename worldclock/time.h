// The world clock's sixteen cities and its time-zone arithmetic: whole-hour
// offsets from Greenwich, no daylight saving, only the hour shifted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/fixedtext.h"
#include "toolkit/machine.h"

namespace cv3 {

struct City {
  FixedText<16> label;  // in the cell's first text row
  int label_row, label_column;
  int time_row;           // the time stands below the label, same column
  int offset;             // hours to add to the GMT hour
  FixedText<49> heading;  // centred on row 20 when this is the home city
};

inline constexpr int kCityCount = 16;

// By city number (from 1, index 0 is city 1): the number of the city's item
// in both city menus and its place in the grid, row by row.
inline constexpr std::array<City, kCityCount> kCities = {{
    {"Auckland", 4, 3, 5, 12, "A u c k l a n d   N e w   Z e a l a n d"},
    {"Berlin", 4, 22, 5, 1, "B e r l i n   G e r m a n y"},
    {"Caracas", 4, 42, 5, -4, "C a r a c a s   V e n e z u e l a"},
    {"Cairo", 4, 62, 5, 2, "C a i r o   E g y p t"},
    {"Chicago", 8, 3, 9, -6, "C h i c a g o ,   I l l i n o i s"},
    {"Denver", 8, 22, 9, -7, "D e n v e r ,  C o l o r a d o"},
    {"Hong Kong", 8, 42, 9, 8, "H o n g  K o n g   C h i n a"},
    {"Honolulu", 8, 62, 9, -10, "H o n o l u l u ,  H a w a i i"},
    {"Johannesburg", 12, 3, 13, 2, "J o h a n n e s b u r g   S o u t h   A f r i c a"},
    {"London {GMT}", 12, 22, 13, 0, "L o n d o n   E n g l a n d"},
    {"Moscow", 12, 42, 13, 3, "M o s c o w   R u s s i a"},
    {"Rio de Janeiro", 12, 62, 13, -3, "R i o  d e  J a n e i r o   B r a z i l"},
    {"San Francisco", 16, 3, 17, -8, "S a n  F r a n c i s c o ,  C a l i f o r n i a"},
    {"Sydney", 16, 22, 17, 10, "S y d n e y   A u s t r a l i a"},
    {"Tokyo", 16, 42, 17, 9, "T o k y o   J a p a n"},
    {"Washington, D.C.", 16, 62, 17, -5, "W a s h i n g t o n ,  D . C ."},
}};

// City number k (1-16).
constexpr const City& CityNumber(int k) { return kCities[static_cast<std::size_t>(k - 1)]; }

// What the world clock keeps between the menu and its screen for the life of
// the program.
struct WorldClockState {
  int home_city = 0;          // 1-16 once chosen
  std::int16_t gmt_hour = 0;  // may lie outside 0-23
};

// The GMT hour when the clock's time of day ("hh:mm:ss") is the home city's.
std::int16_t GmtHour(std::string_view now, int home_city);

// The selection from the Select Time Zone menu: city k becomes the home city
// and the GMT hour is taken from the clock.
void SelectHomeCity(Machine& m, WorldClockState& state, int k);

// A city's hour, 0-23, from the GMT hour and the city's offset.
int CityHour(int gmt_hour, int offset);

// The 13-character time text: the hour on the 12-hour clock right-aligned in
// two places, the clock's ":mm:ss", then " a.m." or " p.m.".
std::string TimeText(int hour, std::string_view minutes_seconds);

}  // namespace cv3
