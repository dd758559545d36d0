// What a sale books in every file, as record fills of the sale's value, and the writes of
// a sale planned over the files as they stand when it is written: under daily sales
// record 1, each step locks and reads its records in its turn without waiting (a record
// in use is the caller's to wait for, with the lock let go) and changes them through a
// write plan, whose images reach the files only once all of them are known and on disk
// in the side file.
#include "station/posting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "basic/money.h"
#include "basic/numtext.h"
#include "basic/picture.h"
#include "records/station_files.h"
#include "station/locations.h"
#include "station/inventory_lookup.h"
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
float charged_taxable(const Sale& job) {
  return job.order.header.tax != 0 ? job.totals.taxable_rounded : 0.0f;
}

std::string order_number_text(float order_number) {
  return ltrim(str_single(order_number));
}

void copy_into(Bytes out, ConstBytes in) {
  std::copy(in.begin(), in.end(), out.begin());
}


}  // namespace

// ---- The record fills ---------------------------------------------------------------

std::string history_customer_name(const Sale& sale) {
  return billed_to_order_name(sale.state) ? cash_customer_name(sale.order.header)
                                          : sale.customer.company_name;
}

void fill_history_line(HistoryRecord& rec, const Sale& job, const OrderLine& line,
                       const LineFigures& figures) {
  const SharedState& state = job.state;
  const std::string& today = job.facts.today;
  rec.set_part_number(line.part_number);
  rec.set_quantity(line.quantity);
  rec.set_customer_name(history_customer_name(job));
  if (!line.is_freight()) rec.set_history_code(figures.history_code);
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

void fill_history_summary(HistoryRecord& rec, const Sale& job) {
  const SharedState& state = job.state;
  const std::string& today = job.facts.today;
  const InvoiceTotals& t = job.totals;
  const float tax = job.order.header.tax;
  rec.set_part_number("SALES-TAX");
  rec.set_quantity(state.caller_id == "TURNPIKE" ? -1.0f : 1.0f);
  rec.set_customer_name(history_customer_name(job));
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

void fill_invoice_report(InvoiceReportRecord& rec, const Sale& job) {
  const SharedState& state = job.state;
  const std::string& today = job.facts.today;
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

void fill_aging(AgingRecord& rec, const Sale& job) {
  const SharedState& state = job.state;
  const std::string& today = job.facts.today;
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

float untaxed_sales(const Sale& job, float taxable) {
  // Every good the invoice prints stands in its Taxable line, marked taxable or not; a
  // sale that charged no tax sold all of them without tax.
  const float goods = job.order.header.tax == 0 ? taxable : 0.0f;
  return goods + job.totals.discount;
}

float booked_freight(const Sale& sale) {
  return -held_shipping(sale);
}

void post_to_daily(DailySalesRecord& rec, const Sale& job) {
  const SharedState& state = job.state;
  const SaleFacts& facts = job.facts;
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
    rec.set_freight_sales(round_cents_double(rec.freight_sales() + booked_freight(job)));
    rec.set_cost_total(round_cents_double(rec.cost_total() + t.cost));
  }

  rec.set_day_date(facts.today);
  rec.set_last_operator(
      state.salesperson_code.substr(0, std::min<size_t>(2, state.salesperson_code.size())));
  rec.set_invoice_count(static_cast<int16_t>(rec.invoice_count() + 1));
}

std::vector<JournalEntry> journal_entries(const Sale& job) {
  const SaleFacts& facts = job.facts;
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
  credit(g::kFreightOut, "FREIGHT-OUT", booked_freight(job));
  const float cost = job.order.costs.inventory_cost;
  if (cost != 0) {
    out.push_back({g::kCostOfGoods, "COST-OF-GOODS", cost, 0});
    out.push_back({g::kInventory, "INVENTORY", 0, cost});
  }
  return out;
}

bool sale_is_in_state(const Sale& job, const SharedState& state,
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


void fill_serial_record(SerialRecord& rec, const Sale& sale, const OrderLine& line) {
  const SharedState& state = sale.state;
  // The shared cash account has no customer of its own (its record is the file's
  // header): its serial records name none, as a cash sale's do.
  const CustomerRecord no_customer;
  const CustomerRecord& cu = billed_to_order_name(state) ? no_customer : sale.customer;
  rec.set_serial_number(line.serial_number.substr(0, 15));
  rec.set_customer_name(cu.company_name);
  const size_t dbl = cu.state_zip.find("  ");
  const std::string state_zip =
      dbl == std::string::npos ? cu.state_zip : cu.state_zip.substr(0, dbl);
  rec.set_customer_city((printed_city_line(cu.city, cu.state_zip) + " " + state_zip).substr(0, 30));
  rec.set_customer_phone(cu.phone.substr(0, 15));
  rec.set_sale_date(sale.facts.today);
  rec.set_customer_number(static_cast<int16_t>(state.customer_record + 999));
  rec.set_invoice_number(static_cast<int16_t>(sale.invoice_number));
  rec.set_part_number(line.part_number);
}

Sale booked_sale(const Sale& sale) {
  Sale b = sale;
  if (b.state.caller_id != "SOLD") {
    b.totals.labor = -b.totals.labor;
    b.totals.sublet = -b.totals.sublet;
  }
  return b;
}

// ---- The writes of a sale -----------------------------------------------------------

namespace {

// Record 1 of a file and the run of `count` new records after its counter, locked in two
// requests and kept by the plan until it is done: the appends that follow lock nothing
// more (a long invoice's history lines are one lock, not one per line).
// (`run_tag`: the step the new records' lock is shown as, when not the header's.)
void lock_appends(WritePlan& plan, RecordFile& f, StepLog& log, int fno, std::string_view tag,
                  const FieldSpec& counter, int64_t count, std::string_view run_tag = {}) {
  if (count < 1) return;
  log.locking(f, 1, 1, fno, tag);
  plan.lock_run(f, 1, 1);
  std::vector<uint8_t> header(size_t(f.record_length()));
  log.at(fno, tag);
  f.read(1, header);
  const int64_t n = read_next_record(header, counter);
  log.locking(f, n, count, fno, run_tag.empty() ? tag : run_tag);
  plan.lock_run(f, n, count, true);
}

void append_filled(RecordFile& f, StepLog& log, const AppendPlan& plan,
                   const std::function<void(Bytes)>& fill,
                   const std::function<void(Bytes)>& update_header = {}) {
  append_record(f, log, plan, [&](Bytes bytes, int64_t) { fill(bytes); }, update_header);
}

void plan_parts(const Sale& sale, SaleBooks& books, StepLog& log) {
  const SaleSettings settings{sale.settings.allow_negative_stock, sale.settings.period_tracking,
                              sale.facts.current_period, sale.facts.today};
  RecordFile& inventory = books.file(file_no::inventory);
  std::map<int64_t, InventoryRecord> parts;
  for (size_t i = 0; i < sale.order.lines.size(); ++i) {
    const LineFigures& f = sale.figures[i];
    if (f.slot == 0) continue;
    auto it = parts.find(f.slot);
    if (it == parts.end()) it = parts.emplace(f.slot, books.part(f.slot)).first;
    sell_from_part(it->second, sale.order.lines[i], settings);
    log.at(file_no::inventory, tag::inventory_write);
    inventory.write(f.slot, it->second.bytes());
  }
}

void plan_lines(const Sale& sale, SaleBooks& books, StepLog& log) {
  RecordFile& history = books.file(file_no::history);
  int64_t history_lines = 0, serials = 0;
  for (const LineFigures& f : sale.figures) {
    if (f.skipped || f.sales_tax) continue;
    ++history_lines;
    if (f.serial) ++serials;
  }
  lock_appends(books.plan(), history, log, file_no::history, tag::history_line,
               HistoryHeader::F::next_record, history_lines + 1);
  RecordFile* serial = nullptr;
  if (serials > 0) {
    // Opened at the sale's first serial number: a file that cannot be opened is named by
    // this step, not the one before it.
    log.at(file_no::sales_order, tag::serial_record);
    serial = &books.serial_file();
    lock_appends(books.plan(), *serial, log, file_no::sales_order, tag::serial_record,
                 SerialHeader::F::next_record, serials);
  }
  const AppendPlan history_plan{HistoryHeader::F::next_record, file_no::history, tag::history_line,
                                tag::history_line};
  const AppendPlan serial_plan{SerialHeader::F::next_record, file_no::sales_order,
                               tag::serial_record, tag::serial_record, {}, file_no::serial};
  for (size_t i = 0; i < sale.order.lines.size(); ++i) {
    const LineFigures& f = sale.figures[i];
    const OrderLine& line = sale.order.lines[i];
    if (f.skipped || f.sales_tax) continue;
    if (f.serial) {
      append_filled(*serial, log, serial_plan, [&](Bytes bytes) {
        SerialRecord rec(bytes);
        fill_serial_record(rec, sale, line);
        copy_into(bytes, rec.raw);
      });
    }
    append_filled(history, log, history_plan, [&](Bytes bytes) {
      HistoryRecord rec(bytes);
      fill_history_line(rec, sale, line, f);
      copy_into(bytes, rec.raw);
    });
  }
}

void plan_customer(const Sale& sale, SaleBooks& books, StepLog& log) {
  const SharedState& st = sale.state;
  if (!customer_sale(st) || st.customer_record < 2) return;
  // The shared cash account (record 1) is the file's header: nothing of it is written.
  CustomerRecord cu = books.customer(st.customer_record);
  const float total = sale.totals.total;
  if (!st.credit_invoice) cu.ytd_sales += total;
  if (st.credit_invoice || (!st.paid_at_sale && !settled_by_label(st))) cu.account_balance -= total;
  const std::string& d = sale.facts.today;
  cu.last_sale_date = d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2) + "  ";
  cu.last_invoice_number = static_cast<int16_t>(sale.invoice_number);
  std::array<uint8_t, kCustomerRecordLength> bytes{};
  encode_customer(cu, bytes);
  log.at(file_no::customer, tag::customer_write);
  books.file(file_no::customer).write(st.customer_record, bytes);
}

void plan_aging(const Sale& sale, SaleBooks& books, StepLog& log) {
  const SharedState& st = sale.state;
  if (!customer_sale(st)) return;
  const AppendPlan plan{AgingHeader::F::next_record, file_no::aging, tag::aging_header,
                        tag::aging_header, tag::aging_record};
  RecordFile& f = books.file(file_no::aging);
  lock_appends(books.plan(), f, log, file_no::aging, tag::aging_header, AgingHeader::F::next_record,
               1, tag::aging_record);
  append_filled(
      f, log, plan,
      [&](Bytes bytes) {
        AgingRecord rec(bytes);
        fill_aging(rec, sale);
        copy_into(bytes, rec.raw);
      },
      [&](Bytes header) {
        if (st.paid_at_sale) return;
        const double stored = field_double(header, AgingHeader::F::receivables_total);
        set_field_double(header, AgingHeader::F::receivables_total,
                         round_cents_double(stored) + sale.totals.total);
      });
}

void plan_report(const Sale& sale, SaleBooks& books, StepLog& log) {
  const AppendPlan plan{InvoiceReportHeader::F::next_record, file_no::invoice_report,
                        tag::report_record, tag::report_record};
  RecordFile& f = books.file(file_no::invoice_report);
  lock_appends(books.plan(), f, log, file_no::invoice_report, tag::report_record,
               InvoiceReportHeader::F::next_record, 1);
  append_filled(f, log, plan, [&](Bytes bytes) {
    InvoiceReportRecord rec(bytes);
    fill_invoice_report(rec, sale);
    copy_into(bytes, rec.raw);
  });
}

void plan_daily(const Sale& sale, SaleBooks& books, StepLog& log, std::vector<uint8_t>* before) {
  RecordFile& f = books.file(file_no::sales);
  SalesHeader header;
  log.at(file_no::sales, tag::daily_record);
  f.read(1, header.bytes());
  if (before) before->assign(header.raw.begin(), header.raw.end());
  int64_t r =
      std::max<int64_t>(2, static_cast<int64_t>(round_half_even(header.current_day_record())));
  r = std::max<int64_t>(2, r - 2);
  DailySalesRecord rec;
  RecordLock lock;
  for (;; ++r) {
    lock = lock_step(f, log, file_no::sales, tag::daily_record, r);
    log.at(file_no::sales, tag::daily_record);
    f.read(r, rec.bytes());
    if (val(rec.day_date()) == 0 || rec.day_date() == sale.facts.today) break;
    lock.release();
  }
  post_to_daily(rec, sale);
  f.write(r, rec.bytes());
  lock.release();
  log.at(file_no::sales, tag::daily_header);
  f.read(1, header.bytes());
  header.set_current_day_record(static_cast<double>(r));
  f.write(1, header.bytes());
}

void plan_journal(const Sale& sale, SaleBooks& books, StepLog& log) {
  if (!sale.settings.post_to_journal || sale.journal.empty()) return;
  RecordFile& f = books.file(file_no::journal);
  lock_appends(books.plan(), f, log, file_no::journal, tag::journal_entry,
               JournalHeader::F::next_record, int64_t(sale.journal.size()));
  const std::string name =
      billed_to_order_name(sale.state) ? "CASH-CUSTOMER" : sale.customer.company_name;
  const std::string reference = str_single(static_cast<float>(sale.invoice_number));
  const AppendPlan plan{JournalHeader::F::next_record, file_no::journal, tag::journal_entry,
                        tag::journal_entry};
  for (const BookedEntry& e : sale.journal) {
    append_filled(f, log, plan, [&](Bytes bytes) {
      JournalRecord rec(bytes);
      rec.set_account_number(e.account);
      rec.set_name(name);
      rec.set_description(e.description);
      rec.set_debit_text(journal_amount_text(e.debit));
      rec.set_credit_text(journal_amount_text(e.credit));
      rec.set_entry_date(sale.facts.today);
      rec.set_period(static_cast<int16_t>(sale.facts.current_period));
      rec.set_source("POS");
      rec.set_reference(reference);
      copy_into(bytes, rec.raw);
    });
  }
}

void plan_summary(const Sale& sale, SaleBooks& books, StepLog& log) {
  RecordFile& f = books.file(file_no::history);
  if (sale.state.caller_id == "TURNPIKE" && sale.credit.credited_summary_record >= 2) {
    const int64_t credited = sale.credit.credited_summary_record;
    HistoryRecord old;
    RecordLock lock = lock_step(f, log, file_no::history, tag::summary_header, credited);
    log.at(file_no::history, tag::summary_header);
    f.read(credited, old.bytes());
    old.set_credited_flag("Y");
    f.write(credited, old.bytes());
  }
  const AppendPlan plan{HistoryHeader::F::next_record, file_no::history, tag::summary_header,
                        tag::summary_header, tag::summary_record};
  append_filled(f, log, plan, [&](Bytes bytes) {
    HistoryRecord rec(bytes);
    fill_history_summary(rec, sale);
    copy_into(bytes, rec.raw);
  });
}

void plan_deposit(const Sale& sale, SaleBooks& books, StepLog& log) {
  const SharedState& st = sale.state;
  const float total = sale.totals.total;
  if (st.card_type.empty() || !sale.settings.record_card_sales || total == 0) return;
  log.at(file_no::employee, tag::deposit_append);
  RecordFile& f = books.deposit_file(sale.settings.deposit_file);
  {
    // A new deposit file gets its counter at once, before the first append reads it.
    DepositHeader header;
    RecordLock lock = lock_step(f, log, file_no::employee, tag::deposit_append, 1);
    log.at(file_no::employee, tag::deposit_append);
    f.read(1, header.bytes());
    if (field_int16(header.raw, DepositHeader::F::next_record) < 2) {
      set_field_int16(header.raw, DepositHeader::F::next_record, 2);
      f.write(1, header.bytes());
    }
  }
  const AppendPlan plan{DepositHeader::F::next_record,
                        file_no::employee,
                        tag::deposit_append,
                        tag::deposit_counter,
                        {},
                        file_no::deposit};
  append_filled(f, log, plan, [&](Bytes bytes) {
    DepositRecord rec(bytes);
    rec.set_card_type(st.card_type);
    rec.set_deposit_kind("CREDCARD");
    rec.set_deposit_date(sale.facts.today);
    rec.set_amount(total);
    rec.set_depositor(st.customer_record > 1 ? sale.customer.company_name : "CASH-CUSTOMER");
    if (sale.settings.post_to_journal) rec.set_gl_account(sale.deposit_account);
    copy_into(bytes, rec.raw);
  });
}

void plan_hold_file_removal(const Sale& sale, SaleBooks& books) {
  const std::string& base = sale.state.hold_file_name;
  if (base.empty()) return;
  try {
    books.remove_when_written(hold_file_name(base));
  } catch (const BasicError&) {
    // A name that points outside the data directory is never followed; the sale is
    // posted all the same.
  }
}


}  // namespace

void plan_sale_writes(const Sale& input, SaleBooks& books, StepLog& log,
                      std::vector<uint8_t>* sales_before) {
  const Sale sale = booked_sale(input);
  plan_parts(sale, books, log);
  plan_lines(sale, books, log);
  plan_customer(sale, books, log);
  plan_aging(sale, books, log);
  plan_report(sale, books, log);
  plan_daily(sale, books, log, sales_before);
  plan_journal(sale, books, log);
  plan_summary(sale, books, log);
  plan_deposit(sale, books, log);
  plan_hold_file_removal(sale, books);
  plan_tender_record(sale, books, log);
}

// ---- The screens after the sale -------------------------------------------------------

namespace {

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

}  // namespace

void show_invoice_total(StationContext& ctx, const InvoiceJob& job) {
  draw_total_box(ctx, job.totals.total);
  take_cash(ctx, job.totals.total);
}

void reset_for_reprint(InvoiceJob& job) {
  job.reprint = true;
  job.rows = 0;
  job.continuation = false;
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
