// The answers of one pass of the report menu: what a run prints, where to, in which
// order, and which customers it selects. The options dialog fills them; the scan, the
// lines, the labels and the letters read them.
#pragma once

#include <optional>
#include <string>

#include "foundation/customer.h"

namespace till::reports {

enum class Layout { abbreviated, complete, deleted };
enum class Period { none, this_year, last_year, both };
enum class ScanOrder { numeric, alphabetic, zip };

struct ReportOptions {
  bool labels = false;
  bool to_printer = false;
  bool letter_mode = false;
  Layout layout = Layout::abbreviated;
  std::string state;       // empty or 2 characters
  std::string zip_prefix;  // zip order only
  char price_level = ' ';  // blank: all levels
  std::string minimum_text;
  double minimum_sales = 0;
  Period activity_period = Period::none;
  ScanOrder order = ScanOrder::numeric;
  std::string alpha_from;
  std::string alpha_to = "ZZZZZ";
  bool credit_check = false;
  std::optional<std::string> sales_code;
  bool phone_email = false;
  int first_number = kFirstCustomerNumber;
  int last_number = kFirstCustomerNumber;
  int scan_first = 0;
  int scan_last = 0;
  // The last customer record of the file (next_record - 1): no order reads past it.
  int last_record = 1;
  // Alphabetic order after a name look-up: the index entry of the customer found, where
  // the run starts (the starting number then filters nothing); 0 otherwise.
  int start_entry = 0;
  std::string filter_code;
  std::string last_sale_year;
  bool email_only = false;
  int label_gap = 0;
  int label_column = 1;
  bool bill_to_labels = true;
  int spaces_down = 1;
};

// The answers at the start of a menu pass. Every answer starts afresh, so that nothing
// a skipped question left from an earlier pass filters this one; only the label
// geometry carries over, as the default of the next label run. The customer-number
// range starts as "all customers" (1001 up to the end of the file).
ReportOptions fresh_options(const ReportOptions& previous, bool letter_mode, int next_record);

}  // namespace till::reports
