/*
 * Builds the station's file names and writes an order as line records from record 2 on, followed
 * by the header in record 1.
 */
#include "records/station_files.h"

#include <stdexcept>

#include "basic/numtext.h"

namespace till {

std::string effective_station_id(std::string_view station_id) {
  return val(station_id) < 1 ? std::string("1") : std::string(station_id);
}

std::string station_order_file_name(std::string_view station_id) {
  return std::string(station_id) + ".DAT";
}

std::string hold_file_name(std::string_view base) {
  return std::string(base) + ".HLD";
}

void write_station_order(RecordFile& file, const std::vector<StationOrderRecord>& lines) {
  // Tested before the first write, so an order that is too long leaves the file as it was.
  if (lines.size() > static_cast<size_t>(kMaxOrderRecords - 1))
    throw std::length_error("an order holds at most 179 lines");
  StationOrderHeader first;
  first.raw.fill(' ');
  // Three lines give 4, because the header counts itself.
  first.set_line_count(static_cast<int16_t>(lines.size() + 1));
  int64_t n = 2;
  for (const StationOrderRecord& line : lines) file.write(n++, line.bytes());
  // The count last: a station reading meanwhile never sees lines that are not there yet.
  file.write(1, first.bytes());
}

}  // namespace till
