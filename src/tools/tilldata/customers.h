// The customer file of a data set as the tool writes it: a CSV form of the records, the
// customer file rebuilt from records, and the two index files derived from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/customer.h"
#include "tools/tilldata/text_encoding.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// A customer with every byte blank and every number 0, as a new record starts.
CustomerRecord blank_customer();

// The CSV form: a header row of field names (customer_number first), then one row per
// customer record from 1001 on. Texts lose their trailing blanks and are written in
// `encoding`; numbers are written in the shortest form that reads back as the same
// stored value.
std::string customers_to_csv(const std::vector<CustomerRecord>& customers, Encoding encoding);

// Reads the CSV form, its text already in code page 437 (text_in). Columns may stand in
// any order and may be left out (blank or 0); customer_number, when given, must run on
// from 1001. Every value is checked (width, number, Y/N, price level, dates, no control
// codes); bad rows are refused all together, each with its line number and the reason,
// in one ToolError.
// `progress`, when given, hears how many rows of how many have been read.
std::vector<CustomerRecord> customers_from_csv(
    const std::string& csv, const std::string& source,
    const std::function<void(int64_t done, int64_t total)>& progress = {});

// The bytes of the customer file and both index files for `customers`. The header
// keeps what `header` holds apart from next_record. Index order: the alphabetic index by
// the upper-cased company name, the zip index by the zip code (characters 3-13 of
// state_zip), each tie in record order; deleted customers are indexed like the others,
// and record 1 of the alphabetic index holds the number of its last entry record.
struct CustomerFileContents {
  std::string customers, alphabetic, zip;
};
CustomerFileContents customer_file_contents(CustomerFileHeader header,
                                            const std::vector<CustomerRecord>& customers);

// A header for a new file: no customers, numbering from 1001, the report heading text.
CustomerFileHeader new_customer_header(const std::string& heading_text);

}  // namespace till::tilldata
