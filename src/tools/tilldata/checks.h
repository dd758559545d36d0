// Checks the tool makes of a value before it is written: dates as real dates in the form
// each field stores them, and counts said in words ("1 customer", "2 customers").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace till::tilldata {

// The forms dates are stored in. Two-digit years are 2000 to 2099 for the leap years
// (a February 29 of 00 is 2000's).
enum class DateForm {
  mmddyy,    // "122226": the customer's last sale
  mmyy,      // "0398": a card expiry, a customer's start date (month and year)
  mm_dd_yy,  // "12-22-26": the business date, a part's last sale
};

// Why `value` is not a date of the form, or nothing when it is (a blank value is a date
// not set, and passes).
std::optional<std::string> date_refusal(std::string_view value, DateForm form);

// Why `value` is not a day of the calendar written YYYY-MM-DD (2024-02-29 is one,
// 2023-02-29 and 2024-13-01 are not), or nothing when it is.
std::optional<std::string> iso_date_refusal(std::string_view value);

// "1 customer", "3 customers"; `many` when the plural is not `one` + "s".
std::string count_of(int64_t n, std::string_view one, std::string_view many = {});

}  // namespace till::tilldata
