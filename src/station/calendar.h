// The month calendar inside a raised panel of the main screen: the current month first,
// then any month typed as MM-YYYY; Esc starts the station again.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "station/station_context.h"

namespace till::station {

[[noreturn]] void run_calendar(StationContext& ctx);

// The pieces, for the screen and for tests.
// Weekday of the first of month m in year y (the calendar of today, for every year):
// 1 = Sunday ... 7 = Saturday.
int first_weekday(int month, int year);
// Days in the month: the clock's own (February has 29 in leap years).
using till::days_in_month;
// "1st", "2nd", "11th", "23rd" ...
std::string day_with_suffix(int day);
// Row and column of day n in the five week columns.
struct DayCell {
  int row, col;
};
DayCell day_cell(int day);

}  // namespace till::station
