// The invoice's print statements, in the order the printer receives them. Every
// amount is rounded only by its picture: the sums stay unrounded in single precision,
// because posting takes them as they are.
#include "station/invoice_print.h"

#include <cmath>
#include <utility>
#include <vector>

#include "basic/money.h"
#include "basic/numtext.h"
#include "foundation/chain.h"
#include "platform/device.h"
#include "station/inventory_lookup.h"
#include "station/invoice_form.h"
#include "station/locations.h"
#include "station/posting.h"
#include "station/sale_commit.h"
#include "station/sale_plan.h"
#include "station/shop_day.h"

namespace till::station {

namespace {

int first_code(std::string_view s) {
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

PictureValue num(float v) {
  return PictureValue{static_cast<double>(v)};
}
PictureValue txt(const std::string& s) {
  return PictureValue{s};
}

std::string footer_pair(const ProgramConfig& c, int n) {
  switch (n) {
    case 1:
      return c.footer_1a + c.footer_1b;
    case 2:
      return c.footer_2a + c.footer_2b;
    case 3:
      return c.footer_3a + c.footer_3b;
    default:
      return c.footer_4a + c.footer_4b;
  }
}

void print_bill_to(PrintStream& out, const InvoiceJob& job, const ProgramConfig& c,
                   const SharedState& state) {
  const OrderHeader& h = job.order.header;
  if (billed_to_order_name(state)) {
    out.text(c.pitch_12_5).end();
    out.tab(5).text(cash_customer_name(h)).end();
    out.tab(5).text(h.address_1).end();
    out.tab(5).text(h.address_2).end();
    out.lf(1).end();
    return;
  }
  const CustomerRecord& cu = job.customer;
  out.text(c.pitch_12_5).tab(5).text(cu.company_name).tab(58).text(cu.ship_name).end();
  if (first_code(cu.contact_name) > 32) out.tab(5).text(cu.contact_name).end();
  out.tab(5).text(cu.street_address).tab(58).text(cu.ship_address).end();
  out.tab(5).text(printed_city_line(cu.city, cu.state_zip)).tab(58);
  out.text(printed_city_line(cu.ship_city, cu.ship_state_zip)).end();
  out.tab(5).text(h.contact).end();
  // Without a contact line the block keeps its height.
  if (first_code(cu.contact_name) < 33) out.end();
}

void print_order_data(PrintStream& out, const InvoiceJob& job, const ProgramConfig& c,
                      const SharedState& state) {
  const OrderHeader& h = job.order.header;
  out.text(c.pitch_17).text(" ").text(h.po_number).tab(28).text(state.payment_type).text(" ");
  out.text(state.credit_label);
  if (state.caller_id != "SOLD") {
    out.tab(64)
        .text("Credit-Invoice")
        .number(static_cast<float>(job.credit.credited_invoice_number));
  }
  const int customer_number = state.customer_record < 1 ? 999 : state.customer_record + 999;
  out.tab(95).number(static_cast<float>(customer_number)).text(std::string(11, ' '));
  out.number(state.order_number).tab(125).text(h.parcels).tab(143).text(state.salesperson_code);
  out.end();
}

void print_card_data(PrintStream& out, const ProgramConfig& c, const SharedState& state) {
  if (state.card_type.empty()) {
    out.lf(4).end();
    return;
  }
  const std::string& card = state.card_number;
  const size_t dbl = card.find("  ");
  const std::string number = dbl == std::string::npos ? card.substr(0, 19) : card.substr(0, dbl);
  const std::string privacy =
      "    Privacy: " + (number.size() > 4 ? number.substr(number.size() - 4) : number);
  const std::string& exp = state.card_expiry;
  out.end();
  out.end();
  out.tab(27)
      .text(exp.substr(0, 2))
      .text("/")
      .text(exp.size() > 2 ? exp.substr(exp.size() - 2) : exp);
  out.tab(62).text(state.authorization_reply);
  if (c.print_privacy_line) out.tab(99).text(privacy);
  out.end();
  out.lf(1).end();
}

// A labour or sublet line: a comment when it has neither quantity nor price, hours when
// it has a quantity, otherwise a fixed amount.
void print_labor_line(PrintStream& out, const OrderLine& ln, const ProgramConfig& c, float e) {
  const float q = ln.quantity;
  const float p = ln.unit_price;
  if (q == 0 && p == 0) {
    out.text(c.pitch_17).picture(c.comment_line_format, {txt(ln.description)}).end();
    return;
  }
  if (q != 0) {
    out.text(c.pitch_17);
    out.picture(c.hours_line_format,
                {num(q), txt(ln.part_number), txt(ln.description), num(p), num(e)});
  } else {
    out.text(c.pitch_17).picture(c.amount_line_format, {txt(ln.description), num(p), num(p)});
  }
  out.end();
}

// A part's line, after the line of the number it superseded.
void print_part_line(PrintStream& out, InvoiceJob& job, const OrderLine& ln,
                     const ProgramConfig& c, float e) {
  if (!ln.serial_number.empty() && first_code(ln.superseded_from) > 32) {
    out.text(c.pitch_17).tab(44).text(ln.superseded_from).text("  Superseded to> ");
    out.text(ln.part_number).end();
    job.rows += 1;
  }
  out.text(c.pitch_17);
  out.picture(c.invoice_line_format,
              {num(ln.quantity), txt(ln.part_number), txt(ln.description), txt(ln.serial_number),
               txt(ln.unit), num(ln.unit_price), num(e)});
  out.end();
}

// One line of the line loop, as the sale's figures say; false when the line is not
// printed and counts no row.
bool print_line(PrintStream& out, InvoiceJob& job, const OrderLine& ln, const LineFigures& f,
                const ProgramConfig& c) {
  if (f.skipped) return false;
  if (job.new_invoice_copy_1() && f.gives_back_row) job.rows -= 1;
  if (f.sales_tax) return false;
  if (ln.is_labor() || ln.is_sublet()) {
    print_labor_line(out, ln, c, f.amount);
  } else if (f.held_by_shipping) {
    if (job.copy != 1) out.end();
  } else if (!rtrim(ln.description).empty() && !ln.is_freight() && ln.quantity == 0) {
    out.text(c.pitch_17).tab(50).text(ln.description).end();
  } else {
    print_part_line(out, job, ln, c, f.amount);
  }
  job.rows += 1;
  return true;
}

void print_lines(PrintStream& out, InvoiceJob& job, const ProgramConfig& c,
                 InvoiceEffects& effects) {
  effects.show_invoicing();
  const size_t count = job.order.lines.size();
  for (size_t i = 0; i < count; ++i) {
    if (!print_line(out, job, job.order.lines[i], job.figures.at(i), c)) continue;
    const bool last = i + 1 == count;
    // Twenty-five lines with one note fit the page exactly: no empty page 2 for them.
    if (count == 25 && job.rows == 26 && last) break;
    if (job.rows >= 26) {
      job.continuation = true;
      out.lf(job.rows == 26 ? 17 : 16).end();
      if (c.invoice_form_style == 0) draw_form(out, c, job.company_name);
      start_job_page(job, c, effects);
      print_page_header(out, job, c);
      job.continuation = false;
      job.rows = 0;
    }
  }
}

}  // namespace

void start_job_page(InvoiceJob& job, const ProgramConfig& config, InvoiceEffects& effects) {
  const std::string time = effects.time_text();
  job.company_name = config.company_name;
  if (first_code(config.alternate_company_name) > 64 && job.customer.price_level > "A")
    job.company_name = config.alternate_company_name;
  job.time_field = config.print_time_on_invoice ? time : " ";
}

void print_page_header(PrintStream& out, const InvoiceJob& job, const ProgramConfig& c) {
  const SharedState& state = job.state;
  const float invoice = static_cast<float>(job.invoice_number);
  if (c.print_company_heading) {
    // The tab to column 1 after the escape bytes starts the name on a line of its own.
    out.text(c.italic_on).text(c.pitch_7).tab(1).text(job.company_name).tab(47).number(invoice);
    out.end();
    out.text(c.pitch_12_5).text(c.company_street).tab(92).text(c.business_date).end();
    out.text(c.company_city).text(c.company_state_zip).tab(87).text(job.time_field).end();
    out.text(c.company_phone).end();
    out.text(c.heading_line).text(c.italic_off).lf(1).end();
  } else {
    out.end();
    out.text(c.italic_on).text(c.pitch_7).tab(55).number(invoice).end();
    out.text(c.pitch_12_5).tab(89).text(c.business_date).end();
    out.text(c.pitch_12_5).tab(90).text(job.time_field).end();
    out.text(c.italic_off).lf(2).end();
  }
  print_bill_to(out, job, c, state);
  out.text(c.italic_off).lf(2).end();
  print_order_data(out, job, c, state);
  print_card_data(out, c, state);
}

namespace {

// The invoice messages and the blocks of the foot beside the footer texts: taxable,
// labour, sales tax and shipping.
void print_foot_blocks(PrintStream& out, const InvoiceJob& job, const ProgramConfig& c) {
  const InvoiceTotals& t = job.totals;
  const float tax = job.order.header.tax;
  const std::string& total_pic = c.amount_format;
  out.end();
  out.text(c.pitch_12_5).tab(34).text(c.invoice_message_1).end();
  out.end();
  out.text(c.pitch_12_5).tab(34).text(c.invoice_message_2).end();
  out.end();
  out.text(c.pitch_17).text(" ").text(footer_pair(c, 1)).tab(123).text("  Taxable  ");
  out.picture(total_pic, {num(t.taxable)}).end();
  out.text(c.pitch_17).text(" ").text(footer_pair(c, 2)).tab(123).text("    Labor  ");
  out.picture(total_pic, {num(t.labor_block)}).end();

  out.text(c.pitch_17).text(" ").text(footer_pair(c, 3)).tab(123).text("Sales-Tax  ");
  out.picture(total_pic, {num(tax)}).end();

  out.text(c.pitch_17).text(" ").text(footer_pair(c, 4)).tab(124).text("Shipping  ");
  out.picture(total_pic, {num(-held_shipping(job))}).end();
}

// The discount, when there is one, and the total where the form style puts it.
void print_total_lines(PrintStream& out, const InvoiceTotals& t, const ProgramConfig& c) {
  const std::string& total_pic = c.amount_format;
  if (t.discount != 0) {
    out.text(c.pitch_17).tab(124).text("Discount  ").picture(total_pic, {num(t.discount)}).end();
  } else {
    out.end();
  }
  out.text(c.pitch_17).text(c.italic_on).text(" ").text(c.italic_off);
  if (c.invoice_form_style == 0) {
    out.text(c.pitch_17).tab(143).text("TOTAL  ").picture(total_pic, {num(t.total)}).end();
  } else if (c.invoice_form_style == 2) {
    out.text(c.pitch_17).tab(150).picture(total_pic, {num(t.total)}).end();
  }
}

// The station line at the foot of the page, with the name of copy k and the total again.
void print_station_line(PrintStream& out, const InvoiceTotals& t, int k, const ProgramConfig& c,
                        const SharedState& state) {
  // A top offset moves the line up by half of it.
  double y = 3135;
  if (c.top_offset > 1) y = round_half_even(3135.0 - c.top_offset * 0.5);
  out.text(esc("*p")).text(str_single(static_cast<float>(y))).text("Y");
  out.text(c.pitch_17).text("  Station:").text(state.station_id).text("     (P.O.S)");
  static constexpr const char* kLabels[] = {"  (ORIGINAL)", "(CUSTOMER COPY)", " (FILE COPY)",
                                            "(PACKING LIST)", " (AUXILLIARY)"};
  if (k >= 1 && k <= 5) out.tab(78).text(kLabels[k - 1]);
  out.tab(138).text(c.italic_on).text(c.pitch_10_5).text("THANK YOU!");
  out.text(c.pitch_17).text(footer_pair(c, 4)).tab(126).text(c.pitch_17);
  out.picture(c.amount_format, {num(t.total)}).end();
  out.text(c.pitch_10_5).lf(3).end();
}

}  // namespace

void print_totals(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& c) {
  const int r = 28 - job.rows;
  if (r > 0) out.lf(r);
  print_foot_blocks(out, job, c);
  print_total_lines(out, job.totals, c);
  print_station_line(out, job.totals, k, c, job.state);
}

void print_copy(PrintStream& out, InvoiceJob& job, int k, const ProgramConfig& config,
                InvoiceEffects& effects) {
  job.copy = k;
  printer_setup(out, config);
  job.rows = 0;
  if (config.invoice_form_style == 0) draw_form(out, config, job.company_name);
  print_page_header(out, job, config);
  print_lines(out, job, config, effects);
  print_totals(out, job, k, config);
}

bool card_total_differs(const Sale& sale) {
  const float card = sale.credit.card_amount;
  return !sale.state.card_type.empty() && card != 0 &&
         std::floor(sale.totals.total) != std::floor(card);
}

}  // namespace till::station

// ---- The job at the station ----------------------------------------------------------

namespace till::station {

namespace {

// What printing shows on the screen.
class StationEffects final : public InvoiceEffects {
 public:
  explicit StationEffects(StationContext& ctx) : ctx_(ctx) {}

  void show_invoicing() override {
    Screen& s = ctx_.screen;
    s.move_cursor(17, 30);
    s.print(std::string(25, ' '));
    s.at(17, 31, 10, " Invoicing... ");
    s.screen_function(5);
  }
  std::string time_text() override { return make_time_text(ctx_.clock); }

 private:
  StationContext& ctx_;
};

// The card amount and the total differ in whole units: the warning, and one key, once for
// every copy printed (each copy's totals are where it stood).
void show_card_warnings(StationContext& ctx, const InvoiceJob& job) {
  if (!card_total_differs(job)) return;
  for (int k = 1; k <= ctx.config.invoice_copies; ++k) {
    Screen& s = ctx.screen;
    s.screen_function(7);
    s.move_cursor(8, 1);
    s.screen_function(3);
    s.move_cursor(9, 13);
    s.error_tone();
    s.at(9, 13, 10, "Warning!");
    s.screen_function(6);
    s.print(" Credit Card Total Doesn't Match Invoice Total ");
    s.at(11, 25, format_using(ctx.config.two_amounts_format,
                              {double(job.credit.card_amount), double(job.totals.total)}));
    s.at(13, 34, 7, "Press Any Key ");
    ctx.input.read_key();
    for (int row : {9, 11, 13}) {
      s.move_cursor(row, 1);
      s.screen_function(2);
    }
  }
}

// The printer given up (Ctrl+Z at its line): what became of the sale, said on the printer
// line's row in its colours, and a key: "Invoice N", then `what`, then `then`.
void show_printout_given_up(StationContext& ctx, int invoice_number, std::string_view what,
                            std::string_view then) {
  Screen& s = ctx.screen;
  s.error_tone();
  s.at(25, 2, 7, std::string(78, ' '));
  s.at(25, 11, 6, "Invoice");
  s.screen_function(7);
  s.print_number(invoice_number);
  s.screen_function(10);
  s.print(what);
  s.screen_function(6);
  s.print(then);
  s.screen_function(7);
  s.wait_key();
  s.at(25, 2, std::string(78, ' '));
}

// After the card was charged: the sale has been posted all the same, and the reprint
// prompt follows.
void show_posted_not_printed(StationContext& ctx, int invoice_number) {
  show_printout_given_up(ctx, invoice_number, "Is Posted But Not Printed  ",
                         "Reprint It, Press any key ");
}

// Before anything paid: nothing of the sale was posted and its number is void; the station
// then leaves for the main menu.
void show_void_not_posted(StationContext& ctx, int invoice_number) {
  show_printout_given_up(ctx, invoice_number, "Is Void, Nothing Was Posted  ", "Press any key ");
}

// The job as the printer log names it.
std::string job_name(const InvoiceJob& job) {
  const std::string number = std::to_string(job.invoice_number);
  const std::string kind = job.state.caller_id == "SOLD" ? "invoice " : "credit memo ";
  return (job.reprint ? "reprint of " : "") + kind + number;
}

// Every copy of the job, as one print job's bytes.
std::string all_copies(StationContext& ctx, InvoiceJob& job, InvoiceEffects& effects) {
  const ProgramConfig& config = ctx.config;
  MemorySink printout;
  PrintStream out(printout);
  if (!job.reprint) printer_setup(out, config);
  start_job_page(job, config, effects);
  for (int k = 1; k <= config.invoice_copies; ++k) print_copy(out, job, k, config, effects);
  return printout.data;
}

}  // namespace

std::string invoice_device_name(const ProgramConfig& config) {
  std::string device = config.invoice_printer;
  if (device.compare(0, 3, "COM") == 0) device += "9600,N,8,1,LF";
  return device;
}

void send_to_printer(StationContext& ctx, const std::string& bytes, std::string_view what) {
  ctx.step(file_no::printer, tag::printer_job);
  ctx.printer.send_job(bytes, loc::printer_job, what);
}

void total_printed_invoice(StationContext& ctx, InvoiceJob& job) {
  std::map<int64_t, InventoryRecord> parts;
  work_out_sale(ctx, job, parts);
  job.part_locks.clear();
  show_card_warnings(ctx, job);
}

void print_invoice(StationContext& ctx, InvoiceJob& job) {
  StationEffects effects(ctx);
  if (job.reprint) {
    const std::string bytes = all_copies(ctx, job, effects);
    show_card_warnings(ctx, job);
    send_to_printer(ctx, bytes, job_name(job));
    return;
  }
  // A new invoice. The sale is worked out first, with no shop-wide lock; its intent goes
  // into the side file; its number is taken under daily sales record 1 for a moment, and
  // from then on the sale will be on file whatever happens to this station. The printout
  // is sent with no shop-wide lock held, and then the sale is written, under the lock for
  // a moment again. A printout given up with Ctrl+Z leaves its number void, unless the
  // card has been charged: that money has moved, and the sale is written all the same.
  std::map<int64_t, InventoryRecord> parts;
  work_out_sale(ctx, job, parts);
  SaleCommit commit(ctx, job, parts);
  commit.write_intent();
  commit.take_number();
  job.leave_hold.release();
  const std::string bytes = all_copies(ctx, job, effects);
  show_card_warnings(ctx, job);
  keep_invoice_copy(ctx, job, bytes);
  const SharedState before_printer = ctx.state;
  bool printed = true;
  try {
    send_to_printer(ctx, bytes, job_name(job));
  } catch (const ChainTo&) {
    if (!job.card_charged) {
      const SharedState leaving = ctx.state;
      commit.void_number("printout given up at the printer");
      ctx.state = leaving;
      show_void_not_posted(ctx, job.invoice_number);
      throw;
    }
    // The customer has paid and has no invoice yet, and the reprint prompt is the only
    // place it can be printed: the station goes on to it as after a printed sale,
    // instead of leaving, and the way out's changes to the shared state are undone.
    printed = false;
    ctx.state = before_printer;
  }
  commit.write();
  if (!printed) show_posted_not_printed(ctx, job.invoice_number);
  show_invoice_total(ctx, job);
}

}  // namespace till::station
