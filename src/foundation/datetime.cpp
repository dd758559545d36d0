/*
 * Supplies the calendar's name tables and turns a 24-hour time into the short am/pm text.
 */
#include "foundation/datetime.h"

#include <cstdio>

namespace till {

NameTables load_name_tables() {
  NameTables t;
  t.day_names = {"", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  t.month_names = {"",     "January", "February",  "March",   "April",    "May",     "June",
                   "July", "August",  "September", "October", "November", "December"};
  return t;
}

std::string time_text_of(int hour, int minute, int second) {
  char hhmm[32];
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", hour, minute);
  std::string t = hhmm;
  const std::string minutes = t.substr(3, 2);
  // Midnight needs its own case: "00:05" is not above "12:59" and would end up as "0:05".
  if (hour == 0) {
    t = "12:" + minutes;
  } else {
    // Compared as text, as the clock's own text form was: "13:00" and later are pm
    // hours past twelve.
    if (t > "12:59") t = std::to_string(hour - 12) + ":" + minutes;
    if (t[0] == '0') t.erase(0, 1);
  }
  // The suffix comes from the full 24-hour text, whose two-digit parts sort in time order:
  // 12:00:00 is pm, 11:59:59 still am.
  char hhmmss[48];
  std::snprintf(hhmmss, sizeof hhmmss, "%02d:%02d:%02d", hour, minute, second);
  t += std::string(hhmmss) > "11:59:59" ? "pm " : "am ";
  return t;
}

std::string make_time_text(Clock& clock) {
  const DateTime now = clock.now();
  return time_text_of(now.hour, now.minute, now.second);
}

}  // namespace till
