#include "foundation/business_day.h"

#include <array>
#include <cstdio>

#include "basic/fields.h"
#include "foundation/config.h"
#include "foundation/datetime.h"

namespace till {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Where record 1 keeps the two fields.
constexpr size_t kDateOffset = 0, kDateWidth = 8;
constexpr size_t kBannerOffset = 13, kBannerWidth = 18;

}  // namespace

std::optional<BusinessDate> parse_business_date(std::string_view s) {
  if (s.size() != 8) return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (!is_digit(s[i])) return std::nullopt;
  auto two = [&](size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
  const int yy = two(6);
  BusinessDate d{yy >= 69 ? 1900 + yy : 2000 + yy, two(0), two(3)};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.month, d.year))
    return std::nullopt;
  return d;
}

BusinessDate calendar_date(Clock& clock) {
  const DateTime now = clock.now();
  return {now.year, now.month, now.day};
}

std::string mm_dd_yy(const BusinessDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", d.month % 100, d.day % 100, d.year % 100);
  return buf;
}

std::string iso_text(const BusinessDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

std::string date_banner_text(const BusinessDate& d) {
  const NameTables names = load_name_tables();
  const int month = d.month < 1 || d.month > 12 ? 1 : d.month;
  return names.month_names[size_t(month)] + " " + std::to_string(d.day) + ", " +
         std::to_string(d.year);
}

BusinessDateFields read_business_date_fields(RecordFile& program_data) {
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  program_data.read(1, rec);
  return {rtrim(get_text(rec, kDateOffset, kDateWidth)),
          rtrim(get_text(rec, kBannerOffset, kBannerWidth))};
}

void put_business_date_fields(std::span<uint8_t> rec, const BusinessDate& d) {
  // Only the two fields: the bytes between and after them belong to other programs.
  put_text(rec, kDateOffset, kDateWidth, mm_dd_yy(d));
  put_text(rec, kBannerOffset, kBannerWidth, date_banner_text(d));
}

BusinessDateFields write_business_date(
    RecordFile& program_data, const BusinessDate& d,
    const std::function<void(const BusinessDateFields&)>& check) {
  RecordLock lock(program_data, 1);
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  program_data.read(1, rec);
  const BusinessDateFields before{rtrim(get_text(rec, kDateOffset, kDateWidth)),
                                  rtrim(get_text(rec, kBannerOffset, kBannerWidth))};
  if (check) check(before);
  put_business_date_fields(rec, d);
  program_data.write(1, rec);
  program_data.sync();
  return before;
}

}  // namespace till
