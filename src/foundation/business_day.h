// The business date as a date: the MM-DD-YY of the program data file's record 1 read,
// compared with the calendar and written out in words, and both of record 1's date
// fields changed together, as the day is opened.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/record_file.h"

namespace till {

struct BusinessDate {
  int year = 2000;  // four digits
  int month = 1;
  int day = 1;

  auto operator<=>(const BusinessDate&) const = default;
};

// "MM-DD-YY" as a date; nullopt unless it is one (a real day of a real month; bytes 2
// and 5 are the separators and may be anything, as the programs never read them). Two-
// digit years are read as the exports read them: 69 to 99 are 1969 to 1999, 00 to 68 are
// 2000 to 2068.
std::optional<BusinessDate> parse_business_date(std::string_view mm_dd_yy);
// The calendar's day of the clock.
BusinessDate calendar_date(Clock& clock);

// "12-22-26".
std::string mm_dd_yy(const BusinessDate& d);
// "2026-12-22".
std::string iso_text(const BusinessDate& d);
// "December 22, 2026": the date written out in words, as the payment screen and the
// letters show it (at most 18 characters, the width of its field).
std::string date_banner_text(const BusinessDate& d);

// Record 1 of the program data file as it stands: the two date fields, as stored
// (trailing blanks removed).
struct BusinessDateFields {
  std::string business_date;
  std::string date_banner;
};
BusinessDateFields read_business_date_fields(RecordFile& program_data);

// Puts both fields of `d` in the bytes of record 1, and no other byte.
void put_business_date_fields(std::span<uint8_t> record_1, const BusinessDate& d);

// Sets business_date and date_banner together, under the lock of record 1 (held while it
// is read and written, so that a station or a tool changing the record at the same time
// is waited for or refused, never half overwritten), and flushed. `check` sees the fields as they
// are under the lock and may throw to write nothing. Returns the fields as they were.
// The lock held by another program: BasicError 70, nothing written.
BusinessDateFields write_business_date(
    RecordFile& program_data, const BusinessDate& d,
    const std::function<void(const BusinessDateFields&)>& check = {});

}  // namespace till
