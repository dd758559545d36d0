// Customer reports: the screen and printer lines of each layout, the column and page
// headings, page breaks, the screen pause and the start and end of a run.
#include "reports/report_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "basic/fields.h"
#include "basic/picture.h"
#include "foundation/datetime.h"
#include "reports/labels.h"
#include "reports/locations.h"
#include "reports/printer_setup.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }

// A "#####"-style number field of a picture.
std::string num(std::string_view picture, double value) { return format_using(picture, {value}); }
// A one-character field: the first character of the text.
std::string one(std::string_view s) { return s.empty() ? std::string(" ") : std::string(s.substr(0, 1)); }

// The customer number in the picture "#####". A whole number needs none of the picture's
// rounding: its digits right-aligned in the five positions, the minus sign taking one of
// them, and "%" before the whole number when it does not fit, as the picture prints it.
// Made once for the lines of a customer that show it.
class NumberField {
 public:
  explicit NumberField(int n) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    const auto len = static_cast<size_t>(result.ptr - digits);
    const size_t lead = len > 5 ? 1 : 5 - len;
    std::memset(text_, len > 5 ? '%' : ' ', lead);
    std::memcpy(text_ + lead, digits, len);
    size_ = lead + len;
  }
  std::string_view text() const { return {text_, size_}; }

 private:
  char text_[24];
  size_t size_;
};

// Writes one line into a buffer that the run keeps, so that the lines of a long run cost
// no allocation: the buffer keeps the size of the longest line it held, the texts are
// copied into place, each field's padding written with it, and the line is the view of
// what was written (made for every customer of a run: a field of a known width is one
// fixed-size copy when the text fills it).
class LineWriter {
 public:
  LineWriter(std::string& out, size_t most) : out_(out) {
    if (out_.size() < most) out_.resize(most, ' ');
    at_ = out_.data();
    end_ = at_ + out_.size();
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  [[gnu::always_inline]] LineWriter& text(std::string_view s) {
    room(s.size());
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
    return *this;
  }
  [[gnu::always_inline]] LineWriter& blanks(size_t n) {
    room(n);
    std::memset(at_, ' ', n);
    at_ += n;
    return *this;
  }
  // A text in a field of `width` columns: cut to it or padded with blanks (pad()).
  [[gnu::always_inline]] LineWriter& field(std::string_view s, size_t width) {
    room(width);
    if (s.size() >= width) {
      std::memcpy(at_, s.data(), width);
    } else {
      std::memcpy(at_, s.data(), s.size());
      std::memset(at_ + s.size(), ' ', width - s.size());
    }
    at_ += width;
    return *this;
  }
  // What was written since `mark` cut or padded to `width` columns.
  [[gnu::always_inline]] LineWriter& fit(size_t mark, size_t width) {
    const size_t used = written() - mark;
    if (used <= width) return blanks(width - used);
    at_ -= used - width;
    return *this;
  }
  // The customer number in the picture "#####" (NumberField).
  [[gnu::always_inline]] LineWriter& number(int n) { return text(NumberField(n).text()); }
  size_t written() const { return static_cast<size_t>(at_ - out_.data()); }
  // The line written.
  std::string_view line() const { return std::string_view(out_.data(), written()); }

 private:
  // More than the layout's longest line (a long amount): the buffer grows.
  [[gnu::always_inline]] void room(size_t n) {
    if (static_cast<size_t>(end_ - at_) >= n) return;
    const size_t used = written();
    out_.resize(used + n + 64, ' ');
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_;
  char* end_;
};

// The longest lines of the layouts, with room for a customer number of any size.
constexpr size_t kLongestLine = 192;

// The texts of an address line (screen A, the plain printer line): from a decoded
// record and its display texts...
struct DecodedAddress {
  const CustomerRecord& c;
  const DisplayTexts& t;
  std::string_view company_name() const { return c.company_name; }
  std::string_view contact() const { return t.contact; }
  std::string_view address() const { return t.address; }
  std::string_view city() const { return c.city; }
  std::string_view state() const { return t.state; }
  std::string_view zip() const { return t.zip; }
};

// ...or straight from the stored record, every text of a fixed width, so that each field
// of the line is a copy of known size. An empty contact or address (first code below
// 35) is blanks, which a field shows as the display text's single blank.
struct StoredAddress {
  explicit StoredAddress(ConstBytes record) : rec(reinterpret_cast<const char*>(record.data())) {}
  const char* rec;
  std::string_view text(size_t offset, size_t width) const { return {rec + offset, width}; }
  std::string_view or_blanks(size_t offset) const {
    static constexpr char kBlanks[29] = "                            ";
    return static_cast<uint8_t>(rec[offset]) < 35 ? std::string_view(kBlanks, 28)
                                                  : text(offset, 28);
  }
  std::string_view company_name() const { return text(0, 28); }
  std::string_view contact() const { return or_blanks(28); }
  std::string_view address() const { return or_blanks(56); }
  std::string_view city() const { return text(84, 28); }
  std::string_view state() const { return text(112, 2); }
  std::string_view zip() const { return text(114, 11); }
};

// Each line is written into `out`; the line is the view returned, valid until `out` is
// written again.
template <class Address>
std::string_view build_screen_line_a(std::string& out, const NumberField& number,
                                     const Address& f) {
  LineWriter w(out, kLongestLine);
  w.text(number.text()).text(" ").field(f.company_name(), 21).text(" ");
  w.field(f.address(), 22)
      .text(" ")
      .field(f.city(), 13)
      .text(" ")
      .field(f.state(), 4)
      .text(" ")
      .field(f.zip(), 10);
  return w.line();
}

std::string_view build_screen_line_b(std::string& out, int number, const CustomerRecord& c,
                                     const DisplayTexts& t) {
  LineWriter w(out, kLongestLine);
  w.number(number).text(" ").field(c.company_name, 15).text(" ").field(t.contact, 13).text(" ");
  w.field(t.phone, 14).text(" ").field(c.message_line, 28);
  return w.line();
}

template <class Address>
std::string_view build_plain_line(std::string& out, const NumberField& number, const Address& f) {
  LineWriter w(out, kLongestLine);
  w.text(kCompressedPitch).text(number.text()).text(" ").field(f.company_name(), 30).text(" ");
  w.field(f.contact(), 29).text(" ").field(f.address(), 29).text(" ").field(f.city(), 21).text(" ");
  w.field(f.state(), 3).text(" ").field(f.zip(), 10);
  return w.line();
}

std::string_view build_amount_line(std::string& out, int number, const CustomerRecord& c,
                                   const DisplayTexts& t, Period p) {
  const float amount = p == Period::last_year ? c.last_year_sales : c.ytd_sales;
  LineWriter w(out, kLongestLine);
  w.text(kCompressedPitch).number(number).text(" ").field(c.company_name, 26).text(" ");
  w.field(t.contact, 25).text(" ").field(t.address, 25).text(" ").field(c.city, 19).text(" ");
  w.field(t.state, 3).text(" ").field(t.zip, 5).text(" ").text(num("$$#,###,###.##", amount));
  return w.line();
}

std::string_view build_phone_email_line(std::string& out, int number, const CustomerRecord& c,
                                        const DisplayTexts& t) {
  LineWriter w(out, kLongestLine);
  w.number(number).text(" ").field(c.company_name, 27).text("  ").field(t.contact, 18).text(" ");
  w.field(t.phone, 26).text(" ").field(c.message_line, 32).text(" ");
  const size_t start = w.written();
  w.text(sub(c.start_date, 0, 2)).text("/").text(sub(c.start_date, 2, 2)).fit(start, 9);
  const bool has_sale = first_code(c.last_sale_date) >= 35;
  w.text("   ").field(has_sale ? std::string_view(t.last_sale) : std::string_view(" "), 9);
  return w.line();
}

constexpr int kPageLines = 65;     // printed lines on a page of the abbreviated layouts
constexpr int kPageCustomers = 8;  // a complete block past this many starts a new page
constexpr int kClosingLine = 63;   // the count line is fed down to here
constexpr int kScreenLines = 18;   // customers on the screen before a pause

}  // namespace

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
  std::string line;
  return std::string(build_screen_line_a(line, NumberField(number), DecodedAddress{c, t}));
}

std::string screen_line_a(int number, ConstBytes record) {
  std::string line;
  return std::string(build_screen_line_a(line, NumberField(number), StoredAddress(record)));
}

std::string plain_line(int number, ConstBytes record) {
  std::string line;
  return std::string(build_plain_line(line, NumberField(number), StoredAddress(record)));
}

std::string screen_line_b(int number, const CustomerRecord& c, const DisplayTexts& t) {
  std::string line;
  return std::string(build_screen_line_b(line, number, c, t));
}

std::string screen_line_c(int number, const CustomerRecord& c, const DisplayTexts& t) {
  return num("#####", number) + " " + pad(c.company_name, 29) + " " + pad(c.street_address, 26) +
         " " + pad(t.phone, 17);
}

std::string plain_line(int number, const CustomerRecord& c, const DisplayTexts& t) {
  std::string line;
  return std::string(build_plain_line(line, NumberField(number), DecodedAddress{c, t}));
}

std::string amount_line(int number, const CustomerRecord& c, const DisplayTexts& t, Period p) {
  std::string line;
  return std::string(build_amount_line(line, number, c, t, p));
}

std::string phone_email_line(int number, const CustomerRecord& c, const DisplayTexts& t) {
  std::string line;
  return std::string(build_phone_email_line(line, number, c, t));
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

// A printed report is one printout, from the set-up to its last page: to a command one
// job, to a file or a device sent as it gathers while the run goes on.
void send_report_gathered(RosterContext& ctx) {
  ctx.printer.send_gathered(loc::report_printer, "customer report");
}

void end_report_job(RosterContext& ctx) {
  ctx.printer.end_job(loc::report_printer, ctx.options.letter_mode ? "letters" : "customer report");
}

// A customer's line printed: counted, the page closed when it is full, and what has
// gathered of the report sent.
void counted_line(RosterContext& ctx, int record) {
  ++ctx.run.customer_count;
  ++ctx.run.line_count;
  if (ctx.run.line_count >= kPageLines) page_full(ctx, record);
  send_report_gathered(ctx);
}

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
}

bool report_line(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t, int record) {
  ReportOptions& o = ctx.options;
  RunState& run = ctx.run;
  Screen& s = ctx.screen;
  if (o.layout == Layout::deleted && !c.company_name.starts_with(kDeletedMark)) return false;

  const int number = printed_customer_number(ctx.header, record);
  run.rows.add(s, o.phone_email ? build_screen_line_b(run.screen_text, number, c, t)
                                : build_screen_line_a(run.screen_text, NumberField(number),
                                                      DecodedAddress{c, t}));
  if (o.to_printer) {
    page_break_if_due(ctx);
    PrintStream& out = ctx.printer.out();
    std::string& line = run.printer_text;
    if (o.minimum_sales > 0)
      out.text(build_amount_line(line, number, c, t, o.activity_period)).end();
    if (o.minimum_sales == 0 && !o.phone_email)
      out.text(build_plain_line(line, NumberField(number), DecodedAddress{c, t})).end();
    if (o.phone_email) {
      out.text(build_phone_email_line(line, number, c, t)).end();
      s.screen_function(7);
    }
    counted_line(ctx, record);
  }
  run.output = true;
  return true;
}

bool stored_address_run(const ReportOptions& o) {
  return o.layout == Layout::abbreviated && !o.labels && !o.letter_mode && !o.phone_email &&
         o.minimum_sales == 0;
}

void address_report_line(RosterContext& ctx, ConstBytes stored, int record) {
  RunState& run = ctx.run;
  const StoredAddress f(stored);
  const NumberField number(printed_customer_number(ctx.header, record));
  run.rows.add(ctx.screen, build_screen_line_a(run.screen_text, number, f));
  if (ctx.options.to_printer) {
    page_break_if_due(ctx);
    ctx.printer.out().text(build_plain_line(run.printer_text, number, f)).end();
    counted_line(ctx, record);
  }
  run.output = true;
}

void complete_block(RosterContext& ctx, const CustomerRecord& c, const DisplayTexts& t,
                    int record) {
  RunState& run = ctx.run;
  run.output = true;
  const int number = printed_customer_number(ctx.header, record);
  run.rows.draw(ctx.screen);
  print_screen_line(ctx.screen, screen_line_c(number, c, t));
  page_break_if_due(ctx);
  PrintStream& out = ctx.printer.out();
  ++run.line_count;
  out.text(build_plain_line(run.printer_text, NumberField(number), DecodedAddress{c, t})).end();
  out.text(ship_to_line(c)).end();
  out.text(money_line(c, t)).end();
  out.text(terms_line(c, t)).end();
  out.text("Message Line:").text(c.message_line).end();
  out.end();
  ++run.customer_count;
  if (run.line_count > kPageCustomers) page_full(ctx, record);
  send_report_gathered(ctx);
}

void end_run_jobs(RosterContext& ctx) {
  end_report_job(ctx);
  if (ctx.label_device.has_pending()) {
    ctx.step(file_no::label_device, tag::label_device);
    ctx.label_device.end_job(loc::label_queued, "labels");
  }
}

bool screen_pause(RosterContext& ctx) {
  const ReportOptions& o = ctx.options;
  Screen& s = ctx.screen;
  if (o.labels) return false;
  if (++ctx.run.screen_count <= kScreenLines) return false;
  ctx.run.screen_count = 0;
  const bool waits = !o.to_printer;
  if (waits) {
    ctx.run.rows.draw(s);
    s.at(25, 34, 6, "Press any key ");
    s.screen_function(7);
    ctx.input.read_key();  // an Esc here stops the run at the next customer
  }
  // A printed run goes on at once: the rows it clears need not have been drawn.
  ctx.run.rows.clear_from(s, o.layout == Layout::complete || o.layout == Layout::deleted ? 4 : 5);
  return waits;
}

void completion_message(RosterContext& ctx) {
  Screen& s = ctx.screen;
  ctx.run.rows.draw(s);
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
  run.rows.draw(s);
  if (o.to_printer && !o.labels && !o.letter_mode) {
    PrintStream& out = ctx.printer.out();
    out.end();
    out.text("Number of Customers").number(static_cast<float>(run.customer_count)).end();
    if (run.line_count < kClosingLine) out.lf(kClosingLine - run.line_count).end();
    print_page_number(out, run.page);
    end_report_job(ctx);
    completion_message(ctx);
    return;
  }
  // Done before anything on the screen says so: the labels before "Printing Complete!",
  // the feed after it a job of its own.
  end_run_jobs(ctx);
  if (!run.output) clear_row(s, 5);
  if (o.labels) clear_row(s, 4);
  if (run.screen_count == 0) clear_from(s, 5);
  if (o.to_printer) completion_message(ctx);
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
  ctx.run.rows.draw(s);
  s.move_cursor(s.row(), 34);
  s.print("Aborting... ");
  if (!o.labels && o.to_printer) {
    PrintStream& out = ctx.printer.out();
    out.end();
    out.text(" Aborted Report...").end();
    out.text(page_end());
  }
  end_run_jobs(ctx);
  ctx.label_device.close();
}

}  // namespace till::reports
