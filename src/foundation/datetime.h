// Date and time texts: the weekday and month name tables of the station's calendar and
// the 12-hour time of day printed on invoices and report headings ("9:30am ").
#pragma once

#include <array>
#include <string>

#include "platform/clock.h"

namespace till {

struct NameTables {
  std::array<std::string, 8> day_names;     // [1] "Sunday" ... [7] "Saturday"; [0] empty
  std::array<std::string, 13> month_names;  // [1] "January" ... [12] "December"; [0] empty
};

NameTables load_name_tables();

// The time of day as hours without a leading zero, ":", two-digit minutes and "am " or
// "pm " (00:05 gives "12:05am ", 13:15 gives "1:15pm "). At most 8 characters.
std::string time_text_of(int hour, int minute, int second);
// The same for the clock's current time (one reading).
std::string make_time_text(Clock& clock);

}  // namespace till
