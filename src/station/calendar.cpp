// The calendar: frame drawn once, then one month after another over it.
#include "station/calendar.h"

#include <cstdio>

#include "basic/numtext.h"
#include "foundation/chain.h"

namespace till::station {

namespace {

std::string blanks(int n) {
  return std::string(size_t(n), ' ');
}

void draw_frame(Screen& s) {
  for (int row = 4; row <= 22; ++row) {
    s.move_cursor(row, 1);
    s.screen_function(2);
  }
  s.set_colour(7, 7);
  for (int row = 6; row <= 19; ++row) s.at(row, 10, std::string(59, char(219)));
  for (int row = 7; row <= 18; ++row) {
    s.set_colour(0, 7);
    s.at(row, 10, std::string(1, char(186)));
    s.set_colour(15, 7);
    s.at(row, 69, std::string(1, char(179)));
  }
  // Dark top and left edges, white bottom and right: the panel stands out.
  s.set_colour(0, 7);
  s.at(6, 10, char(201) + std::string(58, char(205)));
  s.at(19, 10, std::string(1, char(211)));
  s.set_colour(15, 7);
  s.at(6, 69, std::string(1, char(184)));
  s.at(19, 11, std::string(58, char(196)) + char(217));
}

// The numeric value of a piece of the typed date as the 16-bit working integer (a typed
// "9E99" must not become an undefined conversion).
int int_value(std::string_view text) {
  double v = val(text);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int>(v);
}

int month_of(std::string_view date) {
  return int_value(date.substr(0, 2));
}

void draw_month(StationContext& ctx, const std::string& date) {
  Screen& s = ctx.screen;
  s.set_colour(15, s.bg());
  // The month from the first two characters, the year from the last four (as the title
  // shows it); a year written with two digits is one of this century.
  const int month = month_of(date);
  const std::string year_text = date.substr(date.size() - 4);
  int year = int_value(year_text);
  if (year >= 0 && year < 100) year += 2000;

  s.set_colour(12, s.bg());
  s.at(7, 12, blanks(20));
  s.at(7, 12, ctx.names.month_names[size_t(month)] + " " + year_text);
  s.at(7, 36, 5, "CALENDAR");
  s.at(9, 13, 4, "Week-1      Week-2      Week-3      Week-4     Week-5");
  s.screen_function(5);

  const int days = days_in_month(month, year);
  int weekday = first_weekday(month, year);
  for (int n = 1; n <= days; ++n) {
    const DayCell cell = day_cell(n);
    s.at(cell.row, cell.col,
         day_with_suffix(n) + ", " + ctx.names.day_names[size_t(weekday)].substr(0, 3));
    weekday = weekday == 7 ? 1 : weekday + 1;
  }
}

// MM-DD-YYYY of the clock.
std::string today_text(Clock& clock) {
  const DateTime t = clock.now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

}  // namespace

namespace {
// Division and remainder rounding down, so that the congruence below holds for every
// year: late centuries make its sum negative.
int floor_div(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int floor_mod(int a, int b) {
  return a - b * floor_div(a, b);
}
}  // namespace

int first_weekday(int month, int year) {
  // Zeller's congruence on the March-based year: March is month 1, January and
  // February count as months 11 and 12 of the year before.
  const int d = 1;
  int m = month, y = year;
  if (m > 2) {
    m -= 2;
  } else {
    m += 10;
    y -= 1;
  }
  const int c = floor_div(y, 100);
  const int k = y - 100 * c;
  const int s = (13 * m - 1) / 5 + k / 4 + floor_div(c, 4) + d + k;
  return floor_mod(s - 2 * c, 7) + 1;
}

std::string day_with_suffix(int day) {
  const char* suffix = "th";
  if (day < 11 || day > 13) {
    switch (day % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(day) + suffix;
}

DayCell day_cell(int day) {
  static constexpr int kColumns[] = {12, 23, 36, 48, 59};
  const int week = (day - 1) / 7;
  int col = kColumns[week];
  // 8th and 9th line up with the two-digit days below them.
  if (day == 8 || day == 9) col = 24;
  return DayCell{9 + day - 7 * week, col};
}

void run_calendar(StationContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  draw_frame(s);
  std::string date = today_text(ctx.clock);
  for (;;) {
    draw_month(ctx, date);
    s.move_cursor(1, 1);
    s.show_cursor(true);
    s.at(18, 12, 5, blanks(40));
    const std::string& bd = ctx.config.business_date;
    s.at(18, 50, 4,
         "<01-20" + (bd.size() >= 8 ? bd.substr(6, 2) : std::string("  ")) + " Example)");
    for (;;) {
      s.at(18, 12, "Enter Month-Year to View:");
      s.screen_function(5);
      in.line(CharClass::any_printable, 7);
      if (in.last_key == keycode::kEsc) {
        throw ChainTo{"TILLMAIN"};
      }
      // A month outside 1-12 has no name to show: ask again, like a short entry.
      if (in.entry_text.size() < 7) continue;
      const int month = month_of(in.entry_text);
      if (month < 1 || month > 12) continue;
      date = in.entry_text;
      break;
    }
    for (int row = 9; row <= 12; ++row) s.at(row, 52, blanks(16));
  }
}

}  // namespace till::station
