// The date and time setting windows of the shared utility module.
#include "services/util_datetime.h"

#include <array>
#include <cstdio>

#include "services/util.h"
#include "services/util_calendar.h"
#include "services/util_screen.h"
#include "toolkit/box.h"

namespace cv3 {

namespace {

// Runs two small windows in which the user steps the parts of a date or a time and writes the
// result to the console's clock. Both work alike: draw the frame, split the current value into
// numbers, then loop over drawing the fields, taking a key and changing the current field. The
// edited numbers are locals, and the clock is written only on Enter, after they have been put
// together as text again. The text functions leave their result alone when the input does not
// qualify, so callers give it a value first.
constexpr int kHighlightForeground = 0, kHighlightBackground = 7;
constexpr char kPlus = '+', kMinus = '-', kTab = 9, kEnter = 13, kEsc = 27;

std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Starts from 31, so a month outside 1-12 gets the longest length; MakeDateText therefore checks
// the month before it asks for the days.
int Days(int month, int year) {
  std::int16_t days = 31;
  DaysInMonth(month, year, days);
  return days;
}

// The frame both windows share: the box, its title centred on the top row
// and the divider under the current value.
void Frame(Machine& m, int row, int column, int style, int fg, int bg, std::string_view title) {
  DrawBox(m, row, column, row + 4, column + 15, style, fg, bg, "");
  // column + 8 is the middle of the 16-column box; it is passed negative to have the title centred
  // there.
  PrintAt(m, row, -(column + 8), fg, bg, title);
  DrawDivider(m, row + 2, column, row + 2, column + 15, HorizontalDividerFor(style), fg, bg);
}

// Field `field` of the three in the highlight when it is the current one.
void Field(Machine& m, int row, int column, int field, int current, int fg, int bg,
           std::string_view text) {
  const bool lit = field == current;
  PrintAt(m, row, column, lit ? kHighlightForeground : fg, lit ? kHighlightBackground : bg, text);
}

int NextField(int field) { return field == 3 ? 1 : field + 1; }

}  // namespace

// Unlike DateFields this does not zero the results first, so the caller must initialise them. The
// separators are not checked, and anything after the eighth character is ignored.
void TimeFields(std::string_view time, std::int16_t& hour, std::int16_t& minute,
                std::int16_t& second) {
  if (time.size() < 8) return;
  hour = DateTimeFieldValue(time.substr(0, 2));
  minute = DateTimeFieldValue(time.substr(3, 2));
  second = DateTimeFieldValue(time.substr(6, 2));
}

void Time12Text(std::string_view time, std::string& result) {
  if (time.size() <= 7) return;
  std::int16_t hour = 0, minute = 0, second = 0;
  TimeFields(time, hour, minute, second);
  std::string suffix = " am";
  // Only hours above 12 are reduced: "13:05:09" becomes " 1:05:09 pm", while 12 stays 12 and takes
  // just the suffix.
  if (hour > 12) {
    hour = static_cast<std::int16_t>(hour - 12);
    suffix = " pm";
  } else if (hour == 12) {
    suffix = " pm";
  }
  result =
      Format("%2d", hour) + ":" + Format("%02d", minute) + ":" + Format("%02d", second) + suffix;
}

void MakeDateText(int month, int day, int year, std::string& text) {
  if (month < 1 || month > 12 || year < 1 || year >= 10000) return;
  // The day is held to the length of its own month: 02-29-1992 passes, 02-29-1991 leaves text
  // untouched.
  if (day < 1 || day > Days(month, year)) return;
  text = Format("%02d", month) + "-" + Format("%02d", day) + "-" + Format("%04d", year);
}

void MakeTimeText(int hour, int minute, int second, std::string& text) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
  text = Format("%02d", hour) + ":" + Format("%02d", minute) + ":" + Format("%02d", second);
}

void SetDateWindow(Machine& m, int row, int column, int frame_style, int foreground,
                   int background) {
  Frame(m, row, column, frame_style, foreground, background, "[ SET DATE ]");
  int current = 1;
  std::int16_t month = 0, day = 0, year = 0;
  // Read once and used for both the upper row and the fields, so the two agree even if midnight
  // passes in between.
  const std::string today = m.console.Today();
  DateFields(today, month, day, year);
  std::string shown;
  DateText(today, shown, 1);
  PrintAt(m, row + 1, column + 2, foreground, background, shown);
  for (;;) {
    // A step of month or year can leave the day past the month's end: January 31 becomes February
    // 29 in 1992, and a further step of the year makes it 28. Every step comes back through here,
    // so Enter sees a day that fits. The shortened day is not restored when a longer month
    // follows.
    if (day > Days(month, year)) day = static_cast<std::int16_t>(Days(month, year));
    std::string name;
    MonthName(month, 1, name);
    Field(m, row + 3, column + 2, 1, current, foreground, background, Format("%2d", day));
    Field(m, row + 3, column + 5, 2, current, foreground, background, name);
    Field(m, row + 3, column + 9, 3, current, foreground, background, Format("%04d", year));
    // Nothing on the window changes until a key comes, so it waits for one.
    const std::string key = m.console.WaitKeyCode();
    // A key code of more than one character becomes NUL, which matches no branch below and ends in
    // the refusal tone.
    const char k = key.size() == 1 ? key[0] : '\0';
    if (k == kPlus) {
      // The day wraps within the month shown and does not carry into the month; the month likewise
      // leaves the year alone.
      if (current == 1) day = static_cast<std::int16_t>(day >= Days(month, year) ? 1 : day + 1);
      if (current == 2) month = static_cast<std::int16_t>(month >= 12 ? 1 : month + 1);
      if (current == 3)
        year = static_cast<std::int16_t>(year + 1 >= kLastYear + 1 ? kFirstYear : year + 1);
    } else if (k == kMinus) {
      if (current == 1) day = static_cast<std::int16_t>(day <= 1 ? Days(month, year) : day - 1);
      if (current == 2) month = static_cast<std::int16_t>(month <= 1 ? 12 : month - 1);
      if (current == 3) {
        // Stepping below kFirstYear wraps to kLastYear with a tone; the wrap upwards, from 2999 to
        // 1980, is silent.
        year = static_cast<std::int16_t>(year - 1);
        if (year < kFirstYear) {
          year = kLastYear;
          RefusalTone(m);
        }
      }
    } else if (k == kEnter) {
      std::string date;
      MakeDateText(month, day, year, date);
      // The PC's clock takes the years DOS takes (to 2099): a later year is
      // refused with the tone, and the field row shows the date that stands.
      if (!m.console.SetToday(date)) {
        RefusalTone(m);
        date = m.console.Today();
      }
      DateText(date, shown, 1);
      // The 11 characters of "05 Jan 1992" cover the three fields exactly, so the highlight goes
      // with them.
      PrintAt(m, row + 3, column + 2, foreground, background, shown);
      return;
    } else if (k == kEsc) {
      // The edited values stay on the window, though the clock was not set to them.
      return;
    } else if (k == kTab) {
      current = NextField(current);
    } else {
      RefusalTone(m);
    }
  }
}

void SetTimeWindow(Machine& m, int row, int column, int frame_style, int foreground,
                   int background) {
  Frame(m, row, column, frame_style, foreground, background, "[ SET TIME ]");
  int current = 1;
  std::int16_t hour = 0, minute = 0, second = 0;
  // The fields take the time once, at opening, and then change only by keys; the row above reads
  // the running clock anew on each pass.
  TimeFields(m.console.Now(), hour, minute, second);
  for (;;) {
    std::string clock;
    Time12Text(m.console.Now(), clock);
    PrintAt(m, row + 1, column + 2, foreground, background, clock);
    // hour itself stays 0-23, and only its display is reduced, so stepping from 11 to 12 turns the
    // suffix to pm without a field of its own.
    const int shown_hour = hour > 12 ? hour - 12 : hour;
    Field(m, row + 3, column + 2, 1, current, foreground, background, Format("%2d", shown_hour));
    PrintAt(m, row + 3, column + 4, foreground, background, ":");
    Field(m, row + 3, column + 5, 2, current, foreground, background, Format("%02d", minute));
    PrintAt(m, row + 3, column + 7, foreground, background, ":");
    Field(m, row + 3, column + 8, 3, current, foreground, background, Format("%02d", second));
    PrintAt(m, row + 3, column + 10, foreground, background, hour >= 12 ? " pm" : " am");
    const std::string key = m.console.InKey();
    // No key was waiting. After the sleep the loop starts over, which redraws the clock and keeps
    // the edited fields.
    if (key.empty()) {
      // The running clock changes once a second: sleep until then or a key.
      m.pc.WaitInput(m.pc.clock.MonotonicMs() + m.pc.clock.MsToNextSecond(), WaitKind::kIdle);
      continue;
    }
    const char k = key.size() == 1 ? key[0] : '\0';
    // Pointer and limit must be chosen by the same field number. The limit is one past the highest
    // value: hours go from 23 to 0, minutes and seconds from 59 to 0, with no carry into the next
    // field.
    std::int16_t* field = current == 1 ? &hour : current == 2 ? &minute : &second;
    const int limit = current == 1 ? 24 : 60;
    if (k == kPlus) {
      *field = static_cast<std::int16_t>(*field + 1 >= limit ? 0 : *field + 1);
    } else if (k == kMinus) {
      *field = static_cast<std::int16_t>(*field - 1 < 0 ? limit - 1 : *field - 1);
    } else if (k == kEnter) {
      std::string time;
      MakeTimeText(hour, minute, second, time);
      if (!m.console.SetNow(time)) {
        RefusalTone(m);
        // After a refusal the clock is read again, so the closing text shows the time that really
        // stands.
        time = m.console.Now();
      }
      Time12Text(time, clock);
      // Eleven characters again, enough to cover the fields, both colons and the suffix.
      PrintAt(m, row + 3, column + 2, foreground, background, clock);
      return;
    } else if (k == kEsc) {
      return;
    } else if (k == kTab) {
      current = NextField(current);
    } else {
      RefusalTone(m);
    }
  }
}

}  // namespace cv3
