// The selection of customers and the scan of a run: the tests of the options against one
// customer, and the walk over the customer file in number, alphabetic or zip order that
// hands each customer selected to the report lines, the labels or the letters.
#pragma once

#include "foundation/customer.h"
#include "reports/report_options.h"
#include "reports/roster_context.h"

namespace till::reports {

// The fields a run of an abbreviated or deleted layout decodes for each customer: those
// its lines show (with the abbreviated texts) and those the selection tests of these
// options look at.
CustomerFieldSet abbreviated_report_fields(const ReportOptions& o);
// Of those, the fields the selection tests of these options look at.
CustomerFieldSet selection_fields(const ReportOptions& o);

// The tests of one customer against the options, in their order (name range, filter
// code, last-sale year, state, no activity, minimum, sales code, e-mail, credit, level,
// deleted names in index order, zip prefix). The customer-number range is the scan's.
bool passes_selection(const ReportOptions& o, const CustomerRecord& c);

// The customer-number range of the options, within the customers on file (records 2 to
// `last_record`). In number order the scan runs over these records; in alphabetic and
// zip order the whole index is read and the range filters the customers by number, so
// that a starting number typed there narrows the run instead of cutting the index short.
bool in_number_range(const ReportOptions& o, int record);

// The index of an order (file 3) opened for the run, and closed again.
void open_index(RosterContext& ctx, ScanOrder order);
void close_index(RosterContext& ctx);

// Run start, the scan with its output, and the run end.
void run_report(RosterContext& ctx);

}  // namespace till::reports
