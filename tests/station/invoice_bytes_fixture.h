// A small invoice for the byte tests: a configuration with short texts, a cash or
// customer sale, and effects that only count what printing asked for.
#pragma once

#include <string>
#include <vector>

#include "basic/print_stream.h"
#include "foundation/config.h"
#include "station/invoice_print.h"

namespace till::station::testing {

// Builds the inputs that printing an invoice takes, so that tests can compare the output byte for
// byte. The escape strings and blank helpers spell out expected text, while the builders give a
// configuration, shared state, job and order line that a test may alter before printing.
// print_copies then runs print_copy into memory and hands it the effects object, whose lists and
// counter the test can read afterwards.
inline const std::string kEsc = "\x1b";
inline const std::string P7 = kEsc + "(s7H";
inline const std::string P5 = kEsc + "(s5H";
inline const std::string P105 = kEsc + "(s10.5H";
inline const std::string P125 = kEsc + "(s12.5H";
inline const std::string P17 = kEsc + "(s17.15H";
inline const std::string ITON = kEsc + "(s1S";
inline const std::string ITOFF = kEsc + "(s0S";
inline const std::string CRLF = "\r\n";
inline std::string B(size_t n) {
  return std::string(n, ' ');
}
inline std::string LF(size_t n) {
  return std::string(n, '\n');
}
inline std::string E(const std::string& s) {
  return kEsc + s;
}
// The text must not be longer than w: the difference is unsigned, so a longer text would ask for a
// huge run of blanks. "PO-5" at width 15 gets 11 blanks.
inline std::string padded(const std::string& s, size_t w) {
  return s + B(w - s.size());
}

inline ProgramConfig test_config() {
  ProgramConfig c;
  // Called before the assignments below, so that their values stand whatever it puts in the same
  // fields.
  set_station_print_strings(c);
  c.business_date = "03-15-24";
  c.company_name = "ACME PARTS";
  c.company_street = "12 HIGH ST";
  c.company_city = "SPRINGFIELD ";
  c.company_state_zip = "IL 62701";
  c.company_phone = "217-555-0100";
  c.heading_line = "Parts & Service";
  c.invoice_message_1 = "MSG ONE";
  c.invoice_message_2 = "MSG TWO";
  c.footer_1a = "F1";
  c.footer_2a = "F2";
  c.footer_3a = "F3";
  c.footer_4a = "F4";
  c.invoice_copies = 1;
  c.invoice_form_style = 0;
  c.top_offset = 0;
  return c;
}

inline SharedState cash_state() {
  SharedState s;
  s.station_id = "1";
  s.caller_id = "SOLD";
  s.customer_record = 0;
  s.payment_type = "CASH-SALE";
  s.salesperson_code = "JQP";
  s.order_number = 17;
  return s;
}

inline OrderLine stock_line(const std::string& part, const std::string& desc, float q, float p) {
  OrderLine ln;
  ln.part_number = padded(part, 15);
  ln.description = padded(desc, 70);
  ln.quantity = q;
  ln.unit_price = p;
  ln.serial_number = B(23);
  ln.superseded_from = B(15);
  ln.unit = "EA ";
  ln.salesperson = "JQP";
  return ln;
}

// No order line is added here; a test that needs lines appends its own, for example from
// stock_line.
inline InvoiceJob cash_job() {
  InvoiceJob job;
  job.invoice_number = 42;
  job.company_name = "ACME PARTS";
  job.time_field = " ";
  OrderHeader& h = job.order.header;
  h.name = B(28);
  h.address_1 = padded("1 MAIN ST", 28);
  h.address_2 = B(28);
  h.contact = B(19);
  h.parcels = "2    ";
  h.po_number = padded("PO-5", 15);
  return job;
}

class CountingEffects : public InvoiceEffects {
 public:
  void show_invoicing() override { ++invoicing_shown; }
  std::string time_text() override { return "9:30am "; }

  // What the sale books, line by line, as its figures say: the lines looked up in the
  // inventory, their serial and history records; and the card warnings due.
  std::vector<std::string> applied, serials, history;
  std::vector<std::pair<float, float>> warnings;
  int invoicing_shown = 0;
};

// Every copy of a job, each into its own string, with the sale worked out first from its
// lines (a reprint is worked out too: its sums are the sale's).
inline std::vector<std::string> print_copies(InvoiceJob& job, const ProgramConfig& c,
                                             const SharedState& s, CountingEffects& fx) {
  job.state = s;
  figure_sale(job);
  if (!job.reprint) {
    for (size_t i = 0; i < job.order.lines.size(); ++i) {
      const OrderLine& ln = job.order.lines[i];
      const LineFigures& f = job.figures[i];
      if (!f.skipped) fx.applied.push_back(ln.part_number);
      if (f.serial) fx.serials.push_back(ln.serial_number);
      if (!f.skipped && !f.sales_tax) fx.history.push_back(ln.part_number);
    }
  }
  std::vector<std::string> copies;
  for (int k = 1; k <= c.invoice_copies; ++k) {
    MemorySink sink;
    PrintStream out(sink);
    print_copy(out, job, k, c, fx);
    if (card_total_differs(job)) fx.warnings.push_back({job.credit.card_amount, job.totals.total});
    copies.push_back(sink.data);
  }
  return copies;
}

inline size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa". An empty needle would match at every position.
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace till::station::testing
