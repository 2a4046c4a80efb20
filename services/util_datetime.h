// The shared utility module of the suite: the windows that set the PC date
// and time, and the date and time texts they use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Hour, minute and second of "hh:mm:ss"; a text shorter than 8 characters
// leaves them as they were.
void TimeFields(std::string_view time, std::int16_t& hour, std::int16_t& minute,
                std::int16_t& second);
// "hh:mm:ss" on the 12-hour clock: " 9:05:09 am", "12:00:00 pm"; hour 0
// stays 0. A text of 7 characters or fewer leaves result as it was.
void Time12Text(std::string_view time, std::string& result);
// "mm-dd-yyyy" for a valid date of the years 1-9999, "hh:mm:ss" for a valid
// time; otherwise text is left as it was.
void MakeDateText(int month, int day, int year, std::string& text);
void MakeTimeText(int hour, int minute, int second, std::string& text);

// The 5-row, 16-column windows at (row, column): the current value, three
// fields stepped with + and - and chosen with Tab; Enter sets the PC clock
// (the suite's own offset), Esc leaves it. The window stays on the screen.
void SetDateWindow(Machine& m, int row, int column, int frame_style, int foreground,
                   int background);
void SetTimeWindow(Machine& m, int row, int column, int frame_style, int foreground,
                   int background);

}  // namespace cv3
