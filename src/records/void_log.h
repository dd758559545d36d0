// The log of void invoice numbers, VOIDS.LOG in the data directory: a number taken for a
// sale whose printout was given up after some of it may have reached the printer. Such a
// number is never used again and nothing is posted under it; the log says which numbers
// those are, so that a printout showing one of them is known to be no sale. One text line
// per number: "MM-DD-YYYY HH:MM:SS  station S  invoice N of MM-DD-YY  reason", the time
// by the station's clock and the business date in force. A line without " of MM-DD-YY"
// (of an earlier version, or logged by a start before it has read the business date)
// belongs to the day of its time.
#pragma once

#include <string>
#include <vector>

#include "platform/record_file.h"

namespace till {

inline constexpr std::string_view kVoidLogName = "VOIDS.LOG";

struct VoidEntry {
  std::string when;  // MM-DD-YYYY HH:MM:SS, as day_file_time gives it
  std::string station_id;
  int invoice_number = 0;
  std::string reason;
  std::string business_date;  // MM-DD-YY; empty when the line does not say
};

// An entry's line (with its line end).
std::string void_log_line(const VoidEntry& entry);
// The log's lines; a line not in the form is left out. No log: none.
std::vector<VoidEntry> parse_void_log(const std::string& text);
// The business date a void belongs to: its own, or for a line that does not say, the day
// of its time (MM-DD-YY).
std::string void_business_date(const VoidEntry& entry);

// Appends one line and flushes it (BasicError on failure: a void that is not logged is
// not yet void). Made under the lock of daily sales record 1, so lines never mix.
void append_void(FileSystem& fs, const std::string& data_dir, const VoidEntry& entry);
std::vector<VoidEntry> read_void_log(FileSystem& fs, const std::string& data_dir);

}  // namespace till
