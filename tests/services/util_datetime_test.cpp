/*
 * Checks the date and time texts, and the two windows that set the PC's date and time. The text
 * functions are called directly with a known starting value, so that a refused input shows as that
 * value unchanged. The windows are driven by scripted keys through Date() and Time(), which start
 * the clock at a chosen moment and keep both the final screen and the PC's own date or time.
 * Stepping a field changes only the window; the PC clock follows on Enter and stays as it was on
 * Esc.
 */
#include "services/util_datetime.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/events.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

TEST(DateTimeTexts, Time12TextAndTimeFields) {
  // Only the hour is converted, and midnight stays hour 0: 00:05:09 is " 0:05:09 am", not
  // 12:05:09. Texts that are not full HH:MM:SS leave the result alone.
  const struct {
    const char* time;
    const char* text;
  } cases[] = {
      {"09:05:09", " 9:05:09 am"}, {"12:00:00", "12:00:00 pm"}, {"00:05:09", " 0:05:09 am"},
      {"13:00:00", " 1:00:00 pm"}, {"23:59:59", "11:59:59 pm"}, {"11:59:59", "11:59:59 am"},
      {"1:2:3", "unchanged"},      {"", "unchanged"},
  };
  for (const auto& c : cases) {
    std::string text = "unchanged";
    Time12Text(c.time, text);
    EXPECT_EQ(text, c.text) << c.time;
  }
  std::int16_t h = 1, mi = 2, s = 3;
  TimeFields("7:05:09", h, mi, s);
  // A refused text leaves 1, 2 and 3 in place, which pack to 1 * 10000 + 2 * 100 + 3 = 10203.
  EXPECT_EQ(h * 10000 + mi * 100 + s, 10203);
  TimeFields("17:05:09", h, mi, s);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 170509);
}

TEST(DateTimeTexts, MakeDateTextAndMakeTimeTextWriteOnlyValidValues) {
  // The day is checked against its own month and year, so 29 February passes in 1992 and fails in
  // 1900. Years run from 1 to 9999, which is what four digits can hold.
  const struct {
    int month, day, year;
    const char* text;
  } dates[] = {
      {1, 5, 1992, "01-05-1992"}, {2, 29, 1992, "02-29-1992"}, {12, 31, 9999, "12-31-9999"},
      {3, 4, 5, "03-04-0005"},    {2, 29, 1900, "unchanged"},  {13, 1, 1992, "unchanged"},
      {0, 1, 1992, "unchanged"},  {4, 31, 1992, "unchanged"},  {1, 0, 1992, "unchanged"},
      {1, 1, 10000, "unchanged"}, {1, 1, 0, "unchanged"},
  };
  for (const auto& d : dates) {
    std::string text = "unchanged";
    MakeDateText(d.month, d.day, d.year, text);
    EXPECT_EQ(text, d.text) << d.month << "/" << d.day << "/" << d.year;
  }
  const struct {
    int hour, minute, second;
    const char* text;
  } times[] = {
      {0, 0, 0, "00:00:00"},   {23, 59, 59, "23:59:59"}, {9, 5, 8, "09:05:08"},
      {24, 0, 0, "unchanged"}, {-1, 0, 0, "unchanged"},  {0, 60, 0, "unchanged"},
      {0, 0, -1, "unchanged"},
  };
  for (const auto& t : times) {
    std::string text = "unchanged";
    MakeTimeText(t.hour, t.minute, t.second, text);
    EXPECT_EQ(text, t.text) << t.hour << ":" << t.minute << ":" << t.second;
  }
}

constexpr int kRow = 10, kCol = 30;
// 0x1E is 14 on 1, the colours handed to the windows; 0x70 is 0 on 7, the field that the keys act
// on.
constexpr std::uint8_t kNormal = 0x1E, kLit = 0x70;

struct Window {
  HeadlessResult run;
  std::string today;  // the PC date (or time) after the window returned
};

// The body assigns today only once SetDateWindow has returned. A script that runs out while the
// window still waits is therefore judged by its screen alone.
Window Date(Script script, DateTime start = DateTime{1992, 1, 31, 10, 0, 0, 0}) {
  HeadlessOptions o;
  o.start = start;
  Window w;
  w.run = RunHeadless(
      std::move(script),
      [&](Machine& m) {
        SetDateWindow(m, kRow, kCol, 1, 14, 1);
        w.today = m.console.Today();
      },
      o);
  return w;
}

// Works as Date() does, except that today then holds the PC time.
Window Time(Script script, DateTime start = DateTime{1992, 1, 5, 23, 0, 0, 0}) {
  HeadlessOptions o;
  o.start = start;
  Window w;
  w.run = RunHeadless(
      std::move(script),
      [&](Machine& m) {
        SetTimeWindow(m, kRow, kCol, 1, 14, 1);
        w.today = m.console.Now();
      },
      o);
  return w;
}

// Reads the row of editable fields. Row kRow + 1 shows the PC's own date or time, which the field
// keys do not change. The text has 11 characters, so the twelfth cell read is a blank.
std::string FieldRow(const HeadlessResult& r) { return r.Text(kRow + 3, kCol + 2, 12); }

TEST(SetDateWindow, DrawsItsFrameTheDateAndTheFirstFieldLit) {
  const Window w = Date(Script());
  const HeadlessResult& r = w.run;
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Char(kRow, kCol), 201);
  EXPECT_EQ(r.Char(kRow + 4, kCol + 15), 188);
  EXPECT_EQ(r.Text(kRow, kCol + 2, 12), "[ SET DATE ]");
  EXPECT_EQ(r.Char(kRow + 2, kCol), 199);
  EXPECT_EQ(r.Char(kRow + 2, kCol + 15), 182);
  EXPECT_EQ(r.Text(kRow + 1, kCol + 2, 11), "31 Jan 1992");
  EXPECT_EQ(FieldRow(r), "31 Jan 1992 ");
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 2), kLit);
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 3), kLit);
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 4), kNormal);
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 5), kNormal);
}

TEST(SetDateWindow, FieldsStepAndWrap) {
  // Each field wraps within its own range and carries nothing into the next. A month step cuts the
  // day to the new month's length and does not give it back: 31 January, 29 February, 29 March.
  // From 1981 two minus keys go to 1980 and then to 2999, and that wrap sounds the three tones.
  const struct {
    const char* name;
    Script keys;
    DateTime start;
    const char* fields;
    int lit_column;  // the first column of the lit field
    std::size_t tones;
  } cases[] = {
      {"a month on from 31 January 1992 is 29 February",
       Script().Key('\t').Key('+'),
       {1992, 1, 31},
       "29 Feb 1992 ",
       kCol + 5,
       0},
      {"and March keeps the 29",
       Script().Key('\t').Key('+').Key('+'),
       {1992, 1, 31},
       "29 Mar 1992 ",
       kCol + 5,
       0},
      {"the day before the first is the month's last",
       Script().Key('-'),
       {1992, 2, 1},
       "29 Feb 1992 ",
       kCol + 2,
       0},
      {"the day after the last is the first",
       Script().Key('+'),
       {1992, 1, 31},
       " 1 Jan 1992 ",
       kCol + 2,
       0},
      {"December then January",
       Script().Key('\t').Key('-'),
       {1992, 1, 31},
       "31 Dec 1992 ",
       kCol + 5,
       0},
      {"the year below 1980 is 2999, with the tone",
       Script().Key('\t').Key('\t').Key('-').Key('-'),
       {1981, 5, 5},
       " 5 May 2999 ",
       kCol + 9,
       3},
      {"and 2999 goes on to 1980 without it",
       Script().Key('\t').Key('\t').Key('-').Key('-').Key('+'),
       {1981, 5, 5},
       " 5 May 1980 ",
       kCol + 9,
       3},
      {"Tab after the year is the day again",
       Script().Key('\t').Key('\t').Key('\t').Key('+'),
       {1992, 1, 5},
       " 6 Jan 1992 ",
       kCol + 2,
       0},
      {"an arrow key refuses and changes nothing",
       Script().Up(),
       {1992, 1, 5},
       " 5 Jan 1992 ",
       kCol + 2,
       3},
      {"a letter refuses", Script().Key('x'), {1992, 1, 5}, " 5 Jan 1992 ", kCol + 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script keys = c.keys;
    const Window w = Date(keys, c.start);
    EXPECT_EQ(FieldRow(w.run), c.fields);
    EXPECT_EQ(w.run.Attr(kRow + 3, c.lit_column), kLit);
    // The day, month and year fields begin at these columns, and just one of them may be lit.
    for (int col : {kCol + 2, kCol + 5, kCol + 9}) {
      if (col != c.lit_column) {
        EXPECT_EQ(w.run.Attr(kRow + 3, col), kNormal) << col;
      }
    }
    EXPECT_EQ(w.run.tones.size(), c.tones);
  }
}

TEST(SetDateWindow, EnterSetsThePcDateAndEscLeavesIt) {
  // The clock starts at 31 January 1992, so the month step gives 29 February, and Enter must store
  // the shortened day.
  const Window set = Date(Script().Key('\t').Key('+').Enter());
  EXPECT_EQ(set.run.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(set.today, "02-29-1992");
  EXPECT_EQ(FieldRow(set.run), "29 Feb 1992 ");
  for (int col = kCol + 2; col <= kCol + 12; ++col)
    EXPECT_EQ(set.run.Attr(kRow + 3, col), kNormal) << col;
  EXPECT_EQ(set.run.clock_at_end.hour, 10);  // the time of day stays

  const Window left = Date(Script().Key('\t').Key('+').Esc());
  EXPECT_EQ(left.today, "01-31-1992");

  // The PC clock takes years up to 2099, as DOS did: a later one is refused
  // and the date that stands is shown.
  const Window late = Date(Script().Key('\t').Key('\t').Key('-').Key('-').Enter(), {1981, 5, 5});
  EXPECT_EQ(late.today, "05-05-1981");
  // Three tones come from the wrap to 2999 and three from the refused Enter.
  EXPECT_EQ(late.run.tones.size(), 6u);
  // The date put back after the refusal has a leading zero, where a stepped field shows a blank as
  // in " 5 May".
  EXPECT_EQ(FieldRow(late.run), "05 May 1981 ");
}

TEST(SetTimeWindow, HourTwentyThreeStepsToZeroAndTheClockRuns) {
  const Window w = Time(Script().Key('+'));
  const HeadlessResult& r = w.run;
  EXPECT_EQ(r.Text(kRow, kCol + 2, 12), "[ SET TIME ]");
  EXPECT_EQ(FieldRow(r), " 0:00:00 am ");
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 2), kLit);
  EXPECT_EQ(r.Attr(kRow + 3, kCol + 4), kNormal);
  // Without Enter the upper row still shows the PC time, although the hour field has gone on to 0.
  EXPECT_EQ(r.Text(kRow + 1, kCol + 2, 11), "11:00:00 pm");

  const Window before = Time(Script());
  EXPECT_EQ(FieldRow(before.run), "11:00:00 pm ");

  // Minute 0 steps down to 59 and the hour stays 12, as nothing is borrowed.
  const Window noon = Time(Script().Key('\t').Key('-'), {1992, 1, 5, 12, 0, 30});
  EXPECT_EQ(FieldRow(noon.run), "12:59:30 pm ");
  EXPECT_EQ(noon.run.Attr(kRow + 3, kCol + 5), kLit);

  // Second 59 steps up to 0 and the minute stays 5, as nothing is carried.
  const Window seconds = Time(Script().Key('\t').Key('\t').Key('+'), {1992, 1, 5, 9, 5, 59});
  EXPECT_EQ(FieldRow(seconds.run), " 9:05:00 am ");

  // The window's clock goes on while nobody types.
  const Window running = Time(Script().Wait(3000).Key('\t'));
  // The script waits 3000 milliseconds, so the upper row has gone from 11:00:00 to 11:00:03.
  EXPECT_EQ(running.run.Text(kRow + 1, kCol + 2, 11), "11:00:03 pm");
  EXPECT_EQ(FieldRow(running.run), "11:00:00 pm ");  // the fields do not

  const Window arrow = Time(Script().Left());
  EXPECT_EQ(arrow.run.tones.size(), 3u);
  EXPECT_EQ(FieldRow(arrow.run), "11:00:00 pm ");
}

TEST(SetTimeWindow, EnterSetsThePcTimeAndEscLeavesIt) {
  // From 23:00:00 the hour wraps to 0 and the minute goes to 1, which makes 00:01:00 without
  // moving the date on.
  const Window set = Time(Script().Key('+').Key('\t').Key('+').Enter());
  EXPECT_EQ(set.run.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(set.today, "00:01:00");
  EXPECT_EQ(FieldRow(set.run), " 0:01:00 am ");
  EXPECT_EQ(set.run.Attr(kRow + 3, kCol + 2), kNormal);
  EXPECT_EQ(set.run.clock_at_end.day, 5);  // the date stays

  const Window left = Time(Script().Key('+').Esc());
  // Only hours and minutes are compared, because the clock keeps running while the window is open.
  EXPECT_EQ(left.today.substr(0, 5), "23:00");
}

}  // namespace
}  // namespace cv3
