// The calendar's arithmetic: the weekday of the first, the month lengths with the
// leap-year rule, the ordinal suffixes and where each day stands.
#include "station/calendar.h"

#include <gtest/gtest.h>

namespace till::station {
namespace {

TEST(Calendar, WeekdayOfTheFirst) {
  // 1 = Sunday ... 7 = Saturday, from a printed calendar.
  struct Case {
    int month, year, weekday;
  } cases[] = {
      {1, 2024, 2},  {2, 2024, 5}, {3, 2024, 6}, {4, 2024, 2}, {2, 2020, 7},
      {12, 2023, 6}, {1, 2000, 7}, {3, 2000, 4}, {9, 2099, 3}, {1, 2001, 2},
      // Outside 2000-2099, and the far ends of four digits.
      {1, 1999, 6},  {3, 2100, 2}, {1, 1900, 2}, {12, 9999, 4}, {1, 1000, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_weekday(c.month, c.year), c.weekday) << c.month << "-" << c.year;
}

TEST(Calendar, DaysInMonth) {
  struct Case {
    int month, year, days;
  } cases[] = {
      {1, 2024, 31}, {4, 2024, 30}, {6, 2024, 30}, {9, 2024, 30}, {11, 2024, 30}, {12, 2024, 31},
      {2, 2004, 29}, {2, 2020, 29}, {2, 2024, 29}, {2, 2028, 29}, {2, 2000, 29},
      {2, 2021, 28}, {2, 1900, 28}, {2, 2100, 28}, {2, 1996, 29},
  };
  for (const Case& c : cases)
    EXPECT_EQ(days_in_month(c.month, c.year), c.days) << c.month << "-" << c.year;
}

TEST(Calendar, OrdinalSuffixes) {
  const char* expected[] = {"",     "1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",
                            "8th",  "9th",  "10th", "11th", "12th", "13th", "14th", "15th",
                            "16th", "17th", "18th", "19th", "20th", "21st", "22nd", "23rd",
                            "24th", "25th", "26th", "27th", "28th", "29th", "30th", "31st"};
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(day_with_suffix(d), expected[d]);
}

TEST(Calendar, DayCells) {
  struct Case {
    int day, row, col;
  } cases[] = {
      {1, 10, 12},  {7, 16, 12},  {8, 10, 24},  {9, 11, 24},  {10, 12, 23}, {14, 16, 23},
      {15, 10, 36}, {21, 16, 36}, {22, 10, 48}, {28, 16, 48}, {29, 10, 59}, {31, 12, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_cell(c.day).row, c.row) << c.day;
    EXPECT_EQ(day_cell(c.day).col, c.col) << c.day;
  }
}

}  // namespace
}  // namespace till::station
