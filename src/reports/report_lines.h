// Customer reports: the screen and printer lines of each layout, the column and page
// headings, page breaks, the screen pause, and the start and end of a run.
#pragma once

#include <optional>
#include <string>

#include "basic/print_stream.h"
#include "foundation/customer.h"
#include "reports/customer_texts.h"
#include "reports/report_options.h"
#include "reports/roster_context.h"

namespace till::reports {

// Column headings.
std::string screen_address_heading();
std::string screen_phone_heading();
std::string plain_heading();
std::string phone_heading();
std::string year_to_date_heading();
std::string last_year_heading();

// The customer number a report prints for record r.
int printed_customer_number(const CustomerFileHeader& h, int record);

// Screen lines (at most 80 characters).
std::string screen_line_a(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string screen_line_b(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string screen_line_c(int number, const CustomerRecord& c, const DisplayTexts& t);

// The same address lines straight from a stored customer record, not decoded: the
// texts the decoded record and its display texts give.
std::string screen_line_a(int number, ConstBytes record);
std::string plain_line(int number, ConstBytes record);

// Printer lines without their line end; those that start with the compressed pitch
// carry it in front.
std::string plain_line(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string amount_line(int number, const CustomerRecord& c, const DisplayTexts& t, Period p);
std::string phone_email_line(int number, const CustomerRecord& c, const DisplayTexts& t);
std::string ship_to_line(const CustomerRecord& c);
std::string money_line(const CustomerRecord& c, const DisplayTexts& t);
std::string terms_line(const CustomerRecord& c, const DisplayTexts& t);

// The column heading a printed run uses; nullopt for none (a negative minimum).
std::optional<std::string> run_column_heading(const ReportOptions& o);

// " (Alpha-Sort)", " (Zip-Sort)" or " (Numerically)".
std::string sort_text(ScanOrder order);
// What the page heading says about the selection; built anew for every heading.
std::string selection_text(const ReportOptions& o);

struct PageHeadingTexts {
  std::string heading_text;  // the customer file header's, as stored
  std::string company_name;  // cut at its full stop
  std::string date_banner;
  std::string clock_text;    // "9:30am "
};
// The four heading lines: the compressed pitch and 135 "=", the header text with the
// company name centred in large print, the title line with the selection, time and date,
// and 135 "=" again.
void print_page_heading(PrintStream& out, const PageHeadingTexts& texts, const ReportOptions& o);
// An empty line, "Pg -" and the page number at column 63, and the page end.
void print_page_number(PrintStream& out, int page);

// The run on the screen and the printer.
void report_run_start(RosterContext& ctx);
// False when the customer was not shown (not deleted in the deleted layout), so that it
// does not count towards the screen pause.
bool report_line(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t, int record);
// A run of address lines only (abbreviated, no minimum, no phone and e-mail), which the
// scan hands the stored record of each customer selected, not decoding what it shows.
bool stored_address_run(const ReportOptions& o);
void address_report_line(RosterContext& ctx, ConstBytes stored, int record);
void complete_block(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t,
                    int record);
// True when it waited for a key.
bool screen_pause(RosterContext& ctx);
// The run's jobs end: what it built for the printer and for the label device goes out,
// each as one job, under the trap.
void end_run_jobs(RosterContext& ctx);
void report_run_end(RosterContext& ctx);
void report_aborted(RosterContext& ctx);
// " Printing Complete! Press Escape", and keys until Esc.
void completion_message(RosterContext& ctx);

}  // namespace till::reports
