// Posting runs once per invoice, after the last copy has been built, with daily sales
// record 1 still locked from the start of the print job: that lock keeps the other
// stations out of the invoice numbering. Every step locks and reads its records in its
// turn and changes them through the sale's plan: the changes are images in the plan
// until the whole sale is known, and a record with an image stays locked until the plan
// has been applied. An error before that leaves no trace in the files.
#include "station/posting.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "basic/money.h"
#include "basic/numtext.h"
#include "basic/picture.h"
#include "records/station_files.h"
#include "station/locations.h"
#include "station/sale_commit.h"
#include "station/shop_day.h"

namespace till::station {

namespace {

bool begins(std::string_view s, std::string_view p) {
  return s.starts_with(p);
}

bool customer_sale(const SharedState& state) {
  return state.customer_record >= 1;
}

int16_t customer_number(const SharedState& state) {
  return static_cast<int16_t>(state.customer_record + 999);
}

// A refund or a credit paid back on a card is settled at once whatever the terms say.
bool settled_by_label(const SharedState& state) {
  const std::string label = rtrim(state.credit_label);
  return label.ends_with("CREDIT>") || begins(label, "<CASH-REFUND>");
}

// The tax charged: Xr counts as taxable only when tax was charged.
float charged_taxable(const InvoiceJob& job) {
  return job.order.header.tax != 0 ? job.totals.taxable_rounded : 0.0f;
}

std::string order_number_text(float order_number) {
  return ltrim(str_single(order_number));
}

void copy_into(Bytes out, ConstBytes in) {
  std::copy(in.begin(), in.end(), out.begin());
}

// An account number names an account when it holds something besides blanks and NULs.
bool names_an_account(std::string_view account) {
  return account.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos;
}

}  // namespace

// ---- The record fills ---------------------------------------------------------------

std::string history_customer_name(const InvoiceJob& job, const SharedState& state) {
  return billed_to_order_name(state) ? cash_customer_name(job.order.header)
                                     : job.customer.company_name;
}

void fill_history_line(HistoryRecord& rec, const InvoiceJob& job, const OrderLine& line,
                       const SharedState& state, const std::string& today) {
  rec.set_part_number(line.part_number);
  rec.set_quantity(line.quantity);
  rec.set_customer_name(history_customer_name(job, state));
  if (!line.is_freight()) rec.set_history_code(job.last_history_code);
  const bool negate = begins(line.part_number, "DISCOUNT") || line.quantity < 0;
  rec.set_unit_price(negate ? -line.unit_price : line.unit_price);
  rec.set_sale_date(today);
  rec.set_invoice_number(static_cast<int16_t>(job.invoice_number));
  rec.set_customer_number(customer_number(state));
  rec.set_description(line.description);
  rec.set_terms(state.payment_type);
  rec.set_salesperson(line.salesperson);
  float tax_mark = line.taxable_mark != 0 ? -1.0f : 0.0f;
  if (job.credit.carried_tax != 0) tax_mark = -job.credit.carried_tax;
  rec.set_tax_mark(tax_mark);
  if (line.is_freight()) rec.set_freight_amount(line.unit_price);
  rec.set_unit_cost(line.unit_cost);
  // A labour or sublet line carries its amount in its own total, which is how a credit
  // memo made from the history knows the line again; a line of no amount carries -1.
  const float amount = line.quantity != 0 ? line.quantity * line.unit_price : line.unit_price;
  const float kind_total = amount != 0 ? amount : -1.0f;
  if (line.is_labor()) rec.set_labor_total(kind_total);
  if (line.is_sublet()) rec.set_sublet_total(kind_total);
}

void fill_history_summary(HistoryRecord& rec, const InvoiceJob& job, const SharedState& state,
                          const std::string& today) {
  const InvoiceTotals& t = job.totals;
  const float tax = job.order.header.tax;
  rec.set_part_number("SALES-TAX");
  rec.set_quantity(state.caller_id == "TURNPIKE" ? -1.0f : 1.0f);
  rec.set_customer_name(history_customer_name(job, state));
  rec.set_unit_price(tax);
  rec.set_sale_date(today);
  rec.set_invoice_number(static_cast<int16_t>(job.invoice_number));
  rec.set_customer_number(customer_number(state));
  rec.set_description("SALES-TAX");
  rec.set_terms(state.payment_type);
  rec.set_salesperson(state.salesperson_code);
  rec.set_tax_mark(tax);
  // The shipping charged, with or without a freight line: a credit memo takes it back.
  rec.set_freight_amount(job.order.header.shipping);
  rec.set_invoice_total(t.total);
  // An invoice report record stands for the whole sale, so its unit cost names no line:
  // it is written as 0.
  rec.set_unit_cost(0);
  rec.set_labor_total(t.labor);
  rec.set_sublet_total(t.sublet);
}

void fill_invoice_report(InvoiceReportRecord& rec, const InvoiceJob& job, const SharedState& state,
                         const std::string& today) {
  const InvoiceTotals& t = job.totals;
  const OrderCosts& costs = job.order.costs;
  rec.set_invoice_number(static_cast<int16_t>(job.invoice_number));
  rec.set_invoice_date(today);
  rec.set_invoice_total(t.total);
  rec.set_sublet_total(t.sublet);
  rec.set_customer_number(customer_number(state));
  rec.set_salesperson(state.salesperson_code);
  rec.set_terms(state.payment_type.substr(0, 8));
  rec.set_inventory_cost(costs.inventory_cost);
  rec.set_merchandise_amount(costs.merchandise_amount);
  rec.set_reserved_47(0);
  rec.set_cost_total(t.cost);
  rec.set_tax(job.order.header.tax);
  rec.set_freight_total(t.freight);
  rec.set_labor_cost(costs.labor_cost);
  rec.set_sublet_cost(costs.sublet_cost);
  rec.set_labor_total(t.labor);
  if (state.payment_type == "CASHIERS" || state.payment_type == "COD") rec.set_cod_amount(t.total);
  rec.set_customer_code(job.customer.invoice_code);
  rec.set_entry_code(state.entry_code);
  rec.set_taxable_amount(charged_taxable(job));
}

void fill_aging(AgingRecord& rec, const InvoiceJob& job, const SharedState& state,
                const std::string& today) {
  // A value that does not fit its field (a customer number past 32767, an amount too
  // large for a single) leaves that one field as it was; the rest of the record is filled.
  auto fill = [](const std::function<void()>& set) {
    try {
      set();
    } catch (const BasicError& e) {
      if (e.code() != err::kOverflow) throw;
    }
  };
  const float total = job.totals.total;
  const int number = state.customer_record + 999;
  fill([&] { rec.set_invoice_number(static_cast<int16_t>(job.invoice_number)); });
  fill([&] {
    if (number > 32767) throw BasicError(err::kOverflow);
    rec.set_customer_number(static_cast<int16_t>(number));
  });
  fill([&] { rec.set_amount(total); });
  rec.set_invoice_date(today);
  rec.set_terms(total < 0 ? std::string("NET-1") : state.payment_type);
  const bool paid_now = (state.paid_at_sale && !state.credit_invoice) || settled_by_label(state);
  rec.set_paid_date(paid_now ? today : std::string(" "));
  fill([&] { rec.set_amount_paid(0); });
  rec.set_order_number(order_number_text(state.order_number));
  rec.set_po_number(job.order.header.po_number);
}

float untaxed_sales(const InvoiceJob& job, float taxable) {
  // Every good the invoice prints stands in its Taxable line, marked taxable or not; a
  // sale that charged no tax sold all of them without tax.
  const float goods = job.order.header.tax == 0 ? taxable : 0.0f;
  return goods + job.totals.discount;
}

float booked_freight(const InvoiceJob& job, const SharedState& state) {
  return -held_shipping(job, state);
}

void post_to_daily(DailySalesRecord& rec, const InvoiceJob& job, const SharedState& state,
                   const SaleFacts& facts) {
  const InvoiceTotals& t = job.totals;
  const bool credit = state.credit_invoice;
  const bool paid = state.paid_at_sale;
  const double total = t.total;

  if (credit || !paid) rec.set_charge_sales(round_cents_double(rec.charge_sales()) + total);
  const double cash = round_cents_double(rec.cash_sales());
  if (!credit && paid) rec.set_cash_sales(round_cents_double(cash + total));
  if (credit) {
    rec.set_cash_sales(cash + total);
    rec.set_credit_total(round_cents_double(round_cents_double(rec.credit_total()) + total));
  }

  if (!credit) {
    // The categories are the parts the invoice total is made of, each counted once: the
    // printed Taxable (when tax was charged), the goods sold without tax with the
    // discount, the labour, the sublet labour, the shipping and the tax.
    const float tax = job.order.header.tax;
    const float taxable = tax != 0 ? t.taxable_rounded : 0.0f;
    const float untaxed = untaxed_sales(job, t.taxable_rounded);
    rec.set_taxable_sales(round_cents_double(round_cents_double(rec.taxable_sales()) + taxable));
    if (facts.in_state) {
      rec.set_instate_nontaxable(
          round_cents_double(round_cents_double(rec.instate_nontaxable()) + untaxed));
    } else {
      rec.set_outstate_sales(round_cents_double(round_cents_double(rec.outstate_sales()) + untaxed));
    }
    rec.set_tax_collected(round_cents(rec.tax_collected() + tax));
    const float gross = static_cast<float>(rec.gross_lines() + t.all_lines);
    rec.set_gross_lines(round_cents(gross));
    rec.set_labor_sales(round_cents_double(rec.labor_sales() + t.labor));
    rec.set_sublet_labor_sales(round_cents_double(rec.sublet_labor_sales() + t.sublet));
    rec.set_freight_sales(round_cents_double(rec.freight_sales() + booked_freight(job, state)));
    rec.set_cost_total(round_cents_double(rec.cost_total() + t.cost));
  }

  rec.set_day_date(facts.today);
  rec.set_last_operator(
      state.salesperson_code.substr(0, std::min<size_t>(2, state.salesperson_code.size())));
  rec.set_invoice_count(static_cast<int16_t>(rec.invoice_count() + 1));
}

std::vector<JournalEntry> journal_entries(const InvoiceJob& job, const SharedState& state,
                                          const SaleFacts& facts) {
  const InvoiceTotals& t = job.totals;
  const float tax = job.order.header.tax;
  // The journal takes X as the lines summed it, not the rounded amount the day's totals
  // and the report keep: its credits then add up to the gross sale debited, which holds
  // X unrounded.
  const float taxable = t.taxable;
  namespace g = gl_category;
  std::vector<JournalEntry> out;
  auto credit = [&](int category, const char* description, float amount) {
    if (amount != 0) out.push_back({category, description, 0, amount});
  };
  out.push_back({g::kGrossSale, "GROSS SALE", t.total, 0});
  if (tax != 0) credit(g::kSalesTaxable, "SALES-TAXABLE", taxable);
  credit(g::kSalesTax, "SALES TAX", tax);
  const float untaxed = untaxed_sales(job, taxable);
  if (facts.in_state)
    credit(g::kSalesResale, "SALES-RESALE", untaxed);
  else
    credit(g::kSalesOutOfState, "SALES-OUT OF STATE", untaxed);
  credit(g::kLabor, "LABOR", t.labor);
  credit(g::kSubLabor, "SUB-LABOR", t.sublet);
  credit(g::kFreightOut, "FREIGHT-OUT", booked_freight(job, state));
  const float cost = job.order.costs.inventory_cost;
  if (cost != 0) {
    out.push_back({g::kCostOfGoods, "COST-OF-GOODS", cost, 0});
    out.push_back({g::kInventory, "INVENTORY", 0, cost});
  }
  return out;
}

bool sale_is_in_state(const InvoiceJob& job, const SharedState& state,
                      const ProgramConfig& config) {
  if (!customer_sale(state)) return true;
  return job.customer.state_zip.substr(0, 2) == config.company_state_zip.substr(0, 2);
}

double cash_change(double received, float total) {
  return round_cents_double(received - double(total));
}

std::string journal_amount_text(float v) {
  return str_single(v).substr(0, 10);
}

// ---- The station's steps ------------------------------------------------------------

namespace {

void post_customer(StationContext& ctx, SalePlan& sale, InvoiceJob& job) {
  SharedState& st = ctx.state;
  if (!customer_sale(st)) return;
  CustomerRecord& cu = job.customer;
  const float total = job.totals.total;
  if (!st.credit_invoice) cu.ytd_sales += total;
  if (st.credit_invoice || (!st.paid_at_sale && !settled_by_label(st))) cu.account_balance -= total;
  const std::string& d = ctx.config.business_date;
  cu.last_sale_date = d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2) + "  ";
  cu.last_invoice_number = static_cast<int16_t>(job.invoice_number);
  if (st.customer_record > 1) {
    // The record has been locked since the order was loaded; the lock goes with the plan.
    RecordFile& f = sale.file(file_no::customer);
    std::array<uint8_t, kCustomerRecordLength> bytes{};
    encode_customer(cu, bytes);
    ctx.step(file_no::customer, "{Q}");
    ctx.trap.attempt(loc::customer_write, [&] { f.write(st.customer_record, bytes); });
  }
}

void post_aging(StationContext& ctx, SalePlan& sale, const InvoiceJob& job, StationSteps& steps) {
  const SharedState& st = ctx.state;
  if (!customer_sale(st)) return;
  const AppendPlan plan{AgingHeader::F::next_record, file_no::aging, "{R}", "{R}", "{S}"};
  append_record(
      sale.file(file_no::aging), steps, plan,
      [&](Bytes bytes, int64_t) {
        AgingRecord rec(bytes);
        fill_aging(rec, job, st, ctx.config.business_date);
        copy_into(bytes, rec.raw);
      },
      [&](Bytes header) {
        if (st.paid_at_sale) return;
        const double stored = field_double(header, AgingHeader::F::receivables_total);
        set_field_double(header, AgingHeader::F::receivables_total,
                         round_cents_double(stored) + job.totals.total);
      });
}

void draw_total_box(StationContext& ctx, float total) {
  Screen& s = ctx.screen;
  s.screen_function(7);
  s.move_cursor(8, 1);
  s.screen_function(3);
  auto row = [&](int r, uint8_t left, uint8_t fill, uint8_t right, int fill_fg, int right_fg) {
    s.set_colour(0, 7);
    s.move_cursor(r, 17);
    s.print(std::string(1, char(left)));
    s.set_colour(fill_fg, 7);
    s.print(std::string(45, char(fill)));
    s.set_colour(right_fg, 7);
    s.print(std::string(1, char(right)));
  };
  row(12, 201, 205, 184, 0, 15);
  for (int r = 13; r <= 17; ++r) row(r, 186, 219, 179, 7, 15);
  row(18, 211, 196, 217, 15, 15);
  s.at(13, 26, 4, "Invoice Total> ");
  s.screen_function(5);
  s.print(format_using(ctx.config.plain_amount_format, {double(total)}));
}

void take_cash(StationContext& ctx, float total) {
  if (ctx.state.payment_type != "CASH-SALE" || !(total > 0 && total < 9999)) return;
  Screen& s = ctx.screen;
  for (;;) {
    s.at(14, 25, 5, std::string(30, ' '));
    s.at(14, 19, 4, "Recv'd from Customer> ");
    s.screen_function(5);
    ctx.input.line(CharClass::figures, 8);
    const double amount = ctx.input.entry_value;
    if (amount > 9999) return;
    s.at(14, 41, format_using(ctx.config.plain_amount_format, {amount}));
    // Short by as little as a cent is asked again; the change is worked out to the cent
    // first, so exact cash gives 0.00 whatever hair the single's rounding leaves.
    const double change = cash_change(amount, total);
    if (change < 0) continue;
    s.at(15, 41, 13, format_using(ctx.config.plain_amount_format, {change}));
    s.at(15, 51, " <Cash-Back ");
    s.screen_function(5);
    return;
  }
}

void post_report(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                 StationSteps& steps) {
  const AppendPlan plan{InvoiceReportHeader::F::next_record, file_no::invoice_report, "{T}", "{T}"};
  append_record(sale.file(file_no::invoice_report), steps, plan, [&](Bytes bytes, int64_t) {
    InvoiceReportRecord rec(bytes);
    fill_invoice_report(rec, job, ctx.state, ctx.config.business_date);
    copy_into(bytes, rec.raw);
  });
}

void post_daily(StationContext& ctx, SalePlan& sale, const InvoiceJob& job, StationSteps& steps,
                const SaleFacts& facts) {
  RecordFile& f = sale.file(file_no::sales);
  SalesHeader header;
  steps.run(file_no::sales, "{Z}", [&] { f.read(1, header.bytes()); });
  int64_t r =
      std::max<int64_t>(2, static_cast<int64_t>(round_half_even(header.current_day_record())));
  r = std::max<int64_t>(2, r - 2);
  DailySalesRecord rec;
  StepLock lock;
  for (;; ++r) {
    lock = StepLock(f, steps, file_no::sales, "{Z}", r);
    steps.run(file_no::sales, "{Z}", [&] { f.read(r, rec.bytes()); });
    if (val(rec.day_date()) == 0 || rec.day_date() == facts.today) break;
    lock.release();
  }
  post_to_daily(rec, job, ctx.state, facts);
  steps.run(file_no::sales, "{Z}", [&] { f.write(r, rec.bytes()); });
  lock.release();
  steps.run(file_no::sales, "{AA}", [&] { f.read(1, header.bytes()); });
  header.set_current_day_record(static_cast<double>(r));
  steps.run(file_no::sales, "{AA}", [&] { f.write(1, header.bytes()); });
}

struct JournalWriter {
  StationContext& ctx;
  SalePlan& sale;
  StationSteps& steps;
  std::string name;
  std::string reference;
  std::string last_table_account;  // of the posting-table record read last

  void entry(int category, const std::string& description, float debit, float credit) {
    // A category past the end of the posting table has no entry, and a blank one (or
    // the zero bytes of a gap in the file) names no account: the entry is dropped, and
    // an account is never invented from them.
    RecordFile& table_file = ctx.files[file_no::gl_table];
    int64_t table_records = 0;
    steps.run(file_no::gl_table, "{T1}", [&] { table_records = table_file.record_count(); });
    if (category > table_records) return;
    GlTableRecord table;
    steps.run(file_no::gl_table, "{T1}", [&] { table_file.read(category, table.bytes()); });
    const std::string account = table.account_number();
    last_table_account = account;
    if (!names_an_account(account)) return;
    // Only the accounts on file count: a count in record 1 past the file's last record
    // reaches nothing.
    RecordFile& gl = ctx.files[file_no::gl];
    int64_t gl_records = 0;
    steps.run(file_no::gl, "{T1}", [&] { gl_records = gl.record_count(); });
    const int64_t end = std::min<int64_t>(ctx.startup.gl_account_count, gl_records + 1);
    bool known = false;
    GlAccountRecord acc;
    for (int64_t n = 2; n < end && !known; ++n) {
      steps.run(file_no::gl, "{T1}", [&] { gl.read(n, acc.bytes()); });
      known = acc.account_number() == account;
    }
    if (!known) return;  // an account missing from the account file drops the entry
    const AppendPlan plan{JournalHeader::F::next_record, file_no::journal, "{T1}", "{T1}"};
    append_record(sale.file(file_no::journal), steps, plan, [&](Bytes bytes, int64_t) {
      JournalRecord rec(bytes);
      rec.set_account_number(account);
      rec.set_name(name);
      rec.set_description(description);
      rec.set_debit_text(journal_amount_text(debit));
      rec.set_credit_text(journal_amount_text(credit));
      rec.set_entry_date(ctx.config.business_date);
      rec.set_period(static_cast<int16_t>(ctx.config.current_period));
      rec.set_source("POS");
      rec.set_reference(reference);
      copy_into(bytes, rec.raw);
    });
  }
};

std::string post_journal(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                         StationSteps& steps, const SaleFacts& facts) {
  if (!ctx.config.post_to_journal) return {};
  const SharedState& st = ctx.state;
  JournalWriter w{ctx,
                  sale,
                  steps,
                  billed_to_order_name(st) ? "CASH-CUSTOMER" : job.customer.company_name,
                  str_single(static_cast<float>(job.invoice_number)),
                  {}};
  for (const JournalEntry& e : journal_entries(job, st, facts))
    w.entry(e.category, e.description, e.debit, e.credit);
  return w.last_table_account;
}

void post_summary(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                  StationSteps& steps) {
  RecordFile& f = sale.file(file_no::history);
  const AppendPlan plan{HistoryHeader::F::next_record, file_no::history, "{h1}", "{h1}", "{h2}"};
  append_record(f, steps, plan, [&](Bytes bytes, int64_t) {
    if (ctx.state.caller_id == "TURNPIKE" && job.credit.credited_summary_record >= 2) {
      const int64_t credited = job.credit.credited_summary_record;
      HistoryRecord old;
      StepLock lock(f, steps, file_no::history, "{h1}", credited);
      steps.run(file_no::history, "{h1}", [&] { f.read(credited, old.bytes()); });
      old.set_credited_flag("Y");
      steps.run(file_no::history, "{h1}", [&] { f.write(credited, old.bytes()); });
    }
    HistoryRecord rec(bytes);
    fill_history_summary(rec, job, ctx.state, ctx.config.business_date);
    copy_into(bytes, rec.raw);
  });
}

void post_deposit(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                  StationSteps& steps, const std::string& gl_account) {
  const SharedState& st = ctx.state;
  const float total = job.totals.total;
  if (st.card_type.empty() || !ctx.config.record_card_sales || total == 0) return;
  RecordFile& f = sale.deposit_file(steps);
  {
    // A new deposit file gets its counter at once, before the first append reads it.
    DepositHeader header;
    StepLock lock(f, steps, file_no::employee, "{J}", 1);
    steps.run(file_no::employee, "{J}", [&] { f.read(1, header.bytes()); });
    if (field_int16(header.raw, DepositHeader::F::next_record) < 2) {
      set_field_int16(header.raw, DepositHeader::F::next_record, 2);
      steps.run(file_no::employee, "{J}", [&] { f.write(1, header.bytes()); });
    }
  }
  const AppendPlan plan{DepositHeader::F::next_record, file_no::employee, "{J}", "{K}", {},
                        file_no::deposit};
  append_record(f, steps, plan, [&](Bytes bytes, int64_t) {
    DepositRecord rec(bytes);
    rec.set_card_type(st.card_type);
    rec.set_deposit_kind("CREDCARD");
    rec.set_deposit_date(ctx.config.business_date);
    rec.set_amount(total);
    rec.set_depositor(st.customer_record > 1 ? job.customer.company_name : "CASH-CUSTOMER");
    if (ctx.config.post_to_journal) rec.set_gl_account(gl_account);
    copy_into(bytes, rec.raw);
  });
}

void plan_hold_file_removal(StationContext& ctx, SalePlan& sale) {
  const std::string& base = ctx.state.hold_file_name;
  if (base.empty()) return;
  try {
    const std::string name = hold_file_name(base);
    sale.writes().remove_when_applied(ctx.data_path(name), name);
  } catch (const BasicError&) {
    // A name that points outside the data directory is never followed; the sale is
    // posted all the same.
  }
}

void advance_invoice_counter(SalePlan& sale, const InvoiceJob& job, StationSteps& steps) {
  RecordFile& f = sale.file(file_no::sales);
  SalesHeader header;
  steps.run(file_no::sales, "{U}", [&] { f.read(1, header.bytes()); });
  header.set_next_invoice_number(invoice_number_after(job.invoice_number));
  steps.run(file_no::sales, "{U}", [&] { f.write(1, header.bytes()); });
  // The order counter moved on when the station took its order number, at its start.
}

}  // namespace

int take_invoice_number(StationContext& ctx, SalePlan& sale, InvoiceJob& job) {
  StationSteps steps(ctx);
  RecordFile& f = sale.file(file_no::sales);
  // A credit memo paid back on a card holds the record already, since before the card.
  if (!job.sales_hold.held())
    job.sales_hold = StepLock(ctx.files[file_no::sales], steps, file_no::sales, "{M}", 1);
  const int held = job.customer_lock.held() ? ctx.state.customer_record : 0;
  if (replay_pending_sales(ctx, steps, held) && held) {
    // The completed sale may have been this customer's.
    ctx.step(file_no::customer, "{H}");
    ctx.trap.attempt(loc::customer_reread, [&] { job.customer = ctx.files.customers->read(held); });
  }
  SalesHeader header;
  steps.run(file_no::sales, "{M}", [&] { f.read(1, header.bytes()); });
  return std::max<int>(1, header.next_invoice_number());
}

void plan_history_line(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                       const OrderLine& line) {
  StationSteps steps(ctx);
  const AppendPlan plan{HistoryHeader::F::next_record, file_no::history, "{X}", "{X}"};
  append_record(sale.file(file_no::history), steps, plan, [&](Bytes bytes, int64_t) {
    HistoryRecord rec(bytes);
    fill_history_line(rec, job, line, ctx.state, ctx.config.business_date);
    copy_into(bytes, rec.raw);
  });
}

void plan_posting(StationContext& ctx, SalePlan& sale, InvoiceJob& job) {
  StationSteps steps(ctx);
  post_customer(ctx, sale, job);
  post_aging(ctx, sale, job, steps);
  if (ctx.state.caller_id != "SOLD") {
    job.totals.labor = -job.totals.labor;
    job.totals.sublet = -job.totals.sublet;
  }
  post_report(ctx, sale, job, steps);
  job.in_state = sale_is_in_state(job, ctx.state, ctx.config);
  const SaleFacts facts{ctx.config.business_date, ctx.config.current_period, job.in_state};
  post_daily(ctx, sale, job, steps, facts);
  const std::string gl_account = post_journal(ctx, sale, job, steps, facts);
  post_summary(ctx, sale, job, steps);
  post_deposit(ctx, sale, job, steps, gl_account);
  plan_hold_file_removal(ctx, sale);
  advance_invoice_counter(sale, job, steps);
  plan_tender_record(ctx, sale, job);
}

void show_invoice_total(StationContext& ctx, const InvoiceJob& job) {
  draw_total_box(ctx, job.totals.total);
  take_cash(ctx, job.totals.total);
}

void reset_for_reprint(InvoiceJob& job) {
  job.reprint = true;
  job.rows = 0;
  job.continuation = false;
  job.totals = InvoiceTotals{};
  job.order.costs = OrderCosts{};
  job.in_state = false;
}

bool reprint_prompt(StationContext& ctx, const InvoiceJob& job) {
  Screen& s = ctx.screen;
  if (job.credit.credited_total < 0 && customer_sale(ctx.state)) {
    s.at(20, 15, 7, "If Backorders Were Present on the Original Invoice,");
    s.line_end();
    s.move_cursor(s.row(), 15);
    s.print("You Must Remove Them From the Backorder File.");
  }
  for (;;) {
    s.at(17, 20, 5, std::string(40, ' '));
    s.at(17, 32, 5, "R");
    s.screen_function(4);
    s.print("eprint or ");
    s.screen_function(5);
    s.print("Esc");
    s.screen_function(4);
    s.print("ape ");
    s.screen_function(5);
    ctx.input.read_key();
    s.at(17, 20, std::string(30, ' '));
    const int key = ctx.input.last_key;
    if (key == 'R' || key == 'Y') return true;
    if (key == keycode::kEsc) return false;
  }
}

}  // namespace till::station
