// Customer reports: the screen and printer lines of each layout, the column and page
// headings, page breaks, the screen pause and the start and end of a run.
#include <cstdint>

#include "basic/fields.h"
#include "basic/picture.h"
#include "foundation/datetime.h"
#include "reports/roster.h"

namespace till::reports {

namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }

std::string part(std::string_view s, size_t from, size_t len = std::string_view::npos) {
  if (from >= s.size()) return {};
  return std::string(s.substr(from, len));
}

// A "#####"-style number field of a picture.
std::string num(std::string_view picture, double value) { return format_using(picture, {value}); }
// A one-character field: the first character of the text.
std::string one(std::string_view s) { return s.empty() ? std::string(" ") : std::string(s.substr(0, 1)); }

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

constexpr int kPageLines = 65;     // printed lines on a page of the abbreviated layouts
constexpr int kPageCustomers = 8;  // a complete block past this many starts a new page
constexpr int kClosingLine = 63;   // the count line is fed down to here
constexpr int kScreenLines = 18;   // customers on the screen before a pause

}  // namespace

std::string page_end() { return std::string(kNormalPitch) + "\n\f"; }

std::string screen_address_heading() {
  return " CUST COMPANY-NAME" + blanks(10) + "ADDRESS" + blanks(16) + "CITY       STATE   ZIP-CODE";
}
std::string screen_phone_heading() {
  return " CUST COMPANY-NAME    CONTACT           PHONE" + blanks(14) + "EMAIL";
}
std::string plain_heading() {
  return " CUST COMPANY-NAME" + blanks(19) + "CONTACT   " + blanks(20) + "ADDRESS   " + blanks(20) +
         "CITY               STATE  ZIP-CODE";
}
std::string phone_heading() {
  return " CUST COMPANY-NAME                CONTACT                 PHONE" + blanks(25) +
         "EMAIL                START-DATE      LAST-SALE";
}
std::string year_to_date_heading() {
  return " CUST COMPANY-NAME" + blanks(15) + "CONTACT   " + blanks(16) + "ADDRESS   " + blanks(16) +
         "CITY             STATE  ZIP-CODE     VOL.YTD";
}
std::string last_year_heading() {
  return " CUST COMPANY-NAME" + blanks(15) + "CONTACT   " + blanks(16) + "ADDRESS   " + blanks(16) +
         "CITY             STATE  ZIP-CODE     LAST.YR";
}

int printed_customer_number(const CustomerFileHeader& h, int record) {
  return h.first_customer_number + record - 2;
}

std::string screen_line_a(int number, const CustomerRecord& c, const DisplayTexts& t) {
  return num("#####", number) + " " + pad(c.company_name, 21) + " " + pad(t.address, 22) + " " +
         pad(c.city, 13) + " " + pad(t.state, 4) + " " + pad(t.zip, 10);
}

std::string screen_line_b(int number, const CustomerRecord& c, const DisplayTexts& t) {
  return num("#####", number) + " " + pad(c.company_name, 15) + " " + pad(t.contact, 13) + " " +
         pad(t.phone, 14) + " " + pad(c.message_line, 28);
}

std::string screen_line_c(int number, const CustomerRecord& c, const DisplayTexts& t) {
  return num("#####", number) + " " + pad(c.company_name, 29) + " " + pad(c.street_address, 26) +
         " " + pad(t.phone, 17);
}

std::string plain_line(int number, const CustomerRecord& c, const DisplayTexts& t) {
  return std::string(kCompressedPitch) + num("#####", number) + " " + pad(c.company_name, 30) + " " +
         pad(t.contact, 29) + " " + pad(t.address, 29) + " " + pad(c.city, 21) + " " +
         pad(t.state, 3) + " " + pad(t.zip, 10);
}

std::string amount_line(int number, const CustomerRecord& c, const DisplayTexts& t, Period p) {
  const float amount = p == Period::last_year ? c.last_year_sales : c.ytd_sales;
  return std::string(kCompressedPitch) + num("#####", number) + " " + pad(c.company_name, 26) + " " +
         pad(t.contact, 25) + " " + pad(t.address, 25) + " " + pad(c.city, 19) + " " +
         pad(t.state, 3) + " " + pad(t.zip, 5) + " " + num("$$#,###,###.##", amount);
}

std::string phone_email_line(int number, const CustomerRecord& c, const DisplayTexts& t) {
  const std::string start = part(c.start_date, 0, 2) + "/" + part(c.start_date, 2, 2);
  const std::string last_sale =
      !c.last_sale_date.empty() && static_cast<uint8_t>(c.last_sale_date[0]) >= 35 ? t.last_sale
                                                                                    : " ";
  return num("#####", number) + " " + pad(c.company_name, 27) + "  " + pad(t.contact, 18) + " " +
         pad(t.phone, 26) + " " + pad(c.message_line, 32) + " " + pad(start, 9) + "   " +
         pad(last_sale, 9);
}

std::string ship_to_line(const CustomerRecord& c) {
  return std::string(kCompressedPitch) + "      Ship to:" + blanks(23) + pad(c.ship_name, 29) + " " +
         pad(c.ship_address, 29) + " " + pad(c.ship_city, 21) + " " +
         pad(part(c.ship_state_zip, 0, 2), 3) + " " + pad(part(c.ship_state_zip, 2, 11), 6);
}

std::string money_line(const CustomerRecord& c, const DisplayTexts& t) {
  return "Phone:" + pad(t.phone, 20) + " Fax:" + pad(t.fax, 20) + " Ytd:" +
         num("####,###.##", c.ytd_sales) + " Prev-Ytd:" + num("####,###.##", c.last_year_sales) +
         " Cred-Lmt:" + num("#######", c.credit_limit) + " Acct-Bal:" +
         num("$$####,###.##", balance_owed(c));
}

std::string terms_line(const CustomerRecord& c, const DisplayTexts& t) {
  return "Terms:" + pad(c.terms, 11) + " Level:" + one(c.price_level) + "  S-Date:" + pad(t.start, 8) +
         "  Res Y/N:" + one(c.resale) + "  Cancel BO's:" + one(c.cancel_back_orders) +
         "   Discount:" + one(c.discount_code) + "  S-Person:" + pad(c.salesperson, 4) +
         " S-Tax:" + pad(c.tax_code, 7) + "Last Sale:" + pad(t.last_sale, 9);
}

std::optional<std::string> run_column_heading(const ReportOptions& o) {
  if (o.minimum_sales > 0)
    return o.activity_period == Period::last_year ? last_year_heading() : year_to_date_heading();
  if (o.minimum_sales == 0) return o.phone_email ? phone_heading() : plain_heading();
  return std::nullopt;
}

std::string sort_text(ScanOrder order) {
  switch (order) {
    case ScanOrder::alphabetic: return " (Alpha-Sort)";
    case ScanOrder::zip: return " (Zip-Sort)";
    case ScanOrder::numeric: break;
  }
  return " (Numerically)";
}

std::string selection_text(const ReportOptions& o) {
  std::string s;
  if (!o.last_sale_year.empty()) s = "Last-Sale DATE:" + o.last_sale_year;
  if (o.state.size() == 2) s = "State:" + o.state;
  if (o.minimum_sales > 0) s += "  MINIMUM:" + o.minimum_text;
  if (o.activity_period == Period::this_year) s += "   This-Year";
  if (o.activity_period == Period::last_year) s += "   Last-Year";
  if (o.price_level != ' ') s += "  LEVEL-" + std::string(1, o.price_level);
  return s;
}

void print_page_heading(PrintStream& out, const PageHeadingTexts& texts, const ReportOptions& o) {
  const std::string rule(135, '=');
  out.text(kCompressedPitch).text(rule).end();
  // The name in large print is centred by eye: 66 columns less its length.
  const int name_col = std::max(1, 66 - static_cast<int>(texts.company_name.size()));
  out.text(texts.heading_text).tab(name_col).text("\x1b(s8H").text(texts.company_name).text(kCompressedPitch).end();
  out.text("CUSTOMER REPORT").text(sort_text(o.order)).tab(38).text(selection_text(o)).tab(104)
      .text(texts.clock_text).text("   ").text(texts.date_banner).end();
  out.text(rule).end();
}

void print_page_number(PrintStream& out, int page) {
  out.tab(63).text("Pg -").number(static_cast<float>(page)).end();
  out.text(page_end());
}

// ---------------------------------------------------------------------------------------

namespace {

PageHeadingTexts heading_texts(RosterContext& ctx) {
  return PageHeadingTexts{ctx.header.heading_text, ctx.config.company_name, ctx.config.date_banner,
                          make_time_text(ctx.clock)};
}

void print_column_heading(RosterContext& ctx) {
  PrintStream& out = ctx.printer.out();
  out.text(kCompressedPitch);
  if (ctx.run.column_heading) out.text(*ctx.run.column_heading);
  out.end();
}

// Closes the full page and opens the next: the page number and page end, then the
// headings of the next page (the column heading may be left out, see below).
void page_break(RosterContext& ctx, bool column_heading) {
  RunState& run = ctx.run;
  PrintStream& out = ctx.printer.out();
  if (ctx.options.layout == Layout::complete) {
    out.end().end();
    print_page_number(out, run.page);
    print_page_heading(out, heading_texts(ctx), ctx.options);
    out.text(kCompressedPitch).text(plain_heading()).end();
    run.line_count = 0;
  } else {
    out.end();
    print_page_number(out, run.page);
    if (column_heading) print_column_heading(ctx);
    run.line_count = 7;
  }
  ++run.page;
}

// A page is full after the customer in `record`. In number order the customer's place in
// the file says whether more can follow: none after the last record, and after the one
// before it the next page goes without the column heading. An index gives no such
// place, so there the page is closed only when another customer is printed, and the
// last page of a run never ends in an empty page with a heading.
void page_full(RosterContext& ctx, int record) {
  const int next_record = ctx.header.next_record;
  if (ctx.options.order != ScanOrder::numeric) {
    ctx.run.break_pending = true;
    return;
  }
  if (record < next_record - 1) page_break(ctx, record != next_record - 2);
}

void page_break_if_due(RosterContext& ctx) {
  if (!ctx.run.break_pending) return;
  ctx.run.break_pending = false;
  page_break(ctx, true);
}

void send_printer(RosterContext& ctx) { ctx.printer.send(ctx.trap, location::report + 1); }

}  // namespace

void report_run_start(RosterContext& ctx) {
  const ReportOptions& o = ctx.options;
  Screen& s = ctx.screen;
  if (o.labels) return;
  clear_from(s, 4);
  if (o.layout == Layout::abbreviated) {
    s.at(4, 1, 6, o.phone_email ? screen_phone_heading() : screen_address_heading());
    s.screen_function(7);
    s.line_end();
  }
  s.at(5, 1, 10, "Searching... ");
  s.screen_function(7);
  s.move_cursor(5, 1);
  if (o.letter_mode || !o.to_printer) return;

  PrintStream& out = ctx.printer.out();
  print_page_heading(out, heading_texts(ctx), o);
  if (o.layout != Layout::complete) {
    ctx.run.line_count = 8;
    ctx.run.column_heading = run_column_heading(o);
    print_column_heading(ctx);
    ctx.run.line_count += 4;
  }
  send_printer(ctx);
}

bool report_line(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t, int record) {
  ReportOptions& o = ctx.options;
  RunState& run = ctx.run;
  Screen& s = ctx.screen;
  if (o.letter_mode) {
    letter_for_customer(ctx, c);
    ctx.input.last_key = 0;
    return false;
  }
  if (o.layout == Layout::deleted && !starts_with(c.company_name, kDeletedMark)) return false;

  const int number = printed_customer_number(ctx.header, record);
  print_screen_line(s, o.phone_email ? screen_line_b(number, c, t) : screen_line_a(number, c, t));
  s.screen_function(7);
  if (o.to_printer) {
    page_break_if_due(ctx);
    PrintStream& out = ctx.printer.out();
    if (o.minimum_sales > 0) out.text(amount_line(number, c, t, o.activity_period)).end();
    if (o.minimum_sales == 0 && !o.phone_email) out.text(plain_line(number, c, t)).end();
    if (o.phone_email) {
      out.text(phone_email_line(number, c, t)).end();
      s.screen_function(7);
    }
    ++run.customer_count;
    ++run.line_count;
    if (run.line_count >= kPageLines) page_full(ctx, record);
    send_printer(ctx);
  }
  run.output = true;
  return true;
}

void complete_block(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t,
                    int record) {
  RunState& run = ctx.run;
  run.output = true;
  const int number = printed_customer_number(ctx.header, record);
  print_screen_line(ctx.screen, screen_line_c(number, c, t));
  page_break_if_due(ctx);
  PrintStream& out = ctx.printer.out();
  ++run.line_count;
  out.text(plain_line(number, c, t)).end();
  out.text(ship_to_line(c)).end();
  out.text(money_line(c, t)).end();
  out.text(terms_line(c, t)).end();
  out.text("Message Line:").text(c.message_line).end();
  out.end();
  ++run.customer_count;
  if (run.line_count > kPageCustomers) page_full(ctx, record);
  send_printer(ctx);
}

void screen_pause(RosterContext& ctx) {
  const ReportOptions& o = ctx.options;
  Screen& s = ctx.screen;
  if (o.labels) return;
  if (++ctx.run.screen_count <= kScreenLines) return;
  ctx.run.screen_count = 0;
  if (!o.to_printer) {
    s.at(25, 34, 6, "Press any key ");
    s.screen_function(7);
    ctx.input.read_key();  // an Esc here stops the run at the next customer
  }
  clear_from(s, o.layout == Layout::complete || o.layout == Layout::deleted ? 4 : 5);
}

void completion_message(RosterContext& ctx) {
  Screen& s = ctx.screen;
  if (!ctx.options.labels) ctx.label_device.close();
  s.screen_function(7);
  clear_row(s, 25);
  const int m = ctx.options.labels ? 13 : 25;
  clear_row(s, m);
  s.at(m, 25, 10, " Printing Complete! ");
  s.screen_function(6);
  s.print("Press ");
  s.screen_function(7);
  s.print("Esc");
  s.screen_function(6);
  s.print("ape ");
  s.screen_function(7);
  do {
    ctx.input.read_key();
  } while (ctx.input.last_key != keycode::kEsc);
}

void report_run_end(RosterContext& ctx) {
  ReportOptions& o = ctx.options;
  RunState& run = ctx.run;
  Screen& s = ctx.screen;
  if (o.to_printer && !o.labels && !o.letter_mode) {
    PrintStream& out = ctx.printer.out();
    out.end();
    out.text("Number of Customers").number(static_cast<float>(run.customer_count)).end();
    if (run.line_count < kClosingLine) out.lf(kClosingLine - run.line_count).end();
    print_page_number(out, run.page);
    send_printer(ctx);
    completion_message(ctx);
    return;
  }
  if (!run.output) clear_row(s, 5);
  if (o.labels) clear_row(s, 4);
  if (run.screen_count == 0) clear_from(s, 5);
  if (o.to_printer) {
    send_printer(ctx);
    completion_message(ctx);
  }
  if (o.labels && run.label_count != 0) {
    label_feed(ctx);
    o.to_printer = false;
  }
  ctx.label_device.close();
  for (;;) {
    clear_row(s, 25);
    s.at(25, 30, 6, "* * *  ");
    s.screen_function(7);
    s.print("Esc");
    s.screen_function(6);
    s.print("ape  * * * ");
    s.screen_function(7);
    ctx.input.read_key();
    if (ctx.input.last_key == keycode::kEsc) return;
  }
}

void report_aborted(RosterContext& ctx) {
  const ReportOptions& o = ctx.options;
  Screen& s = ctx.screen;
  s.move_cursor(s.row(), 34);
  s.print("Aborting... ");
  if (!o.labels && o.to_printer) {
    PrintStream& out = ctx.printer.out();
    out.end();
    out.text(" Aborted Report...").end();
    out.text(page_end());
    send_printer(ctx);
  }
  ctx.label_device.close();
}

}  // namespace till::reports
