/*
 * Checks the hour arithmetic in three steps, each with a table of cases. GmtHour takes the home
 * city's offset from the clock's hour, CityHour adds a city's offset and folds the sum into 0 to
 * 23, and TimeText writes an hour as twelve-hour text. GmtHour leaves its result unfolded, so
 * CityHour has to cope with hours such as -12 and 33.
 */
#include "worldclock/time.h"

#include <gtest/gtest.h>

namespace cv3 {
namespace {

TEST(TimeText, TwelveHourClockWithTheClocksMinutesAndSeconds) {
  struct Case {
    int hour;
    const char* rest;
    const char* text;
  };
  const Case cases[] = {
      {0, ":30:15", "12:30:15 a.m."},  {1, ":05:00", " 1:05:00 a.m."},
      {9, ":15:07", " 9:15:07 a.m."},  {11, ":59:59", "11:59:59 a.m."},
      {12, ":00:41", "12:00:41 p.m."}, {13, ":00:00", " 1:00:00 p.m."},
      {19, ":30:15", " 7:30:15 p.m."}, {23, ":59:59", "11:59:59 p.m."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_EQ(TimeText(c.hour, c.rest), c.text);
    EXPECT_EQ(TimeText(c.hour, c.rest).size(), 13u);
  }
}

TEST(CityHour, ReducesTheShiftedHourToTheDay) {
  struct Case {
    int gmt_hour, offset, hour;
  };
  // The pair -22 and -10 adds up to -32, so adding 24 once is not enough: it takes 48 to reach 16.
  const Case cases[] = {
      {0, 0, 0},    {0, 12, 12}, {0, -10, 14}, {-8, 9, 1},  {-8, 0, 16},    {-8, -10, 6},
      {-12, 12, 0}, {12, 12, 0}, {23, 12, 11}, {35, 0, 11}, {-22, -10, 16}, {5, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gmt_hour) + " " + std::to_string(c.offset));
    EXPECT_EQ(CityHour(c.gmt_hour, c.offset), c.hour);
  }
}

TEST(GmtHour, IsTheClocksHourLessTheHomeCitysOffset) {
  struct Case {
    const char* now;
    // The city's number, not its offset: 15 stands for nine hours ahead.
    int home;
    int gmt;
  };
  const Case cases[] = {
      {"00:30:15", 10, 0},   // London
      {"12:00:00", 1, 0},    // Auckland at noon
      {"00:10:00", 1, -12},  // Auckland just after midnight
      {"01:05:00", 15, -8},  // Tokyo
      {"23:00:00", 8, 33},   // Honolulu: outside the day, reduced per city
      {"07:45:00", 4, 5},    // Cairo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(GmtHour(c.now, c.home), c.gmt);
  }
}

}  // namespace
}  // namespace cv3
