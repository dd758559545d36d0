// The 12-hour time text and the name tables.
#include "foundation/datetime.h"

#include <gtest/gtest.h>

namespace till {
namespace {

// Hours 0 and 12 both print as 12, with am and pm telling them apart; 13 becomes 1. The hour has
// no leading zero, the minutes have two digits, seconds are dropped without rounding, and one
// blank ends the text.
TEST(TimeText, TwelveHourForm) {
  struct Case {
    int h, m, s;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, 0, "12:00am "},    {0, 5, 0, "12:05am "},  {0, 59, 59, "12:59am "},
      {1, 0, 0, "1:00am "},     {9, 30, 0, "9:30am "},  {10, 0, 0, "10:00am "},
      {11, 59, 59, "11:59am "}, {12, 0, 0, "12:00pm "}, {12, 30, 0, "12:30pm "},
      {12, 59, 59, "12:59pm "}, {13, 15, 0, "1:15pm "}, {22, 0, 0, "10:00pm "},
      {23, 59, 0, "11:59pm "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_text_of(c.h, c.m, c.s), c.want) << c.h << ":" << c.m << ":" << c.s;
  }
  FixedClock clock(DateTime{2026, 12, 22, 14, 7, 3});
  EXPECT_EQ(make_time_text(clock), "2:07pm ");
}

// Names are looked up by day 1 to 7 and month 1 to 12 directly, without subtracting 1.
TEST(NameTables, IndexedFromOne) {
  const NameTables t = load_name_tables();
  EXPECT_EQ(t.day_names[1], "Sunday");
  EXPECT_EQ(t.day_names[7], "Saturday");
  EXPECT_EQ(t.month_names[1], "January");
  EXPECT_EQ(t.month_names[9], "September");
  EXPECT_EQ(t.month_names[12], "December");
}

}  // namespace
}  // namespace till
