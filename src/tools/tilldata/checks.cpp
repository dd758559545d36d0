#include "tools/tilldata/checks.h"

#include <algorithm>

#include "station/calendar.h"

namespace till::tilldata {

namespace {

// Needs digits at both places; date_refusal makes sure of that first.
int two_digits(std::string_view s, size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

}  // namespace

std::optional<std::string> date_refusal(std::string_view value, DateForm form) {
  if (value.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  const char* shape = form == DateForm::mmddyy ? "MMDDYY, e.g. 122226"
                      : form == DateForm::mmyy ? "MMYY, e.g. 0398"
                                               : "MM-DD-YY, e.g. 12-22-26";
  const std::string not_a_date = "'" + std::string(value) + "' is not a date " + shape;
  std::string digits;
  if (form == DateForm::mm_dd_yy) {
    if (value.size() != 8 || value[2] != '-' || value[5] != '-') return not_a_date;
    digits = std::string(value.substr(0, 2)) + std::string(value.substr(3, 2)) +
             std::string(value.substr(6, 2));
  } else {
    digits = std::string(value);
  }
  const size_t want = form == DateForm::mmyy ? 4 : 6;
  if (digits.size() != want ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return not_a_date;
  }
  const int month = two_digits(digits, 0);
  if (month < 1 || month > 12)
    return "'" + std::string(value) + "' has no month " + std::to_string(month);
  if (form == DateForm::mmyy) return std::nullopt;
  const int day = two_digits(digits, 2);
  const int year = two_digits(digits, 4);
  if (day < 1 || day > station::days_in_month(month, year)) {
    return "'" + std::string(value) + "' is not a date: month " + std::to_string(month) +
           " has no day " + std::to_string(day);
  }
  return std::nullopt;
}

std::optional<std::string> iso_date_refusal(std::string_view value) {
  const std::string v(value);
  const bool shape = v.size() == 10 && v[4] == '-' && v[7] == '-' &&
                     std::all_of(v.begin(), v.end(), [](char c) {
                       return c == '-' || (c >= '0' && c <= '9');
                     }) &&
                     std::count(v.begin(), v.end(), '-') == 2;
  if (!shape) return "'" + v + "' is not a date YYYY-MM-DD, e.g. 2026-12-01";
  const int year = std::stoi(v.substr(0, 4));
  const int month = two_digits(v, 5);
  const int day = two_digits(v, 8);
  if (month < 1 || month > 12) return "'" + v + "' has no month " + std::to_string(month);
  if (day < 1 || day > station::days_in_month(month, year))
    return "'" + v + "' is not a date: month " + std::to_string(month) + " of " +
           std::to_string(year) + " has no day " + std::to_string(day);
  return std::nullopt;
}

// Zero takes the plural.
std::string count_of(int64_t n, std::string_view one, std::string_view many) {
  std::string word(n == 1 ? one : many.empty() ? std::string(one) + "s" : std::string(many));
  return std::to_string(n) + " " + word;
}

}  // namespace till::tilldata
