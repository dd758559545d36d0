// The answers a menu pass starts from.
#include "reports/report_options.h"

namespace till::reports {

ReportOptions fresh_options(const ReportOptions& previous, bool letter_mode, int next_record) {
  ReportOptions o;
  o.letter_mode = letter_mode;
  o.label_gap = previous.label_gap;
  o.label_column = previous.label_column;
  // next_record is one past the last customer on file: with 12, scan_last and last_record both
  // become 11, while scan_first keeps its default 0.
  o.scan_last = next_record - 1;
  o.last_record = next_record - 1;
  o.first_number = kFirstCustomerNumber;
  o.last_number = customer_number_of_record(next_record);
  return o;
}

}  // namespace till::reports
